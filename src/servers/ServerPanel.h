#pragma once
// Step 1 of the wizard: the news servers and the group lists of the selected server. The panel
// owns the two lists and their buttons; it reaches the main window only through WizardLink.
// It adds, edits and deletes servers (a new server's groups are downloaded at once; a deletion
// offers to compact the database) and adds, edits and deletes the selected server's lists.
#include <QList>
#include <QPointer>
#include <QWidget>

class EventPump;
class Prompter;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class WizardLink;
class frmStatus;
class frmUpdateServers;
class ServerWork;
struct ProgramPaths;

class ServerPanel : public QWidget {
    Q_OBJECT
public:
    ServerPanel(WizardLink& wizard, const ProgramPaths& paths, Prompter& prompter, EventPump& pump,
                ServerWork& work, QWidget* parent = nullptr);
    ~ServerPanel() override;

    // Refills lstServers from the database and shows the lists of the first server.
    void LoadServers();
    // Refills lstSelected with the lists of the server selected in lstServers (every caller
    // passes that server's id).
    void ShowLists(qint32 serverID);
    // Deletes the server with its groups and lists in one transaction and updates the panel.
    // False when the database refused (the user has been told; the panel is left as it was).
    bool DeleteServer(qint32 serverID);
    // Reads the selected server's address and log-on and the selected list's From address
    // into the main window's UserParms; what is not found keeps its earlier value.
    void setUserParms();

    // After a server was saved: the server list read again, with the server and the list that
    // were selected before selected again when they still exist.
    void reloadServersKeepingSelection();

    // The item data and the texts of the selected entries (0 and empty when none is selected),
    // and the slots of every entry of lstSelected.
    int selectedServerID() const;
    QString selectedServerText() const;
    int selectedListSlot() const;
    QString selectedListText() const;
    QList<int> usedListSlots() const;
    // Selects the entry of the list in `slot` as the user's click on it does, which makes the
    // list buttons usable; false when no entry shows that slot.
    bool selectList(int slot);

    QLabel* Label3[5] = {};
    QListWidget* lstServers = nullptr;
    QPushButton* cmdServerAdd = nullptr;
    QPushButton* cmdEditServer = nullptr;
    QPushButton* Command2 = nullptr;
    QListWidget* lstSelected = nullptr;
    QPushButton* cmdNewList = nullptr;
    QPushButton* Command1[2] = {};

public slots:
    void lstServers_Click();
    void lstSelected_Click();
    void cmdServerAdd_Click();
    void cmdEditServer_Click();
    void Command2_Click();
    void cmdNewList_Click();
    void Command1_Click(int index);
    // The list Edit flow: the list editor in edit mode for the selected list, which is
    // selected again afterwards. The step check runs it while the Edit button is disabled.
    void editList();

private:
    void buildControls();
    void connectEvents();
    void deleteList();
    void compactDatabase();
    // A server editor over the main window that deletes itself on closing, kept as editor_.
    frmUpdateServers* makeServerEditor();
    // Selects the entry of `list` whose item data is `data`; false when there is none.
    static bool selectEntry(QListWidget* list, int data);
    // The status box over the main window, showing `text` (made when it is not open).
    void showStatus(const QString& text);
    void closeStatus();

    WizardLink& wizard_;
    const ProgramPaths& paths_;
    Prompter& prompter_;
    EventPump& pump_;
    ServerWork& work_;
    // The server editor of the last Add or Edit, while it lives.
    QPointer<frmUpdateServers> editor_;
    QPointer<frmStatus> status_;
};
