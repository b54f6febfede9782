#pragma once
// What the server panel and the windows it opens exchange with the main window: the Tag text
// through which they learn their mode and hand their results back, the flag bNewServer, the four
// texts that setUserParms fills (with the server's port and security), the main database
// connection, and the group count shown on the cross-posting step. The main window implements
// it, so nothing here includes the wizard.
#include "engine/ServerAddress.h"

#include <QString>

class QSqlDatabase;
class QWidget;

// The chosen server's log-on and the chosen list's From address, as setUserParms leaves them,
// and how the server is reached.
struct UserParms {
    QString serverAddress; // the host
    QString serverUserName;
    QString serverPassword;
    QString listEmail;
    ServerConnection serverConnection;
    int serverConnections = 1; // connections a run opens to the server together
};

class WizardLink {
public:
    virtual ~WizardLink() = default;
    // The Tag text and the flag bNewServer.
    virtual QString tag() const = 0;
    virtual void setTag(const QString& text) = 0;
    virtual bool newServer() const = 0;
    virtual void setNewServer(bool added) = 0;
    // The chosen server's log-on and list's From address, as setUserParms left them last.
    virtual UserParms userParms() const = 0;
    virtual void keepUserParms(const UserParms& parms) = 0;
    // The main connection `db`, open for the whole run of the program.
    virtual QSqlDatabase mainDatabase() const = 0;
    // Shows a group count on the cross-posting step (the caption of cmbPostTo).
    virtual void setPostTo(const QString& caption) = 0;
    // The main window itself, for the windows the panel opens over it.
    virtual QWidget* wizardWindow() = 0;
};
