#pragma once
// The help window: a list of topics, one per wizard step, and the chosen topic's text. It is read
// beside the wizard: a window of its own (not the wizard's dialog, which would stay on top of
// it), opened beside the wizard where the screen has room, so either can be in front.
#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class frmHelp : public QWidget {
    Q_OBJECT
public:
    // Opens the help window on the topic of `currStep`, without making it modal, beside the
    // window `owner` (the wizard), and for no longer than `owner` lives. When it is already
    // open, it is only brought forward and keeps its place and the topic the user chose.
    static frmHelp* open(qint16 currStep, QWidget* owner);
    // The open help window, or null.
    static frmHelp* current();

    explicit frmHelp(qint16 currStep);

    QListWidget* List1;
    QPlainTextEdit* lbldetails;
    QLabel* Image1[2] = {};
    QPushButton* Command1;

private slots:
    void List1_Click();
    void Command1_Click();
};
