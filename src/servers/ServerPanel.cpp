#include "servers/ServerPanel.h"

#include "catalogue/ServerWork.h"
#include "common/EventPump.h"
#include "common/ProgramPaths.h"
#include "common/Prompter.h"
#include "help/frmStatus.h"
#include "servers/PanelEntries.h"
#include "servers/WizardLink.h"
#include "servers/frmNewName.h"
#include "servers/frmSelect.h"
#include "servers/frmUpdateServers.h"
#include "store/DatabaseOpening.h"
#include "store/GroupStatements.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"
#include "ui/Forms.h"
#include "ui/Hourglass.h"
#include "ui/Named.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Ravenwire");
constexpr int kButtonWidth = 60;


// The item data of the list's selected entry; 0 when none is selected.
int selectedData(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? 0 : selected.first()->data(Qt::UserRole).toInt();
}

QString selectedText(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

} // namespace

ServerPanel::ServerPanel(WizardLink& wizard, const ProgramPaths& paths, Prompter& prompter,
                         EventPump& pump, ServerWork& work, QWidget* parent)
    : QWidget(parent), wizard_(wizard), paths_(paths), prompter_(prompter), pump_(pump), work_(work)
{
    setObjectName(QStringLiteral("ServerPanel"));
    buildControls();
    connectEvents();
}

ServerPanel::~ServerPanel()
{
    delete editor_.data();
    delete status_.data();
}

void ServerPanel::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Each list with its three buttons (Add, Edit, Del) to its right.
    auto addRow = [&](QListWidget* list, QPushButton* const (&buttons)[3]) {
        auto* row = new QHBoxLayout;
        row->addWidget(list, 1);
        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        for (QPushButton* b : buttons) {
            b->setFixedWidth(kButtonWidth);
            b->setAutoDefault(false);
            column->addWidget(b);
        }
        column->addStretch();
        row->addLayout(column);
        layout->addLayout(row, 1);
    };

    Label3[1] = named(new QLabel(QStringLiteral("1) Select NEWS server to Post to"), this),
                      QStringLiteral("Label3(1)"));
    layout->addWidget(Label3[1]);
    lstServers = named(new QListWidget(this), QStringLiteral("lstServers"));
    cmdServerAdd = named(new QPushButton(QStringLiteral("&Add"), this),
                         QStringLiteral("cmdServerAdd"));
    cmdEditServer = named(new QPushButton(QStringLiteral("&Edit"), this),
                          QStringLiteral("cmdEditServer"));
    Command2 = named(new QPushButton(QStringLiteral("&Del"), this), QStringLiteral("Command2"));
    addRow(lstServers, {cmdServerAdd, cmdEditServer, Command2});

    Label3[4] = named(new QLabel(QStringLiteral("2) Select LIST of Groups to Post to"), this),
                      QStringLiteral("Label3(4)"));
    layout->addWidget(Label3[4]);
    lstSelected = named(new QListWidget(this), QStringLiteral("lstSelected"));
    cmdNewList = named(new QPushButton(QStringLiteral("&Add"), this), QStringLiteral("cmdNewList"));
    Command1[1] = named(new QPushButton(QStringLiteral("&Edit"), this),
                        QStringLiteral("Command1(1)"));
    Command1[0] = named(new QPushButton(QStringLiteral("&Del"), this),
                        QStringLiteral("Command1(0)"));
    addRow(lstSelected, {cmdNewList, Command1[1], Command1[0]});

    cmdEditServer->setEnabled(false);
    Command2->setEnabled(false);
    Command1[1]->setEnabled(false);
    Command1[0]->setEnabled(false);
}

void ServerPanel::connectEvents()
{
    // A change of the selection, by the user or by code; a click on the selected list too,
    // since the list buttons wait for the user's click.
    connect(lstServers, &QListWidget::itemSelectionChanged, this, &ServerPanel::lstServers_Click);
    connect(lstSelected, &QListWidget::itemSelectionChanged, this, &ServerPanel::lstSelected_Click);
    connect(lstSelected, &QListWidget::itemClicked, this, &ServerPanel::lstSelected_Click);
    connect(cmdServerAdd, &QPushButton::clicked, this, &ServerPanel::cmdServerAdd_Click);
    connect(cmdEditServer, &QPushButton::clicked, this, &ServerPanel::cmdEditServer_Click);
    connect(Command2, &QPushButton::clicked, this, &ServerPanel::Command2_Click);
    connect(cmdNewList, &QPushButton::clicked, this, &ServerPanel::cmdNewList_Click);
    for (int i = 0; i < 2; ++i)
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
}

