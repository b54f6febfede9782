// The list editor, opened from the panel's list buttons as the user opens it, on a real
// database file: its two modes, its checks, the slot a new list takes, and the group selection
// it opens.
#include "PanelFixture.h"

#include <QTest>

namespace {

const QString kTitle = QStringLiteral("Ravenwire");
const QString kNeedBoth = QStringLiteral("You must enter a List and Email name for your list.");
const QString kFormat = QStringLiteral("Please enter a valid email address.  Use the format "
                                       "yourname@yourisp.com.");

QStringList someGroups()
{
    return {QStringLiteral("alt.test"), QStringLiteral("misc.test")};
}

// Closes the selection window as its Close button does.
void closeSelection(QWidget* w)
{
    QVERIFY(qobject_cast<frmSelect*>(w));
    PanelFixture::click(w->findChild<QPushButton*>("cmdAction(3)"));
}

} // namespace

class TestListEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startWithTemporarySettings(); }

    // OK with a missing or blank name, a missing address or one without an at-sign keeps the
    // window open with its message and writes nothing; a name of blanks would take a slot
    // that the panel then shows as free.
    void checksOfOk_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::newRow("no e-mail") << "Sports" << "" << kNeedBoth;
        QTest::newRow("no name") << "" << "me@example.org" << kNeedBoth;
        QTest::newRow("blank name") << "   " << "me@example.org" << kNeedBoth;
        QTest::newRow("no at-sign") << "Sports" << "me.example.org" << kFormat;
    }
    void checksOfOk()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, message);
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        QVERIFY(f.startOnPanel());
        bool stayedOpen = false;
        bool emailHasFocus = false;
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* e = qobject_cast<frmNewName*>(w);
            QVERIFY(e);
            e->Text1->setText(name);
            e->txtEmail->setText(email);
            e->Text1->setFocus();
            PanelFixture::click(e->Command1);
            stayedOpen = e->isVisible();
            emailHasFocus = QApplication::focusWidget() == e->txtEmail;
            QCOMPARE(e->Text1->text(), name);
            PanelFixture::click(e->Command2);
        });
        PanelFixture::click(f.panel().cmdNewList);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QVERIFY(stayedOpen);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(f.prompter.calls[0].title, kTitle);
        QCOMPARE(f.prompter.calls[0].text, message);
        if (message == kFormat)
            QVERIFY(emailHasFocus);
        for (int slot = 1; slot <= 15; ++slot)
            QVERIFY(!f.row(a).list(slot).inUse() && f.row(a).list(slot).name.isEmpty());
        QCOMPARE(f.w->Tag, QString()); // cancelled
        QCOMPARE(f.panel().lstSelected->count(), 0);
    }

    // The lowest slot that no list of the server holds; an at-sign anywhere is enough.
    void newListTakesTheLowestFreeSlot_data()
    {
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("slot");
        QTest::newRow("no lists") << QList<int>{} << 1;
        QTest::newRow("1, 2 and 4") << QList<int>{1, 2, 4} << 3;
        QTest::newRow("2 to 15") << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
                                 << 1;
    }
    void newListTakesTheLowestFreeSlot()
    {
        QFETCH(QList<int>, used);
        QFETCH(int, slot);
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        for (int n : used)
            f.addList(a, n, QStringLiteral("List %1").arg(n), QStringLiteral("l@x.org"), 5);
        QVERIFY(f.startOnPanel());
        ModalScript script;
        script
            .then([](QWidget* w) {
                auto* e = qobject_cast<frmNewName*>(w);
                QVERIFY(e);
                e->Text1->setText(QStringLiteral("New one"));
                e->txtEmail->setText(QStringLiteral("@"));
                PanelFixture::click(e->Command1);
            })
            .then(closeSelection);
        PanelFixture::click(f.panel().cmdNewList);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QCOMPARE(f.w->Tag, QStringLiteral(" %1").arg(slot));
        const ServerRow row = f.row(a);
        QCOMPARE(row.list(slot).name, QStringLiteral("New one"));
        QCOMPARE(row.list(slot).email, QStringLiteral("@"));
        // The editor leaves the count as it was; the selection window that opens next counts
        // the new list.
        QCOMPARE(row.list(slot).count, QVariant(0));
        for (int n : used)
            QCOMPARE(row.list(n).name, QStringLiteral("List %1").arg(n));
        QCOMPARE(PanelFixture::selectedData(f.panel().lstSelected), slot);
    }

    // Edit mode shows the list, renames it in its own slot and keeps its groups and count.
    void editModeRenamesInPlace()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        f.addList(a, 2, QStringLiteral("Sports"), QStringLiteral("me@example.org"), 25);
        f.sql(QStringLiteral("UPDATE tblMaster SET List2 = 'Y' WHERE Details = 'alt.test'"));
        QVERIFY(f.startOnPanel());
        QVERIFY(PanelFixture::clickEntry(f.panel().lstSelected, 2));
        ModalScript script;
        script.then([](QWidget* w) {
            auto* e = qobject_cast<frmNewName*>(w);
            QVERIFY(e);
            QCOMPARE(e->objectName(), QStringLiteral("frmNewName"));
            QCOMPARE(e->windowTitle(), QStringLiteral("Edit an Existing List"));
            QVERIFY(e->isModal());
            QCOMPARE(e->Label1->text(), QStringLiteral("Enter a new name for your list:"));
            QCOMPARE(e->Label2->text(), QStringLiteral("Email Address used in message header"));
            QCOMPARE(e->Text1->text(), QStringLiteral("Sports"));
            QCOMPARE(e->txtEmail->text(), QStringLiteral("me@example.org"));
            QCOMPARE(e->txtEmail->maxLength(), 100);
            QCOMPARE(e->lblGroups->text(), QStringLiteral("25 Selected Groups"));
            QVERIFY(e->lblGroups->isVisible() && e->cmdEdit->isVisible());
            QCOMPARE(e->cmdEdit->text(), QStringLiteral("&Edit..."));
            QCOMPARE(e->minimumSize(), e->maximumSize());
            e->Text1->setText(QStringLiteral("Sports news"));
            e->txtEmail->setText(QStringLiteral("news@example.org"));
            PanelFixture::click(e->Command1);
        });
        PanelFixture::click(f.panel().Command1[1]);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        const ServerRow row = f.row(a);
        QCOMPARE(row.list(2).name, QStringLiteral("Sports news"));
        QCOMPARE(row.list(2).email, QStringLiteral("news@example.org"));
        QCOMPARE(row.list(2).count, QVariant(25));
        QCOMPARE(f.sql("SELECT Details FROM tblMaster WHERE List2 = 'Y'").toString(),
                 QStringLiteral("alt.test"));
        QCOMPARE(PanelFixture::entries(f.panel().lstSelected), QStringList{"Sports news  (25)"});
        QCOMPARE(f.w->Tag, QStringLiteral("editlist"));
        QVERIFY(f.prompter.calls.isEmpty());
    }

    // A list never counted shows " Selected Groups" alone; "&Edit..." opens the selection for
    // this list; the close box is Cancel and writes nothing.
    void editModeOpensTheSelection()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        f.addList(a, 1, QStringLiteral("One"), QStringLiteral("one@x.org"), 1);
        f.addList(a, 4, QStringLiteral("Four"), QStringLiteral("four@x.org"));
        QVERIFY(f.startOnPanel());
        QVERIFY(PanelFixture::clickEntry(f.panel().lstSelected, 4));
        int openedSlot = 0;
        int openedServer = 0;
        QString openedPath;
        ModalScript script;
        script
            .then([](QWidget* w) {
                auto* e = qobject_cast<frmNewName*>(w);
                QVERIFY(e);
                QCOMPARE(e->lblGroups->text(), QStringLiteral(" Selected Groups"));
                e->Text1->setText(QStringLiteral("Changed, then cancelled"));
                PanelFixture::click(e->cmdEdit);
                e->close(); // the close box
            })
            .then([&](QWidget* w) {
                auto* select = qobject_cast<frmSelect*>(w);
                QVERIFY(select);
                openedSlot = select->slot();
                openedServer = select->serverID();
                openedPath = select->databasePath();
                QVERIFY(qobject_cast<frmNewName*>(select->parentWidget()));
                closeSelection(w);
            });
        PanelFixture::click(f.panel().Command1[1]);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QCOMPARE(openedSlot, 4);
        QCOMPARE(openedServer, a);
        QCOMPARE(openedPath, f.dir.paths().databaseFile());
        QCOMPARE(f.w->Tag, QStringLiteral("cancel"));
        QCOMPARE(f.row(a).list(4).name, QStringLiteral("Four"));
        QCOMPARE(PanelFixture::selectedData(f.panel().lstSelected), 4);
    }

    // Each "&Edit..." opens the selection for the list the editor was opened for, although
    // the selection's Close refreshed the panel and selected its first list; what the second
    // selection selects goes to that list alone.
    void everyEditOpensTheEditorsOwnList()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        f.addList(a, 1, QStringLiteral("One"), QStringLiteral("one@x.org"), 0);
        f.addList(a, 4, QStringLiteral("Four"), QStringLiteral("four@x.org"), 0);
        QVERIFY(f.startOnPanel());
        QVERIFY(PanelFixture::clickEntry(f.panel().lstSelected, 4));
        QList<int> openedSlots;
        QStringList titles;
        auto noteAndClose = [&](bool selectAll) {
            return [&, selectAll](QWidget* w) {
                auto* select = qobject_cast<frmSelect*>(w);
                QVERIFY(select);
                openedSlots << select->slot();
                titles << select->windowTitle();
                if (selectAll) {
                    QLineEdit* keyword = select->cmbSelect[0]->lineEdit();
                    keyword->setFocus();
                    QTest::keyClick(keyword, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(keyword, QStringLiteral("<All>"));
                    PanelFixture::click(select->cmdAction[4]); // Select
                }
                closeSelection(w);
            };
        };
        ModalScript script;
        script
            .then([](QWidget* w) {
                auto* e = qobject_cast<frmNewName*>(w);
                QVERIFY(e);
                PanelFixture::click(e->cmdEdit);
                PanelFixture::click(e->cmdEdit);
                PanelFixture::click(e->Command2);
            })
            .then(noteAndClose(false))
            .then(noteAndClose(true));
        PanelFixture::click(f.panel().Command1[1]);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QCOMPARE(openedSlots, QList<int>({4, 4}));
        QCOMPARE(titles, QStringList(2, QStringLiteral("Select Groups for Four  on Alpha")));
        QCOMPARE(f.sql("SELECT count(*) FROM tblMaster WHERE List4 = 'Y'").toInt(), 2);
        QCOMPARE(f.sql("SELECT count(*) FROM tblMaster WHERE List1 = 'Y'").toInt(), 0);
        QCOMPARE(f.row(a).list(4).count, QVariant(2));
        QCOMPARE(f.row(a).list(1).count, QVariant(0));
        QVERIFY(f.prompter.calls.isEmpty());
    }

    // Assistive technology reads each box by its label.
    void boxesAreNamedByTheirLabels()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        QVERIFY(f.startOnPanel());
        QString nameBox, emailBox;
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* e = qobject_cast<frmNewName*>(w);
            QVERIFY(e);
            nameBox = PanelFixture::accessibleName(e->Text1);
            emailBox = PanelFixture::accessibleName(e->txtEmail);
            PanelFixture::click(e->Command2);
        });
        PanelFixture::click(f.panel().cmdNewList);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QCOMPARE(nameBox, QStringLiteral("Enter a new name for your list:"));
        QCOMPARE(emailBox, QStringLiteral("Email Address used in message header"));
    }

    void typedQuotesAreDiscarded()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(a, someGroups());
        QVERIFY(f.startOnPanel());
        ModalScript script;
        script
            .then([](QWidget* w) {
                auto* e = qobject_cast<frmNewName*>(w);
                QVERIFY(e);
                QTest::keyClicks(e->Text1, QStringLiteral("Bob's \"list\""));
                QTest::keyClicks(e->txtEmail, QStringLiteral("bob'@x.org"));
                QCOMPARE(e->Text1->text(), QStringLiteral("Bobs list"));
                QCOMPARE(e->txtEmail->text(), QStringLiteral("bob@x.org"));
                PanelFixture::click(e->Command1);
            })
            .then(closeSelection);
        PanelFixture::click(f.panel().cmdNewList);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QCOMPARE(f.row(a).list(1).name, QStringLiteral("Bobs list"));
    }
};

QTEST_MAIN(TestListEditor)
#include "tst_listeditor.moc"
