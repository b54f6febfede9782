// The server and list panel of step 1 in the real main window on a real database file: its
// states, its flows and their edge cases, and what it refuses while the progress window works
// (against the fake server, which can be made to hold a download open).
#include "PanelFixture.h"

#include "FakeNntpServer.h"
#include "store/SqliteFunctions.h"

#include <QTest>

#include <sqlite3.h>

namespace {

const QString kTitle = QStringLiteral("Ravenwire");
const QString kBusy = QStringLiteral("Ravenwire is busy.  Please wait until the work in the "
                                     "progress window has finished, or cancel it there.");

QStringList someGroups()
{
    return {QStringLiteral("alt.test"), QStringLiteral("comp.lang.c"),
            QStringLiteral("misc.test"), QStringLiteral("rec.arts.misc")};
}

frmUpdateServers* openEditor() { return openWindow<frmUpdateServers>("frmUpdateServers"); }

// Counts the paints of the status box and of the main window that come while the connection
// runs the statement deleting group rows.
class PaintsWhileDeletingGroups : public QObject {
public:
    PaintsWhileDeletingGroups(const QSqlDatabase& db, QWidget* main)
        : handle_(sqliteHandle(db)), main_(main)
    {
        qApp->installEventFilter(this);
    }
    ~PaintsWhileDeletingGroups() override { qApp->removeEventFilter(this); }
    int status = 0;
    int main = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || !deleting())
            return false;
        const QWidget* window = static_cast<QWidget*>(watched);
        if (window->objectName() == QLatin1String("frmStatus"))
            ++status;
        else if (window == main_)
            ++main;
        return false;
    }

private:
    bool deleting() const
    {
        for (sqlite3_stmt* s = sqlite3_next_stmt(handle_, nullptr); s;
             s = sqlite3_next_stmt(handle_, s))
            if (sqlite3_stmt_busy(s) && qstrncmp(sqlite3_sql(s), "DELETE FROM tblMaster", 21) == 0)
                return true;
        return false;
    }
    sqlite3* handle_;
    const QWidget* main_;
};

// Calls `then` once, when `window`'s title becomes `title`.
class TitleWatch : public QObject {
public:
    TitleWatch(QWidget* window, QString title, std::function<void()> then)
        : window_(window), title_(std::move(title)), then_(std::move(then))
    {
        window_->installEventFilter(this);
    }
    ~TitleWatch() override { window_->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (then_ && watched == window_ && event->type() == QEvent::WindowTitleChange
            && window_->windowTitle() == title_)
            std::exchange(then_, nullptr)();
        return false;
    }

private:
    QWidget* window_;
    QString title_;
    std::function<void()> then_;
};

} // namespace

class TestServerPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startWithTemporarySettings(); }

    void noServerDisablesTheirButtonsAndListAdd()
    {
        PanelFixture f;
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        QCOMPARE(p.lstServers->count(), 0);
        QCOMPARE(p.lstSelected->count(), 0);
        QVERIFY(p.cmdServerAdd->isEnabled());
        QVERIFY(!p.cmdEditServer->isEnabled());
        QVERIFY(!p.Command2->isEnabled());
        QVERIFY(!p.cmdNewList->isEnabled());
        QVERIFY(!p.Command1[1]->isEnabled());
        QVERIFY(!p.Command1[0]->isEnabled());
        const QStringList captions = {p.cmdServerAdd->text(), p.cmdEditServer->text(),
                                      p.Command2->text(), p.cmdNewList->text(),
                                      p.Command1[1]->text(), p.Command1[0]->text()};
        QCOMPARE(captions, QStringList({"&Add", "&Edit", "&Del", "&Add", "&Edit", "&Del"}));
    }

    // The first server and its first list are selected; the list buttons wait for a click.
    void startUpShowsTheFirstServersLists()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        const int b = f.addServer(QStringLiteral("Beta"));
        f.addList(a, 3, QStringLiteral("Three"), QStringLiteral("t@example.org"), 25);
        f.addList(a, 1, QStringLiteral("Sports"), QStringLiteral("s@example.org"));
        f.addList(a, 2, QStringLiteral(" "), QStringLiteral(" "), 0); // a cleared slot
        f.addList(b, 1, QStringLiteral("Beta list"), QStringLiteral("b@example.org"), 4);
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        QCOMPARE(PanelFixture::entries(p.lstServers), QStringList({"Alpha", "Beta"}));
        QCOMPARE(PanelFixture::itemData(p.lstServers), QList<int>({a, b}));
        QCOMPARE(PanelFixture::selectedData(p.lstServers), a);
        QCOMPARE(PanelFixture::entries(p.lstSelected), QStringList({"Sports  ()", "Three  (25)"}));
        QCOMPARE(PanelFixture::itemData(p.lstSelected), QList<int>({1, 3}));
        QCOMPARE(PanelFixture::selectedData(p.lstSelected), 1);
        QVERIFY(p.cmdEditServer->isEnabled() && p.Command2->isEnabled()
                && p.cmdNewList->isEnabled());
        QVERIFY(!p.Command1[1]->isEnabled() && !p.Command1[0]->isEnabled());

        // A click on the selected list enables its buttons; a click on a server shows its lists.
        QVERIFY(PanelFixture::clickEntry(p.lstSelected, 1));
        QVERIFY(p.Command1[1]->isEnabled() && p.Command1[0]->isEnabled());
        QVERIFY(PanelFixture::clickEntry(p.lstServers, b));
        QCOMPARE(PanelFixture::entries(p.lstSelected), QStringList({"Beta list  (4)"}));
        QVERIFY(!p.Command1[1]->isEnabled());
        QVERIFY(f.prompter.calls.isEmpty());
    }

    void missingChoicesAreAnswered()
    {
        PanelFixture f;
        f.addServer(QStringLiteral("Alpha"));
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        p.lstServers->clearSelection();
        p.cmdEditServer_Click();
        p.Command2_Click();
        p.cmdNewList_Click();
        QCOMPARE(f.prompter.calls.size(), 3);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("plain"));
        QCOMPARE(f.prompter.calls[0].text, QStringLiteral("Please select a server to edit"));
        QCOMPARE(f.prompter.calls[1].kind, QStringLiteral("plain"));
        QCOMPARE(f.prompter.calls[1].text, QStringLiteral("Please select a server to delete"));
        QCOMPARE(f.prompter.calls[2].kind, QStringLiteral("info"));
        QCOMPARE(f.prompter.calls[2].title, kTitle);
        QCOMPARE(f.prompter.calls[2].text,
                 QStringLiteral("Please select a news server before creating a list of news "
                                "groups to post to."));
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        QCOMPARE(f.serverCount(), 1);
    }

    void fifteenListsDisableListAddUntilOneIsDeleted()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        for (int slot = 1; slot <= 15; ++slot)
            f.addList(a, slot, QStringLiteral("List %1").arg(slot), QStringLiteral("l@x.org"), 0);
        f.sql(QStringLiteral("UPDATE tblMaster SET List7 = 'Y'"));
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        QCOMPARE(p.lstSelected->count(), 15);
        QVERIFY(!p.cmdNewList->isEnabled());

        QVERIFY(PanelFixture::clickEntry(p.lstSelected, 7));
        f.prompter.answers = {true};
        PanelFixture::click(p.Command1[0]);
        QCOMPARE(f.prompter.texts("ask"),
                 QStringList{"Are you sure you want to delete the list: List 7  (0)?"});
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Delete List?"));
        QCOMPARE(p.lstSelected->count(), 14);
        QVERIFY(!PanelFixture::itemData(p.lstSelected).contains(7));
        QVERIFY(p.cmdNewList->isEnabled());
        // The slot is free and no group is in the list any more.
        const ServerRow row = f.row(a);
        QCOMPARE(row.list(7).name, QStringLiteral(" "));
        QCOMPARE(row.list(7).email, QStringLiteral(" "));
        QCOMPARE(row.list(7).count, QVariant(0));
        QCOMPARE(f.sql("SELECT count(*) FROM tblMaster WHERE List7 = 'Y'").toInt(), 0);
        QCOMPARE(f.sql("SELECT count(*) FROM tblMaster WHERE List7 = 'N'").toInt(), 4);
    }

    void deletingAListNeedsYes()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addList(a, 1, QStringLiteral("Sports"), QStringLiteral("s@x.org"), 25);
        QVERIFY(f.startOnPanel());
        QVERIFY(PanelFixture::clickEntry(f.panel().lstSelected, 1));
        f.prompter.answers = {false};
        PanelFixture::click(f.panel().Command1[0]);
        QCOMPARE(f.prompter.texts("ask"),
                 QStringList{"Are you sure you want to delete the list: Sports  (25)?"});
        QCOMPARE(f.row(a).list(1).name, QStringLiteral("Sports"));
        QCOMPARE(PanelFixture::entries(f.panel().lstSelected), QStringList{"Sports  (25)"});
    }

    // The slot is cleared and the flags reset in one transaction: when the flags are refused,
    // the list keeps its slot, and the user is told why.
    void refusedListDeletionLeavesTheList()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        f.addList(a, 1, QStringLiteral("Sports"), QStringLiteral("s@x.org"), 4);
        f.sql(QStringLiteral("UPDATE tblMaster SET List1 = 'Y'"));
        f.sql(QStringLiteral("CREATE TRIGGER keepFlags BEFORE UPDATE OF List1 ON tblMaster BEGIN "
                             "SELECT RAISE(ABORT, 'flags are kept here'); END"));
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        QVERIFY(PanelFixture::clickEntry(p.lstSelected, 1));
        f.prompter.answers = {true};
        PanelFixture::click(p.Command1[0]);
        QCOMPARE(f.prompter.calls.size(), 2);
        QCOMPARE(f.prompter.calls[1].kind, QStringLiteral("plain"));
        QCOMPARE(f.prompter.calls[1].title, kTitle);
        QCOMPARE(f.prompter.calls[1].text,
                 QStringLiteral("Ravenwire was unable to delete the list Sports  (4) (flags are "
                                "kept here)."));
        QCOMPARE(f.row(a).list(1).name, QStringLiteral("Sports"));
        QCOMPARE(f.row(a).list(1).count, QVariant(4));
        QCOMPARE(f.sql("SELECT count(*) FROM tblMaster WHERE List1 = 'Y'").toInt(), 4);
        QCOMPARE(PanelFixture::entries(p.lstSelected), QStringList{"Sports  (4)"});
    }

    void deletingTheOnlyServerKeepsListAddsState()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        f.addList(a, 2, QStringLiteral("Sports"), QStringLiteral("s@x.org"), 4);
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        f.prompter.answers = {true, false};
        PanelFixture::click(p.Command2);
        QCOMPARE(f.prompter.calls.size(), 2);
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Delete Servers"));
        QCOMPARE(f.prompter.calls[0].text,
                 QStringLiteral("Are you sure you want to delete Alpha and all of its "
                                "subscription lists?"));
        QCOMPARE(f.prompter.calls[1].title, QStringLiteral("Ravenwire DB Compact"));
        QCOMPARE(f.prompter.calls[1].text,
                 QStringLiteral("Ravenwire has finished removing the designated news server --> "
                                "Alpha.\r\rDo you want to compact the Ravenwire database at this "
                                "time?  This will help free up space on your disk drive, but it "
                                "will take a moment to complete."));
        QCOMPARE(p.lstServers->count(), 0);
        QCOMPARE(p.lstSelected->count(), 0);
        QVERIFY(!p.cmdEditServer->isEnabled());
        QVERIFY(!p.Command2->isEnabled());
        QVERIFY(p.cmdNewList->isEnabled());
        QCOMPARE(f.serverCount(), 0);
        QCOMPARE(f.groupCount(a), 0);
        QVERIFY(!isFormLoaded("frmStatus"));

        f.prompter.calls.clear();
        PanelFixture::click(p.cmdNewList);
        QCOMPARE(f.prompter.texts("info"),
                 QStringList{"Please select a news server before creating a list of news groups "
                             "to post to."});
    }

    void deletingAServerNeedsYes()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        QVERIFY(f.startOnPanel());
        f.prompter.answers = {false};
        PanelFixture::click(f.panel().Command2);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.serverCount(), 1);
        QCOMPARE(f.groupCount(a), 4);
        QCOMPARE(f.panel().lstServers->count(), 1);
    }

    // The groups and the row go in one transaction: when the row is refused, the groups stay,
    // the user is told why, and the panel still shows the server.
    void refusedServerDeletionLeavesServerAndGroups()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        f.addList(a, 1, QStringLiteral("Sports"), QStringLiteral("s@x.org"), 4);
        f.sql(QStringLiteral("CREATE TRIGGER keepServers BEFORE DELETE ON tblServers BEGIN "
                             "SELECT RAISE(ABORT, 'servers are kept here'); END"));
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        f.prompter.answers = {true, true};
        PanelFixture::click(p.Command2);
        QCOMPARE(f.prompter.calls.size(), 2); // no compaction is offered
        QCOMPARE(f.prompter.calls[1].kind, QStringLiteral("plain"));
        QCOMPARE(f.prompter.calls[1].text,
                 QStringLiteral("Ravenwire was unable to delete the news server Alpha (servers "
                                "are kept here)."));
        QCOMPARE(f.groupCount(a), 4);
        QCOMPARE(f.serverCount(), 1);
        QCOMPARE(PanelFixture::entries(p.lstServers), QStringList{"Alpha"});
        QCOMPARE(PanelFixture::selectedData(p.lstServers), a);
        QCOMPARE(PanelFixture::entries(p.lstSelected), QStringList{"Sports  (4)"});
        QVERIFY(p.cmdEditServer->isEnabled() && p.Command2->isEnabled());
        QVERIFY(!isFormLoaded("frmStatus"));
    }

    // Declining leaves the freed pages in the file; Yes compacts it.
    void compactionAfterADeletion()
    {
        for (const bool compact : {false, true}) {
            PanelFixture f;
            const int a = f.addServer(QStringLiteral("Alpha"));
            const int b = f.addServer(QStringLiteral("Beta"));
            QStringList many;
            for (int i = 0; i < 3000; ++i)
                many << QStringLiteral("alt.binaries.pictures.group%1").arg(i);
            f.addGroups(a, many);
            f.addGroups(b, someGroups());
            QVERIFY(f.startOnPanel());
            ServerPanel& p = f.panel();
            auto pages = [&f] {
                QSqlQuery q(f.w->db);
                q.exec(QStringLiteral("PRAGMA page_count"));
                return q.next() ? q.value(0).toInt() : -1;
            };
            const int before = pages();
            f.closeSide();
            f.prompter.answers = {true, compact};
            StatusTexts status;
            PanelFixture::click(p.Command2);
            QStringList shown = {"Deleting selected items for server...",
                                 "Deleting groups for server...", "Deleting server..."};
            if (compact)
                shown << "Please wait while Ravenwire compacts your database...";
            QCOMPARE(status.texts, shown);
            QCOMPARE(f.prompter.calls.size(), 2);
            QCOMPARE(f.groupCount(a), 0);
            QCOMPARE(f.groupCount(b), 4);
            QVERIFY(f.w->db.isOpen());
            if (compact)
                QVERIFY2(pages() < before / 4, qPrintable(QString::number(pages())));
            else
                QCOMPARE(pages(), before);
            QVERIFY(!QFile::exists(f.dir.paths().compactionFile()));
            QVERIFY(!isFormLoaded("frmStatus"));
            QVERIFY(f.w->cursor().shape() != Qt::WaitCursor);
            QVERIFY(!QApplication::overrideCursor());
            // The panel and its connection go on working on the file.
            QCOMPARE(PanelFixture::entries(p.lstServers), QStringList{"Beta"});
            QCOMPARE(PanelFixture::selectedData(p.lstServers), b);
            PanelFixture::click(p.Command2);
            QCOMPARE(f.serverCount(), 1); // answered No
        }
    }

    // While a big server's groups are being deleted, the status box and the main window are
    // repainted again and again, not only before and after.
    void bigDeletionRepaintsMeanwhile()
    {
        PanelFixture f;
        const int big = f.addServer(QStringLiteral("Big"));
        const int small = f.addServer(QStringLiteral("Small"));
        QStringList many;
        for (int i = 0; i < 100000; ++i)
            many << QStringLiteral("alt.big.group%1").arg(i);
        f.addGroups(big, many);
        f.addGroups(small, someGroups());
        QVERIFY(f.startOnPanel());
        f.prompter.answers = {true, false}; // delete, do not compact
        PaintsWhileDeletingGroups paints(f.w->db, f.w.get());
        PanelFixture::click(f.panel().Command2);
        QCOMPARE(f.groupCount(big), 0);
        QCOMPARE(f.groupCount(small), 4);
        QCOMPARE(PanelFixture::entries(f.panel().lstServers), QStringList{"Small"});
        QVERIFY2(paints.status >= 2, qPrintable(QString::number(paints.status)));
        QVERIFY2(paints.main >= 2, qPrintable(QString::number(paints.main)));
        QVERIFY(!isFormLoaded("frmStatus"));
    }

    void serverWithoutGroupsOffersTheRefresh()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        const int b = f.addServer(QStringLiteral("Empty one"), QStringLiteral("news.example"));
        f.addGroups(a, someGroups());
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        QVERIFY(PanelFixture::clickEntry(p.lstServers, b));
        const QString question =
            QStringLiteral("The selected news server, Empty one, does not contain any groups.  "
                           "Please edit your news server entry and refresh the list of news "
                           "groups.\r\rIf you would like to refresh the news server at this "
                           "time, click YES.  Otherwise, click NO.");
        ModalScript script; // no list editor may open
        f.prompter.answers = {false};
        PanelFixture::click(p.cmdNewList);
        QCOMPARE(f.prompter.texts("ask"), QStringList{question});
        QCOMPARE(f.prompter.calls[0].title, kTitle);
        QVERIFY(!isFormLoaded("frmUpdateServers"));

        f.prompter.answers = {true};
        PanelFixture::click(p.cmdNewList);
        frmUpdateServers* editor = openEditor();
        QVERIFY(editor);
        QVERIFY(editor->isEditMode());
        QVERIFY(!editor->isModal());
        QCOMPARE(editor->windowTitle(), QStringLiteral("Update EXISTING News Server"));
        QCOMPARE(editor->txtServer->text(), QStringLiteral("Empty one"));
        QCOMPARE(editor->txtAddress->text(), QStringLiteral("news.example"));
        QVERIFY(editor->cmdRefresh->isEnabled());
        QCOMPARE(int(editor->serverID()), b);
        editor->close();
        QVERIFY(script.unexpected.isEmpty());
        QVERIFY(!f.row(b).list(1).inUse());
    }

    // The new list takes the lowest free slot, and the selection window opens for it with its
    // entry already selected (the window's title names the selected list); afterwards the new
    // entry is selected.
    void addListOpensTheSelectionForTheNewSlot()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        f.addList(a, 1, QStringLiteral("One"), QStringLiteral("one@x.org"), 1);
        f.addList(a, 3, QStringLiteral("Three"), QStringLiteral("three@x.org"), 3);
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        int selectedWhileOpen = -1;
        bool statusShown = false;
        ModalScript script;
        script
            .then([](QWidget* w) {
                auto* editor = qobject_cast<frmNewName*>(w);
                QVERIFY(editor);
                QCOMPARE(editor->windowTitle(), QStringLiteral("Add a List of News Groups"));
                QVERIFY(!editor->cmdEdit->isVisible());
                QVERIFY(!editor->lblGroups->isVisible());
                editor->Text1->setText(QStringLiteral("Sports"));
                editor->txtEmail->setText(QStringLiteral("me@example.org"));
                PanelFixture::click(editor->Command1);
            })
            .then([&](QWidget* w) {
                auto* select = qobject_cast<frmSelect*>(w);
                QVERIFY(select);
                QCOMPARE(int(select->slot()), 2);
                QCOMPARE(int(select->serverID()), a);
                QCOMPARE(select->databasePath(), f.dir.paths().databaseFile());
                selectedWhileOpen = PanelFixture::selectedData(p.lstSelected);
                statusShown = openWindow("frmStatus") != nullptr;
                PanelFixture::click(select->findChild<QPushButton*>("cmdAction(3)"));
            });
        StatusTexts status;
        PanelFixture::click(p.cmdNewList);
        QVERIFY(script.done());
        QVERIFY(script.unexpected.isEmpty());
        QCOMPARE(selectedWhileOpen, 2);
        QCOMPARE(status.texts, QStringList{"Loading groups for Alpha"});
        Q_UNUSED(statusShown); // the selection window closes it when it becomes active
        QVERIFY(!isFormLoaded("frmStatus"));
        QCOMPARE(f.w->Tag, QStringLiteral(" 2"));
        QCOMPARE(f.row(a).list(2).name, QStringLiteral("Sports"));
        QCOMPARE(f.row(a).list(2).email, QStringLiteral("me@example.org"));
        QCOMPARE(PanelFixture::itemData(p.lstSelected), QList<int>({1, 2, 3}));
        QCOMPARE(PanelFixture::selectedData(p.lstSelected), 2);
        QVERIFY(p.Command1[1]->isEnabled() && p.Command1[0]->isEnabled());
        QVERIFY(f.prompter.calls.isEmpty());
    }

    void cancelledListEditorOpensNothing()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        QVERIFY(f.startOnPanel());
        ModalScript script;
        script.then([](QWidget* w) {
            auto* editor = qobject_cast<frmNewName*>(w);
            QVERIFY(editor);
            editor->Text1->setText(QStringLiteral("Sports"));
            PanelFixture::click(editor->Command2);
        });
        PanelFixture::click(f.panel().cmdNewList);
        QVERIFY(script.done());
        QVERIFY(script.unexpected.isEmpty()); // no selection window
        QCOMPARE(f.w->Tag, QString());
        QVERIFY(!isFormLoaded("frmStatus"));
        QCOMPARE(f.panel().lstSelected->count(), 0);
        QVERIFY(f.row(a).list(1).name.isEmpty());
    }

    void editListKeepsItsEntrySelected()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        f.addList(a, 1, QStringLiteral("One"), QStringLiteral("one@x.org"), 1);
        f.addList(a, 4, QStringLiteral("Four"), QStringLiteral("four@x.org"), 2);
        f.sql(QStringLiteral("UPDATE tblMaster SET List4 = 'Y' WHERE Details LIKE 'alt%'"));
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        QVERIFY(PanelFixture::clickEntry(p.lstSelected, 4));
        ModalScript script;
        script.then([](QWidget* w) {
            auto* editor = qobject_cast<frmNewName*>(w);
            QVERIFY(editor);
            QVERIFY(editor->isEditMode());
            QCOMPARE(editor->Text1->text(), QStringLiteral("Four"));
            editor->Text1->setText(QStringLiteral("Four renamed"));
            PanelFixture::click(editor->Command1);
        });
        PanelFixture::click(p.Command1[1]);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QCOMPARE(f.w->Tag, QStringLiteral("editlist"));
        QCOMPARE(PanelFixture::entries(p.lstSelected),
                 QStringList({"One  (1)", "Four renamed  (2)"}));
        QCOMPARE(PanelFixture::selectedData(p.lstSelected), 4);
        QVERIFY(p.Command1[1]->isEnabled());
        QCOMPARE(f.sql("SELECT count(*) FROM tblMaster WHERE List4 = 'Y'").toInt(), 1);
    }

    // When the list ends up as the first entry, which the refreshes had selected already, its
    // buttons are usable after Add list and after Edit list, as after a click on it.
    void listButtonsAfterAddOrEditOfTheFirstList_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::newRow("Add list") << "add";
        QTest::newRow("Edit list, OK") << "edit";
        QTest::newRow("Edit list, Edit..., Cancel") << "edit selection";
    }
    void listButtonsAfterAddOrEditOfTheFirstList()
    {
        QFETCH(QString, flow);
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        if (flow != QLatin1String("add")) {
            f.addList(a, 1, QStringLiteral("One"), QStringLiteral("one@x.org"), 0);
            f.addList(a, 3, QStringLiteral("Three"), QStringLiteral("three@x.org"), 0);
        }
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        auto closeSelection = [](QWidget* w) {
            QVERIFY(qobject_cast<frmSelect*>(w));
            PanelFixture::click(w->findChild<QPushButton*>("cmdAction(3)"));
        };
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* editor = qobject_cast<frmNewName*>(w);
            QVERIFY(editor);
            if (flow == QLatin1String("edit selection")) {
                PanelFixture::click(editor->cmdEdit);
                PanelFixture::click(editor->Command2);
                return;
            }
            editor->Text1->setText(QStringLiteral("First"));
            editor->txtEmail->setText(QStringLiteral("first@x.org"));
            PanelFixture::click(editor->Command1);
        });
        if (flow != QLatin1String("edit"))
            script.then(closeSelection);
        if (flow == QLatin1String("add")) {
            PanelFixture::click(p.cmdNewList);
        } else {
            QVERIFY(PanelFixture::clickEntry(p.lstSelected, 1));
            PanelFixture::click(p.Command1[1]);
        }
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QCOMPARE(PanelFixture::selectedData(p.lstSelected), 1);
        QCOMPARE(p.lstSelected->currentRow(), 0);
        QVERIFY(p.Command1[1]->isEnabled());
        QVERIFY(p.Command1[0]->isEnabled());
        QVERIFY(f.prompter.calls.isEmpty());
    }

    void cancelledServerAddChangesNothing()
    {
        PanelFixture f;
        QVERIFY(f.startOnPanel());
        ModalScript script;
        script.then([](QWidget* w) {
            auto* editor = qobject_cast<frmUpdateServers*>(w);
            QVERIFY(editor);
            QVERIFY(!editor->isEditMode());
            editor->txtServer->setText(QStringLiteral("New"));
            editor->txtAddress->setText(QStringLiteral("127.0.0.1"));
            PanelFixture::click(editor->Command2);
        });
        PanelFixture::click(f.panel().cmdServerAdd);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QCOMPARE(f.serverCount(), 0);
        QVERIFY(!f.w->bNewServer);
        QVERIFY(!f.ws.isVisible());
        QCOMPARE(f.panel().lstServers->count(), 0);
    }

    // A refused insert: the user is told why, the window stays open, and closing it starts no
    // download (of the server that was there before, or any other).
    void refusedInsertStartsNoDownload()
    {
        PanelFixture f;
        FakeNntpServer fake;
        f.addServer(QStringLiteral("Alpha"));
        f.sql(QStringLiteral("CREATE TRIGGER noServers BEFORE INSERT ON tblServers BEGIN "
                             "SELECT RAISE(ABORT, 'no room for servers'); END"));
        QVERIFY(f.startOnPanel());
        bool stayedOpen = false;
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* editor = qobject_cast<frmUpdateServers*>(w);
            QVERIFY(editor);
            editor->txtServer->setText(QStringLiteral("New"));
            editor->txtAddress->setText(QStringLiteral("127.0.0.1"));
            editor->txtPort->setText(QString::number(fake.port()));
            PanelFixture::click(editor->Command1);
            stayedOpen = editor->isVisible();
            QCOMPARE(editor->txtServer->text(), QStringLiteral("New"));
            editor->close(); // the close box
        });
        PanelFixture::click(f.panel().cmdServerAdd);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QVERIFY(stayedOpen);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("plain"));
        QCOMPARE(f.prompter.calls[0].text,
                 QStringLiteral("Ravenwire was unable to add the news server New (no room for "
                                "servers)."));
        QVERIFY(!f.w->bNewServer);
        QVERIFY(!f.ws.isVisible());
        QCOMPARE(fake.connections, 0);
        QCOMPARE(f.serverCount(), 1);
    }

    // The editor's mode is fixed when it loads: a Tag changed meanwhile (a list editor
    // cancelled leaves "cancel") does not turn its OK into an insert.
    void editModeSurvivesAChangedTag()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        f.addList(a, 1, QStringLiteral("One"), QStringLiteral("one@x.org"), 1);
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        PanelFixture::click(p.cmdEditServer);
        frmUpdateServers* editor = openEditor();
        QVERIFY(editor);
        QVERIFY(PanelFixture::clickEntry(p.lstSelected, 1));
        ModalScript script;
        script.then([](QWidget* w) {
            auto* lists = qobject_cast<frmNewName*>(w);
            QVERIFY(lists);
            PanelFixture::click(lists->Command2);
        });
        PanelFixture::click(p.Command1[1]);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QCOMPARE(f.w->Tag, QStringLiteral("cancel"));
        editor->txtServer->setText(QStringLiteral("Alpha renamed"));
        PanelFixture::click(editor->Command1);
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        QCOMPARE(f.serverCount(), 1);
        QCOMPARE(f.row(a).description, QStringLiteral("Alpha renamed"));
        QCOMPARE(PanelFixture::entries(p.lstServers), QStringList{"Alpha renamed"});
        QVERIFY(!f.w->bNewServer);
        QCOMPARE(f.w->Tag, QStringLiteral(" 30"));
    }

    // OK saves to the server the editor was opened for while the user has selected another;
    // the server and list the user selected stay selected after the reload.
    void editorSavesItsOwnServerAndKeepsTheSelection()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        const int b = f.addServer(QStringLiteral("Beta"));
        f.addList(b, 1, QStringLiteral("B one"), QStringLiteral("b1@x.org"), 1);
        f.addList(b, 2, QStringLiteral("B two"), QStringLiteral("b2@x.org"), 2);
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        PanelFixture::click(p.cmdEditServer); // for Alpha
        frmUpdateServers* editor = openEditor();
        QVERIFY(editor);
        QCOMPARE(int(editor->serverID()), a);
        QVERIFY(PanelFixture::clickEntry(p.lstServers, b));
        QVERIFY(PanelFixture::clickEntry(p.lstSelected, 2));
        editor->txtServer->setText(QStringLiteral("Alpha two"));
        editor->txtAddress->setText(QStringLiteral("news.alpha.example"));
        PanelFixture::click(editor->Command1);
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        QCOMPARE(f.row(a).description, QStringLiteral("Alpha two"));
        QCOMPARE(f.row(a).address, QStringLiteral("news.alpha.example"));
        QCOMPARE(f.row(b).description, QStringLiteral("Beta"));
        QCOMPARE(f.row(b).address, QStringLiteral("127.0.0.1"));
        QCOMPARE(PanelFixture::entries(p.lstServers), QStringList({"Alpha two", "Beta"}));
        QCOMPARE(PanelFixture::selectedData(p.lstServers), b);
        QCOMPARE(PanelFixture::selectedData(p.lstSelected), 2);
        QVERIFY(p.Command1[1]->isEnabled());

        // A list that is gone leaves the server's first list selected.
        PanelFixture::click(p.cmdEditServer); // for Beta
        editor = openEditor();
        QVERIFY(editor);
        f.sql(QStringLiteral("UPDATE tblServers SET List2Name = ' ' WHERE ServerID = ?"), {b});
        PanelFixture::click(editor->Command1);
        QCOMPARE(PanelFixture::selectedData(p.lstServers), b);
        QCOMPARE(PanelFixture::itemData(p.lstSelected), QList<int>{1});
        QCOMPARE(PanelFixture::selectedData(p.lstSelected), 1);
    }

    // Saving a server in edit mode leaves the list buttons as the user had them: usable only
    // when the user had clicked the list that is selected again.
    void listButtonsAfterAServerIsSaved_data()
    {
        QTest::addColumn<int>("clicked"); // the list clicked before the save; 0 for none
        QTest::addColumn<bool>("listGone");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("usable");
        QTest::newRow("no list clicked") << 0 << false << 1 << false;
        QTest::newRow("first list clicked") << 1 << false << 1 << true;
        QTest::newRow("other list clicked") << 3 << false << 3 << true;
        QTest::newRow("clicked list gone") << 3 << true << 1 << false;
    }
    void listButtonsAfterAServerIsSaved()
    {
        QFETCH(int, clicked);
        QFETCH(bool, listGone);
        QFETCH(int, selected);
        QFETCH(bool, usable);
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addList(a, 1, QStringLiteral("One"), QStringLiteral("one@x.org"), 1);
        f.addList(a, 3, QStringLiteral("Three"), QStringLiteral("three@x.org"), 3);
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        if (clicked != 0)
            QVERIFY(PanelFixture::clickEntry(p.lstSelected, clicked));
        PanelFixture::click(p.cmdEditServer);
        frmUpdateServers* editor = openEditor();
        QVERIFY(editor);
        if (listGone)
            f.sql(QStringLiteral("UPDATE tblServers SET List3Name = ' ' WHERE ServerID = ?"), {a});
        editor->txtServer->setText(QStringLiteral("Alpha renamed"));
        PanelFixture::click(editor->Command1);
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        QCOMPARE(PanelFixture::entries(p.lstServers), QStringList{"Alpha renamed"});
        QCOMPARE(PanelFixture::selectedData(p.lstSelected), selected);
        QCOMPARE(p.Command1[1]->isEnabled(), usable);
        QCOMPARE(p.Command1[0]->isEnabled(), usable);
    }

    // Edit brings an open editor forward; it keeps the server it was opened for.
    void editWithAnEditorOpenBringsItForward()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        const int b = f.addServer(QStringLiteral("Beta"));
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        PanelFixture::click(p.cmdEditServer);
        frmUpdateServers* editor = openEditor();
        QVERIFY(editor);
        QVERIFY(PanelFixture::clickEntry(p.lstServers, b));
        PanelFixture::click(p.cmdEditServer);
        QCOMPARE(openEditor(), editor);
        QCOMPARE(int(editor->serverID()), a);
        editor->close();
    }

    // Deleting a server closes an editor open for it, and only such an editor.
    void deletingAServerClosesItsEditor()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        const int b = f.addServer(QStringLiteral("Beta"));
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        PanelFixture::click(p.cmdEditServer);
        QPointer<frmUpdateServers> editor = openEditor();
        QVERIFY(editor);
        QCOMPARE(int(editor->serverID()), a);

        QVERIFY(PanelFixture::clickEntry(p.lstServers, b));
        f.prompter.answers = {true, false};
        PanelFixture::click(p.Command2);
        QCOMPARE(f.serverCount(), 1);
        QVERIFY(editor && editor->isVisible());

        QCOMPARE(PanelFixture::selectedData(p.lstServers), a);
        f.prompter.answers = {true, false};
        PanelFixture::click(p.Command2);
        QCOMPARE(f.serverCount(), 0);
        QVERIFY(!editor || !editor->isVisible());
        QVERIFY(!isFormLoaded("frmUpdateServers"));
    }

    // The four texts for a run: the selected server's log-on and the selected list's address;
    // what is not found keeps its earlier value.
    void setUserParmsReadsTheChosenServerAndList()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"), QStringLiteral("news.alpha.example"),
                                  QStringLiteral("alice"), QStringLiteral(" pass word "));
        const int b = f.addServer(QStringLiteral("Beta"), QStringLiteral("news.beta.example"));
        f.addList(a, 1, QStringLiteral("One"), QStringLiteral("one@x.org"));
        f.addList(a, 5, QStringLiteral("Five"), QStringLiteral("five@x.org"));
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();
        UserParms& parms = f.w->userParms_;
        QVERIFY(PanelFixture::clickEntry(p.lstSelected, 5));
        p.setUserParms();
        QCOMPARE(parms.serverAddress, QStringLiteral("news.alpha.example"));
        QCOMPARE(parms.serverUserName, QStringLiteral("alice"));
        QCOMPARE(parms.serverPassword, QStringLiteral(" pass word "));
        QCOMPARE(parms.listEmail, QStringLiteral("five@x.org"));

        QVERIFY(PanelFixture::clickEntry(p.lstServers, b)); // no lists
        p.setUserParms();
        QCOMPARE(parms.serverAddress, QStringLiteral("news.beta.example"));
        QCOMPARE(parms.serverUserName, QStringLiteral(" "));
        QCOMPARE(parms.serverPassword, QStringLiteral(" "));
        QCOMPARE(parms.listEmail, QStringLiteral("five@x.org"));

        p.lstServers->clearSelection();
        p.setUserParms();
        QCOMPARE(parms.serverAddress, QStringLiteral("news.beta.example"));
        QVERIFY(f.prompter.calls.isEmpty());
    }

    // While the progress window downloads a catalogue, nothing may take the window: no other
    // download starts and the server being fetched cannot be deleted. Another server can.
    void busyProgressWindowIsNotTaken()
    {
        PanelFixture f;
        FakeNntpServer fake;
        fake.holdListOpen();
        const int a = f.addServer(QStringLiteral("Alpha"));
        const int b = f.addServer(QStringLiteral("Beta"));
        QVERIFY(f.startOnPanel());
        f.sql(QStringLiteral("UPDATE tblServers SET Port = %1").arg(fake.port()));
        ServerPanel& p = f.panel();
        QVERIFY(!f.work.hasWorkInProgress());

        PanelFixture::click(p.cmdEditServer);
        frmUpdateServers* editor = openEditor();
        QVERIFY(editor);
        PanelFixture::click(editor->cmdRefresh);
        QVERIFY(f.ws.isVisible());
        QVERIFY(f.work.hasWorkInProgress());
        QCOMPARE(f.work.session().download.serverID, a);
        QCOMPARE(fake.connections, 1);
        QVERIFY(f.prompter.calls.isEmpty());

        ModalScript script; // no editor may open
        PanelFixture::click(p.cmdServerAdd);
        PanelFixture::click(editor->cmdRefresh);
        PanelFixture::click(p.Command2); // Alpha, whose groups are coming in
        QCOMPARE(f.prompter.calls.size(), 3);
        for (const PromptCall& call : f.prompter.calls) {
            QCOMPARE(call.kind, QStringLiteral("plain"));
            QCOMPARE(call.title, kTitle);
            QCOMPARE(call.text, kBusy);
        }
        QVERIFY(script.unexpected.isEmpty());
        QCOMPARE(fake.connections, 1);
        QCOMPARE(f.serverCount(), 2);
        QVERIFY(f.work.hasWorkInProgress());

        f.prompter.calls.clear();
        QVERIFY(PanelFixture::clickEntry(p.lstServers, b));
        f.prompter.answers = {false};
        PanelFixture::click(p.Command2);
        QCOMPARE(f.prompter.texts("ask").size(), 1);

        // Once the download is cancelled the window is free again.
        PanelFixture::click(f.ws.Command6);
        QVERIFY(!f.work.hasWorkInProgress());
        script.then([](QWidget* w) {
            QVERIFY(qobject_cast<frmUpdateServers*>(w));
            PanelFixture::click(static_cast<frmUpdateServers*>(w)->Command2);
        });
        PanelFixture::click(p.cmdServerAdd);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        if (frmUpdateServers* open = openEditor())
            open->close();
    }

    // During the import the same holds: the server whose groups are being stored cannot be
    // deleted, and no other download starts.
    void busyDuringTheImport()
    {
        PanelFixture f;
        FakeNntpServer fake;
        for (int i = 0; i < 3000; ++i)
            fake.groups << QByteArray("alt.import.group") + QByteArray::number(i);
        const int a = f.addServer(QStringLiteral("Alpha"));
        QVERIFY(f.startOnPanel());
        f.sql(QStringLiteral("UPDATE tblServers SET Port = %1").arg(fake.port()));
        ServerPanel& p = f.panel();
        PanelFixture::click(p.cmdEditServer);
        frmUpdateServers* editor = openEditor();
        QVERIFY(editor);

        // Pressed by the user while the import lets events run: the presses are queued when
        // the import sets its title and run where it first lets events run, just after.
        bool pressed = false;
        bool importingWhenPressed = false;
        TitleWatch watch(&f.ws, QStringLiteral("Importing Groups into DB..."), [&] {
            QMetaObject::invokeMethod(
                this,
                [&] {
                    pressed = true;
                    importingWhenPressed = f.work.session().download.importing;
                    PanelFixture::click(p.Command2);
                    PanelFixture::click(p.cmdServerAdd);
                },
                Qt::QueuedConnection);
        });
        ModalScript script; // no question and no editor may open
        PanelFixture::click(editor->cmdRefresh);
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.texts("info").isEmpty(), 30000);
        QVERIFY(pressed);
        QVERIFY(importingWhenPressed);
        QCOMPARE(f.prompter.texts("plain"), QStringList({kBusy, kBusy}));
        QVERIFY(f.prompter.texts("ask").isEmpty());
        QVERIFY(script.unexpected.isEmpty());
        QCOMPARE(f.prompter.texts("info"),
                 QStringList{"Done updating the RW Database with  3000 news groups."});
        QCOMPARE(f.groupCount(a), 3000);
        QCOMPARE(f.serverCount(), 1);
        QVERIFY(!f.work.hasWorkInProgress());
        editor->close();
    }
};

QTEST_MAIN(TestServerPanel)
#include "tst_serverpanel.moc"