int ServerPanel::selectedServerID() const
{
    return selectedData(lstServers);
}

QString ServerPanel::selectedServerText() const
{
    return selectedText(lstServers);
}

int ServerPanel::selectedListSlot() const
{
    return selectedData(lstSelected);
}

QString ServerPanel::selectedListText() const
{
    return selectedText(lstSelected);
}

QList<int> ServerPanel::usedListSlots() const
{
    QList<int> used;
    for (int i = 0; i < lstSelected->count(); ++i)
        used << lstSelected->item(i)->data(Qt::UserRole).toInt();
    return used;
}

bool ServerPanel::selectList(int slot)
{
    // Selecting the entry that is already current emits no signal: the click's work is done here.
    if (!selectEntry(lstSelected, slot))
        return false;
    lstSelected_Click();
    return true;
}

bool ServerPanel::selectEntry(QListWidget* list, int data)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toInt() == data) {
            list->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

void ServerPanel::LoadServers()
{
    QList<ServerListEntry> servers;
    {
        // Emptied without showing lists: with no server, lstSelected keeps its entries.
        const QSignalBlocker quiet(lstServers);
        lstServers->clear();
        QSqlDatabase db = wizard_.mainDatabase();
        ServerStatements::readServerList(db, servers);
        for (const ServerListEntry& server : servers) {
            auto* item = new QListWidgetItem(server.description, lstServers);
            item->setData(Qt::UserRole, server.serverID);
        }
    }
    const bool any = !servers.isEmpty();
    cmdEditServer->setEnabled(any);
    Command2->setEnabled(any);
    cmdNewList->setEnabled(any);
    if (any)
        lstServers->setCurrentRow(0);
}

void ServerPanel::ShowLists(qint32)
{
    lstSelected->clear();
    cmdNewList->setEnabled(true);
    PasswordVault vault(paths_);
    ServerRow row;
    const int id = selectedServerID();
    QSqlDatabase db = wizard_.mainDatabase();
    if (id != 0 && ServerStatements::readServer(db, vault, id, row)) {
        for (int slot = 1; slot <= 15; ++slot) {
            const ListSlot& list = row.list(slot);
            if (!list.inUse())
                continue;
            auto* item = new QListWidgetItem(listEntryText(list), lstSelected);
            item->setData(Qt::UserRole, slot);
        }
        if (lstSelected->count() > 0)
            lstSelected->setCurrentRow(0);
    }
    // The list buttons become usable only when the user clicks a list.
    Command1[0]->setEnabled(false);
    Command1[1]->setEnabled(false);
    if (lstSelected->count() >= 15)
        cmdNewList->setEnabled(false);
}

void ServerPanel::reloadServersKeepingSelection()
{
    const int server = selectedServerID();
    const int slot = selectedListSlot();
    const bool listButtons = Command1[1]->isEnabled();
    LoadServers();
    if (server != 0)
        selectEntry(lstServers, server);
    ShowLists(selectedServerID());
    if (server != 0 && selectedServerID() == server && slot != 0 && selectEntry(lstSelected, slot)) {
        Command1[0]->setEnabled(listButtons);
        Command1[1]->setEnabled(listButtons);
    }
}

void ServerPanel::lstServers_Click()
{
    ShowLists(selectedServerID());
}

void ServerPanel::lstSelected_Click()
{
    const bool any = lstSelected->count() > 0;
    Command1[0]->setEnabled(any);
    Command1[1]->setEnabled(any);
}

void ServerPanel::setUserParms()
{
    // A value not found keeps the one set before.
    UserParms parms = wizard_.userParms();
    const int id = selectedServerID();
    PasswordVault vault(paths_);
    ServerRow row;
    QSqlDatabase db = wizard_.mainDatabase();
    if (id != 0 && ServerStatements::readServer(db, vault, id, row)) {
        const ServerEndpoint endpoint = endpointOf(row);
        parms.serverAddress = endpoint.host;
        parms.serverConnection = endpoint.connection;
        parms.serverConnections = row.connections;
        parms.serverUserName = row.username;
        parms.serverPassword = row.password;
    }
    QString email;
    if (!lstSelected->selectedItems().isEmpty()
        && ServerStatements::readListEmail(db, id, selectedListSlot(), email))
        parms.listEmail = email;
    wizard_.keepUserParms(parms);
}

void ServerPanel::cmdServerAdd_Click()
{
    // The download that follows would take the progress window from its running work.
    if (work_.refusedWhileBusy())
        return;
    wizard_.setNewServer(false);
    wizard_.setTag(QString());
    if (isFormLoaded(QStringLiteral("frmUpdateServers")) && editor_)
        editor_->close();
    frmUpdateServers* editor = makeServerEditor();
    editor->exec();
    // Escape hides the window without closing it; it is not needed any more either way.
    if (editor_ == editor)
        editor->deleteLater();
    if (!wizard_.newServer())
        return;
    LoadServers();
    // A window left open by finished work starts afresh.
    work_.showWindowForDownload();
    if (lstServers->count() == 0)
        return;
    lstServers->setCurrentRow(lstServers->count() - 1);
    setUserParms();
    const UserParms parms = wizard_.userParms();
    const int id = lstServers->item(lstServers->count() - 1)->data(Qt::UserRole).toInt();
    work_.downloadGroups(parms.serverAddress, parms.serverConnection, parms.serverUserName,
                         parms.serverPassword, qint16(id), qint16(numberInTag(wizard_.tag())));
}

void ServerPanel::cmdEditServer_Click()
{
    if (selectedServerID() == 0) {
        prompter_.plain(kTitle, QStringLiteral("Please select a server to edit"));
        return;
    }
    wizard_.setTag(QStringLiteral("editserver"));
    // An editor that is open keeps its server; it is only brought forward.
    if (editor_ && editor_->isVisible()) {
        editor_->raise();
        editor_->activateWindow();
        return;
    }
    if (editor_)
        editor_->deleteLater();
    makeServerEditor()->show();
}

frmUpdateServers* ServerPanel::makeServerEditor()
{
    auto* editor = new frmUpdateServers(*this, wizard_, paths_, prompter_, pump_, work_,
                                        wizard_.wizardWindow());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor_ = editor;
    return editor;
}

bool ServerPanel::DeleteServer(qint32 serverID)
{
    showStatus(QStringLiteral("Deleting selected items for server..."));
    pump_.pump();
    showStatus(QStringLiteral("Deleting groups for server..."));
    pump_.pump();
    QString error;
    // Within the transaction the windows are only repainted, between the steps of a big
    // server's groups too: other work that events could start must not run inside it.
    auto repaint = [this] {
        if (status_)
            status_->repaint();
        if (QWidget* main = wizard_.wizardWindow())
            main->repaint();
    };
    QSqlDatabase db = wizard_.mainDatabase();
    const bool deleted = ServerStatements::deleteServerWithGroups(
        db, serverID, error,
        [this, repaint] {
            showStatus(QStringLiteral("Deleting server..."));
            repaint();
        },
        repaint);
    closeStatus();
    if (!deleted) {
        prompter_.plain(kTitle, QStringLiteral("Ravenwire was unable to delete the news server ")
                                    + selectedServerText() + QStringLiteral(" (") + error
                                    + QStringLiteral(")."));
        return false;
    }
    // An editor open for the server would save to, or download for, a server that is gone.
    if (editor_ && editor_->isEditMode() && editor_->serverID() == serverID)
        editor_->close();
    lstSelected->clear();
    {
        const QSignalBlocker quiet(lstServers);
        for (int i = lstServers->count() - 1; i >= 0; --i)
            if (lstServers->item(i)->data(Qt::UserRole).toInt() == serverID)
                delete lstServers->takeItem(i);
        lstServers->clearSelection();
        lstServers->setCurrentRow(-1);
    }
    if (lstServers->count() > 0) {
        lstServers->setCurrentRow(0);
        ShowLists(selectedServerID());
    }
    return true;
}

void ServerPanel::Command2_Click()
{
    const int id = selectedServerID();
    if (id == 0) {
        prompter_.plain(kTitle, QStringLiteral("Please select a server to delete"));
        return;
    }
    // Its groups are being stored under its id right now.
    if (work_.refusedWhileFetching(id))
        return;
    const QString entry = selectedServerText();
    if (!prompter_.ask(QStringLiteral("Delete Servers"),
                       QStringLiteral("Are you sure you want to delete ") + entry
                           + QStringLiteral(" and all of its subscription lists?")))
        return;
    if (!DeleteServer(id))
        return;
    const bool any = lstServers->count() > 0;
    cmdEditServer->setEnabled(any);
    Command2->setEnabled(any);
    if (!prompter_.ask(QStringLiteral("Ravenwire DB Compact"),
                       QStringLiteral("Ravenwire has finished removing the designated news server "
                                      "--> ")
                           + entry + QStringLiteral(".") + QStringLiteral("\r\r")
                           + QStringLiteral("Do you want to compact the Ravenwire database at this "
                                            "time?  This will help free up space on your disk "
                                            "drive, but it will take a moment to complete.")))
        return;
    compactDatabase();
}

void ServerPanel::compactDatabase()
{
    {
        const Hourglass hourglass;
        showStatus(QStringLiteral("Please wait while Ravenwire compacts your database..."));
        pump_.pump();
        pump_.pump();
        ShrinkDB(paths_, prompter_, wizard_.mainDatabase().connectionName(), pump_);
        closeStatus();
    }
    pump_.pump();
}

void ServerPanel::cmdNewList_Click()
{
    wizard_.setTag(QString());
    const int id = selectedServerID();
    if (id == 0) {
        prompter_.info(kTitle, QStringLiteral("Please select a news server before creating a list "
                                              "of news groups to post to."));
        return;
    }
    const QString entry = selectedServerText();
    bool any = false;
    QSqlDatabase db = wizard_.mainDatabase();
    GroupStatements::hasGroups(db, id, any);
    if (!any) {
        if (prompter_.ask(kTitle,
                          QStringLiteral("The selected news server, ") + entry
                              + QStringLiteral(", does not contain any groups.  Please edit your "
                                               "news server entry and refresh the list of news "
                                               "groups.")
                              + QStringLiteral("\r\r")
                              + QStringLiteral("If you would like to refresh the news server at "
                                               "this time, click YES.  Otherwise, click NO.")))
            cmdEditServer->click();
        return;
    }
    {
        frmNewName editor(*this, wizard_, paths_, prompter_, pump_, wizard_.wizardWindow());
        editor.exec();
    }
    if (wizard_.tag() == QStringLiteral("cancel")) {
        wizard_.setTag(QString());
        return;
    }
    const int slot = numberInTag(wizard_.tag());
    if (slot < 1 || slot > 15)
        return;
    showStatus(QStringLiteral("Loading groups for ") + entry);
    pump_.pump();
    pump_.pump();
    ShowLists(id);
    // Selected before the selection window loads: its title names the selected list.
    selectEntry(lstSelected, slot);
    QPointer<frmSelect> select = new frmSelect(*this, wizard_, prompter_, pump_,
                                               wizard_.wizardWindow());
    select->main(paths_.databaseFile(), qint16(slot), qint16(id));
    select->exec();
    delete select.data();
    closeStatus();
    selectList(slot);
}

void ServerPanel::Command1_Click(int index)
{
    if (index == 1)
        editList();
    else
        deleteList();
}

void ServerPanel::editList()
{
    const int slot = selectedListSlot();
    wizard_.setTag(QStringLiteral("editlist"));
    {
        frmNewName editor(*this, wizard_, paths_, prompter_, pump_, wizard_.wizardWindow());
        editor.exec();
    }
    // The editor's refresh selected the first list.
    selectList(slot);
}

void ServerPanel::deleteList()
{
    const int id = selectedServerID();
    const int slot = selectedListSlot();
    if (slot == 0)
        return;
    const QString entry = selectedListText();
    if (!prompter_.ask(QStringLiteral("Delete List?"),
                       QStringLiteral("Are you sure you want to delete the list: ") + entry
                           + QStringLiteral("?")))
        return;
    QString error;
    QSqlDatabase db = wizard_.mainDatabase();
    if (!ServerStatements::deleteList(db, id, slot, error)) {
        prompter_.plain(kTitle, QStringLiteral("Ravenwire was unable to delete the list ") + entry
                                    + QStringLiteral(" (") + error + QStringLiteral(")."));
        return;
    }
    pump_.pump();
    ShowLists(id);
}

void ServerPanel::showStatus(const QString& text)
{
    if (!status_) {
        status_ = new frmStatus(wizard_.wizardWindow());
        status_->setAttribute(Qt::WA_DeleteOnClose);
    }
    status_->lblStatus->setText(text);
    status_->show();
}

void ServerPanel::closeStatus()
{
    // Closing deletes it later; the next task gets a box of its own.
    if (status_)
        status_->close();
    status_ = nullptr;
}
