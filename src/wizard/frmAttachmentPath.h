#pragma once
// The directory chooser: a list of roots (the drives) and a directory list the user walks.
// "&Done" yields the open folder, "&Cancel", Esc or the close box an empty text.
#include <QDialog>

class DirListBox;
class QComboBox;
class QPushButton;

class frmAttachmentPath : public QDialog {
    Q_OBJECT
public:
    explicit frmAttachmentPath(QWidget* parent = nullptr);

    // Opens the chooser modally at `startDir` and returns the chosen folder or an empty text.
    static QString choose(const QString& startDir, QWidget* parent);

    // Shows `startDir` (or the current folder when it does not exist) and its root.
    void start(const QString& startDir);
    // The folder chosen by "&Done"; empty until then and after a cancel.
    QString chosenPath() const { return chosen_; }

    QComboBox* Drive1;
    DirListBox* Dir1;
    QPushButton* cmdAction[2];

private slots:
    void Drive1_Change();
    void cmdAction_Click(int index);

private:
    void showDriveOf(const QString& path);

    QString chosen_;
    int driveIndex_ = -1;
};
