#pragma once
// The group selection window: the groups of one server with their flag for one list, flagged by
// keyword, by mouse and by the space bar, found by name, and counted on closing. Opened modally
// (maximised) by the server panel after a new list was named and by the list editor's
// "&Edit..." button: load it, call main(), then exec().
#include <QDialog>

class EventPump;
class Prompter;
class ServerPanel;
class WizardLink;

class frmSelect : public QDialog {
    Q_OBJECT
public:
    frmSelect(ServerPanel& panel, WizardLink& wizard, Prompter& prompter, EventPump& pump,
              QWidget* parent = nullptr);
    ~frmSelect() override;

    // Keeps the database path, the slot and the server, fills the grid and adds "<All>" to the
    // keyword list.
    void main(const QString& databasePath, qint16 slot, qint16 serverID);
    // The refresh: queries the grid again (unless the window is closing), recounts the list's
    // groups and stores the count.
    void setDB(const QString& databasePath, qint16 slot, qint16 serverID);

    // What the window was opened for.
    QString databasePath() const { return databasePath_; }
    qint16 slot() const { return slot_; }
    qint16 serverID() const { return serverID_; }

private:
    QString databasePath_;
    qint16 slot_ = 0;
    qint16 serverID_ = 0;
};
