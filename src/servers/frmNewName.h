#pragma once
// The list editor: names a new group list of the selected server and sets its From address
// (new mode), or renames the selected list and changes its address (edit mode), where
// "&Edit..." opens the group selection for the list. Modal; the result goes back through the
// main window's Tag ("cancel", or the new list's slot after a blank).
#include "store/ServerRow.h"

#include <QDialog>

class EventPump;
class Prompter;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ServerPanel;
class WizardLink;
struct ProgramPaths;

class frmNewName : public QDialog {
    Q_OBJECT
public:
    // Loads the window: the mode from the main window's Tag, and in edit mode the selected
    // list of the selected server.
    frmNewName(ServerPanel& panel, WizardLink& wizard, const ProgramPaths& paths,
               Prompter& prompter, EventPump& pump, QWidget* parent = nullptr);

    bool isEditMode() const { return editMode_; }

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtEmail = nullptr;
    QGroupBox* Frame1 = nullptr;
    // The selection window writes the number of selected groups here while it is open.
    QLabel* lblGroups = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

public slots:
    void Command1_Click();
    void Command2_Click();
    void cmdEdit_Click();

    // The close box and the Escape key are Cancel.
    void reject() override;

private:
    void buildControls();
    void Form_Load();
    bool storeNewList();
    bool saveEditedList();
    void cannotStore(const QString& error);

    ServerPanel& panel_;
    WizardLink& wizard_;
    const ProgramPaths& paths_;
    Prompter& prompter_;
    EventPump& pump_;
    bool editMode_ = false;
    int serverID_ = 0;
    // Edit mode: the list's slot and the server row held from loading until OK.
    int slot_ = 0;
    ServerRow row_;
    bool rowHeld_ = false;
    bool saved_ = false;
};
