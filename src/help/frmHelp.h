#pragma once
// The help window: a list of topics, one per wizard step, and the chosen topic's text.
#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class frmHelp : public QWidget {
    Q_OBJECT
public:
    // Opens the help window on the topic of `currStep`, without making it modal. When it is
    // already open, it is only brought forward and keeps the topic the user chose.
    static frmHelp* open(qint16 currStep, QWidget* owner);
    // The open help window, or null.
    static frmHelp* current();

    frmHelp(qint16 currStep, QWidget* owner = nullptr);

    QListWidget* List1;
    QPlainTextEdit* lbldetails;
    QLabel* Image1[2] = {};
    QPushButton* Command1;

private slots:
    void List1_Click();
    void Command1_Click();
};
