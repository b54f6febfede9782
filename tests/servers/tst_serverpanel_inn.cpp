// The panel's flows end to end, as a user runs them, against a real news server (a private INN
// on 127.0.0.1 that wants a log-on) and a real database file: add a server (its groups are
// downloaded and imported in the real progress window), add a list, edit the server and
// refresh its groups from a changed address, edit and delete the list, delete the server and
// compact the database.
#include "PanelFixture.h"

#include "InnServer.h"

#include <QTest>

namespace {

const QString kDoneTitle = QStringLiteral("Ravenwire.");


QStringList storedGroups(PanelFixture& f, int serverID)
{
    QStringList out;
    QSqlQuery q(f.side());
    q.prepare(QStringLiteral("SELECT Details FROM tblMaster WHERE ServerID = ? ORDER BY Details"));
    q.addBindValue(serverID);
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    std::sort(out.begin(), out.end());
    return out;
}

QStringList doneMessages(const PanelFixture& f)
{
    QStringList out;
    for (const PromptCall& c : f.prompter.calls)
        if (c.title == kDoneTitle)
            out << c.text;
    return out;
}

int pageCount(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA page_count"));
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestServerPanelInn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startWithTemporarySettings(); }

    void serverAndListFromStartToEnd()
    {
        QStringList groups;
        for (int i = 0; i < 1500; ++i)
            groups << QStringLiteral("rw.panel.group%1").arg(i);
        InnServer inn;
        QVERIFY2(inn.start(InnServer::Mode::Auth, groups, QStringLiteral("tester:secret")),
                 qPrintable(inn.error()));
        const QStringList served = inn.activeGroupNames();
        QVERIFY(served.size() >= 1500);

        PanelFixture f;
        QVERIFY(f.startOnPanel());
        ServerPanel& p = f.panel();

        // Add a server: the editor stores it, and its groups come in the progress window.
        {
            ModalScript add;
            add.then([port = inn.port()](QWidget* w) {
                auto* e = qobject_cast<frmUpdateServers*>(w);
                QVERIFY(e);
                QTest::keyClicks(e->txtServer, QStringLiteral("Local INN"));
                // The port typed with the address goes into the Port box.
                QTest::keyClicks(e->txtAddress, QStringLiteral("127.0.0.1:%1").arg(port));
                QCOMPARE(e->txtPort->text(), QString::number(port));
                QTest::keyClicks(e->txtUserName, QStringLiteral("tester"));
                QTest::keyClicks(e->txtPassword, QStringLiteral("secret"));
                QTest::keyClicks(e->txtVerify, QStringLiteral("secret"));
                e->cmbTimeout->setCurrentIndex(1);
                PanelFixture::click(e->Command1);
            });
            PanelFixture::click(p.cmdServerAdd);
            QVERIFY(add.done() && add.unexpected.isEmpty());
        }
        QCOMPARE(p.lstServers->count(), 1);
        const int id = PanelFixture::selectedData(p.lstServers);
        QVERIFY(id > 0);
        QCOMPARE(f.w->Tag, QStringLiteral(" 60"));
        QCOMPARE(f.ws.List1->item(0)->text(), QStringLiteral("Max timeout... 60 seconds."));
        QTRY_VERIFY_WITH_TIMEOUT(!doneMessages(f).isEmpty(), 60000);
        QCOMPARE(doneMessages(f),
                 QStringList{QStringLiteral("Done updating the RW Database with  %1 news groups.")
                                 .arg(served.size())});
        QCOMPARE(storedGroups(f, id), served);
        QVERIFY(!f.ws.isVisible());
        QVERIFY(!f.work.hasWorkInProgress());
        const UserParms& parms = f.w->userParms_;
        QCOMPARE(parms.serverAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(parms.serverUserName, QStringLiteral("tester"));
        QCOMPARE(parms.serverPassword, QStringLiteral("secret"));
        QCOMPARE(f.prompter.calls.size(), 1);

        // Add a list: two lists are there already, in slots 1 and 3; the new one takes 2 and
        // the selection window opens for it.
        f.addList(id, 1, QStringLiteral("One"), QStringLiteral("one@example.org"), 0);
        f.addList(id, 3, QStringLiteral("Three"), QStringLiteral("three@example.org"), 0);
        p.ShowLists(id);
        QCOMPARE(PanelFixture::itemData(p.lstSelected), QList<int>({1, 3}));
        int openedFor = 0;
        int selectedWhileOpen = 0;
        {
            ModalScript list;
            list.then([](QWidget* w) {
                    auto* e = qobject_cast<frmNewName*>(w);
                    QVERIFY(e);
                    QTest::keyClicks(e->Text1, QStringLiteral("Panel groups"));
                    QTest::keyClicks(e->txtEmail, QStringLiteral("poster@example.org"));
                    PanelFixture::click(e->Command1);
                })
                .then([&](QWidget* w) {
                    auto* select = qobject_cast<frmSelect*>(w);
                    QVERIFY(select);
                    openedFor = select->slot();
                    selectedWhileOpen = PanelFixture::selectedData(p.lstSelected);
                    QCOMPARE(int(select->serverID()), id);
                    PanelFixture::click(select->findChild<QPushButton*>("cmdAction(3)"));
                });
            PanelFixture::click(p.cmdNewList);
            QVERIFY(list.done() && list.unexpected.isEmpty());
        }
        QCOMPARE(openedFor, 2);
        QCOMPARE(selectedWhileOpen, 2);
        QCOMPARE(PanelFixture::itemData(p.lstSelected), QList<int>({1, 2, 3}));
        QCOMPARE(PanelFixture::selectedData(p.lstSelected), 2);
        QCOMPARE(f.row(id).list(2).name, QStringLiteral("Panel groups"));
        QCOMPARE(f.row(id).list(2).email, QStringLiteral("poster@example.org"));
        p.setUserParms();
        QCOMPARE(parms.listEmail, QStringLiteral("poster@example.org"));

        // Edit the server: its stored address is wrong; "Refresh List" downloads from the
        // address as it stands in the box, before OK saves it.
        f.sql(QStringLiteral("UPDATE tblServers SET address = 'news.invalid' WHERE ServerID = ?"),
              {id});
        f.sql(QStringLiteral("DELETE FROM tblMaster WHERE ServerID = ? AND Details LIKE "
                             "'rw.panel.group1%'"), {id});
        QVERIFY(f.groupCount(id) < served.size());
        f.sql(QStringLiteral("UPDATE tblMaster SET List2 = 'Y' WHERE Details IN "
                             "('rw.panel.group7', 'rw.panel.group8')"));
        PanelFixture::click(p.cmdEditServer);
        auto* editor = openWindow<frmUpdateServers>("frmUpdateServers");
        QVERIFY(editor);
        QVERIFY(!editor->isModal());
        QCOMPARE(editor->txtAddress->text(), QStringLiteral("news.invalid"));
        QCOMPARE(editor->txtUserName->text(), QStringLiteral("tester"));
        QCOMPARE(editor->txtPassword->text(), QStringLiteral("secret"));
        editor->txtAddress->setText(QStringLiteral("127.0.0.1"));
        editor->cmbTimeout->setCurrentIndex(3);
        f.prompter.calls.clear();
        PanelFixture::click(editor->cmdRefresh);
        QTRY_VERIFY_WITH_TIMEOUT(!doneMessages(f).isEmpty(), 60000);
        QCOMPARE(f.ws.List1->item(0)->text(), QStringLiteral("Max timeout... 180 seconds."));
        QCOMPARE(storedGroups(f, id), served);
        QCOMPARE(f.sql("SELECT count(*) FROM tblMaster WHERE List2 = 'Y'").toInt(), 2);
        QCOMPARE(f.row(id).address, QStringLiteral("news.invalid")); // not saved yet
        QVERIFY(editor->isVisible());
        editor->txtServer->setText(QStringLiteral("Local INN (refreshed)"));
        PanelFixture::click(editor->Command1);
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        QCOMPARE(f.row(id).address, QStringLiteral("127.0.0.1"));
        QCOMPARE(f.row(id).password, QStringLiteral("secret"));
        QCOMPARE(PanelFixture::entries(p.lstServers), QStringList{"Local INN (refreshed)"});
        QCOMPARE(PanelFixture::selectedData(p.lstSelected), 2);

        // Edit the list.
        QVERIFY(PanelFixture::clickEntry(p.lstSelected, 2));
        {
            ModalScript rename;
            rename.then([](QWidget* w) {
                auto* e = qobject_cast<frmNewName*>(w);
                QVERIFY(e);
                QCOMPARE(e->Text1->text(), QStringLiteral("Panel groups"));
                e->Text1->setText(QStringLiteral("Panel news"));
                PanelFixture::click(e->Command1);
            });
            PanelFixture::click(p.Command1[1]);
            QVERIFY(rename.done() && rename.unexpected.isEmpty());
        }
        // The selection window opened for the new list counted it (none selected then).
        QCOMPARE(PanelFixture::entries(p.lstSelected),
                 QStringList({"One  (0)", "Panel news  (0)", "Three  (0)"}));
        QCOMPARE(PanelFixture::selectedData(p.lstSelected), 2);

        // Delete the list: its slot is free and its groups are no longer in it.
        f.prompter.calls.clear();
        f.prompter.answers = {true};
        PanelFixture::click(p.Command1[0]);
        QCOMPARE(f.prompter.texts("ask"),
                 QStringList{"Are you sure you want to delete the list: Panel news  (0)?"});
        QCOMPARE(PanelFixture::itemData(p.lstSelected), QList<int>({1, 3}));
        QCOMPARE(f.row(id).list(2).name, QStringLiteral(" "));
        QCOMPARE(f.row(id).list(2).count, QVariant(0));
        QCOMPARE(f.sql("SELECT count(*) FROM tblMaster WHERE List2 = 'Y'").toInt(), 0);

        // Delete the server: its groups go, and the compaction offered shrinks the file.
        const int pagesBefore = pageCount(f.w->db);
        f.closeSide();
        f.prompter.calls.clear();
        f.prompter.answers = {true, true};
        PanelFixture::click(p.Command2);
        QCOMPARE(f.prompter.texts("ask").size(), 2);
        QCOMPARE(f.prompter.calls.size(), 2); // no "Unable to Shrink DB."
        QCOMPARE(f.serverCount(), 0);
        QCOMPARE(f.groupCount(id), 0);
        QCOMPARE(p.lstServers->count(), 0);
        QCOMPARE(p.lstSelected->count(), 0);
        QVERIFY(pageCount(f.w->db) < pagesBefore / 4);
        QVERIFY(!QFile::exists(f.dir.paths().compactionFile()));
        QVERIFY(!isFormLoaded("frmStatus"));
    }
};

QTEST_MAIN(TestServerPanelInn)
#include "tst_serverpanel_inn.moc"
