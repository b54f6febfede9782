#pragma once
// Step 1 of the wizard: the news servers and the group lists of the selected server. The panel
// owns the two lists and their buttons; it reaches the main window only through WizardLink.
#include <QWidget>

class EventPump;
class Prompter;
class QLabel;
class QListWidget;
class WizardLink;
class frmWS;
struct ProgramPaths;

class ServerPanel : public QWidget {
    Q_OBJECT
public:
    ServerPanel(WizardLink& wizard, const ProgramPaths& paths, Prompter& prompter, EventPump& pump,
                frmWS& ws, QWidget* parent = nullptr);

    // Refills lstServers from the database and shows the lists of the first server.
    void LoadServers();
    // Refills lstSelected with the lists of the server selected in lstServers (every caller
    // passes that server's id).
    void ShowLists(qint32 serverID);

    QLabel* Label3[5] = {};
    QListWidget* lstServers = nullptr;
    QListWidget* lstSelected = nullptr;

private:
    void buildControls();

    WizardLink& wizard_;
    const ProgramPaths& paths_;
    Prompter& prompter_;
    EventPump& pump_;
    frmWS& ws_;
};
