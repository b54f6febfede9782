#pragma once
// The server editor: a news server's name, address, optional log-on, port, connection security
// and number of connections, and the time-out for a group download. In add mode (modal) OK
// stores a new server; in edit mode (not modal) it changes the server that was selected when
// the window loaded, and "Refresh List" downloads that server's groups again. The mode and the
// server are fixed when the window loads.
#include "engine/NntpConversation.h"
#include "engine/ServerAddress.h"
#include "store/ServerRow.h"

#include <optional>

#include <QDialog>

class EventPump;
class Prompter;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class ServerPanel;
class WizardLink;
class ServerWork;
struct ProgramPaths;

class frmUpdateServers : public QDialog {
    Q_OBJECT
public:
    // Loads the window: the mode from the main window's Tag, and in edit mode the row of the
    // server selected in the panel.
    frmUpdateServers(ServerPanel& panel, WizardLink& wizard, const ProgramPaths& paths,
                     Prompter& prompter, EventPump& pump, ServerWork& work,
                     QWidget* parent = nullptr);

    bool isEditMode() const { return editMode_; }
    // The server being edited; 0 in add mode and when its row was not found on loading.
    qint16 serverID() const { return serverID_; }

    QLabel* Label3[5] = {};
    QLineEdit* txtServer = nullptr;
    QLineEdit* txtAddress = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtVerify = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtPort = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* cmbSecurity = nullptr;
    // Connections a posting run opens to the server together.
    QLabel* Label6 = nullptr;
    QSpinBox* spnConnections = nullptr;
    // Shown in edit mode when a certificate is trusted for the server.
    QLabel* lblCertificate = nullptr;
    QPushButton* cmdForget = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cmbTimeout = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QLineEdit* txtEmail = nullptr;

public slots:
    void Command1_Click();
    void Command2_Click();
    void cmdRefresh_Click();
    void cmbSecurity_Click();
    void cmdForget_Click();

private:
    void buildControls();
    void Form_Load();
    // The seconds of the chosen time-out.
    qint16 timeoutSeconds() const;
    // Puts a single blank into an empty box (the stored mark of "none").
    static void blankWhenEmpty(QLineEdit* box);
    // Follows a port typed into the address box.
    void txtAddress_Change();
    ConnectionSecurity chosenSecurity() const;
    // How the boxes say the server is reached; nothing (the user has been told why) when they
    // do not say it well.
    std::optional<ServerEndpoint> typedEndpoint();
    bool saveEdited(const ServerEndpoint& endpoint);
    bool insertNew(const ServerEndpoint& endpoint);

    ServerPanel& panel_;
    WizardLink& wizard_;
    const ProgramPaths& paths_;
    Prompter& prompter_;
    EventPump& pump_;
    ServerWork& work_;
    bool editMode_ = false;
    // The row held from loading until OK (edit mode); rowHeld_ is false when none was found.
    ServerRow row_;
    bool rowHeld_ = false;
    qint16 serverID_ = 0;
    // How the held row said the server is reached when it was loaded.
    ServerEndpoint loaded_;
    // The security the port box last followed.
    ConnectionSecurity shownSecurity_ = ConnectionSecurity::None;
    // Forget pressed: the trusted certificate goes with the next OK.
    bool forgetCertificate_ = false;
    // A certificate trusted during this window's Refresh List, with the endpoint it was trusted
    // for: used again while that endpoint is typed, and stored with it by OK.
    std::optional<ServerEndpoint> trustedByRefresh_;
    // The keeper of a certificate trusted during a Refresh List to `endpoint`.
    NntpConversation::TrustKeeper refreshTrustKeeper(const ServerEndpoint& endpoint);
};
