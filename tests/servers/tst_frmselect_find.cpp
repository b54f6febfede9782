// Finding a group in the selection window: the input box, Find from the top, Find Again after
// the current row, their two messages, and the find text kept for the rest of the program's run
// (so the order of these cases matters: the first runs before any find).
#include "SelectFixture.h"

#include <QAction>

namespace {

const QStringList kGroups = {
    QStringLiteral("rec.music"),   QStringLiteral("alt.binaries.test"),
    QStringLiteral("misc.test"),   QStringLiteral("comp.bin.misc"),
    QStringLiteral("comp.lang.c"), QStringLiteral("sci.math"),
    QStringLiteral("zz.Test.end"),
};

enum { kFind = 1 };

} // namespace

class TestFrmSelectFind : public QObject {
    Q_OBJECT
private slots:
    // "&Find Again" (F3) before any find asks with the input box, and then finds from the
    // current row on.
    void findAgainBeforeAnyFindAsks()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.prompter.inputs << QStringLiteral("MISC");
        f.key(Qt::Key_F3);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("input"));
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Ravenwire Find"));
        QCOMPARE(f.prompter.calls[0].text, QStringLiteral("Find:"));
        // Rows: alt.binaries.test, comp.bin.misc, comp.lang.c, misc.test, ...; from row 1 on.
        QCOMPARE(f.names().at(f.currentRow()), QStringLiteral("comp.bin.misc"));
    }

    // Find from the top and Find Again after the current row, matched literally without regard
    // to case; after the last match, the second message.
    void findAndFindAgain()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        f.setStoredFlag(QStringLiteral("misc.test"), QStringLiteral("Y"));
        QVERIFY(f.open());
        f.focusGrid();
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Down);
        f.prompter.inputs << QStringLiteral("TEST");
        f.press(kFind);
        // From the top, not from the current row: misc.test is flagged, so it is first.
        QCOMPARE(f.names().at(f.currentRow()), QStringLiteral("misc.test"));
        QVERIFY(f.w->dbGrid1->hasFocus());
        f.key(Qt::Key_F3);
        QCOMPARE(f.names().at(f.currentRow()), QStringLiteral("alt.binaries.test"));
        f.w->mnuFindAgain->trigger();
        QCOMPARE(f.names().at(f.currentRow()), QStringLiteral("zz.Test.end"));
        QCOMPARE(f.prompter.calls.size(), 1);
        f.key(Qt::Key_F3);
        QCOMPARE(f.prompter.calls.size(), 2);
        QCOMPARE(f.prompter.calls[1].kind, QStringLiteral("info"));
        QCOMPARE(f.prompter.calls[1].title, QStringLiteral("Ravenwire Find"));
        QCOMPARE(f.prompter.calls[1].text, QStringLiteral("No more mathes for TEST"));
        QCOMPARE(f.names().at(f.currentRow()), QStringLiteral("zz.Test.end"));
        // No row was toggled by the moves.
        QCOMPARE(f.flags().count(QStringLiteral("Y")), 1);
    }

    // A find for a text no group name holds; "_" and "%" are plain characters.
    void noMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << "zzz.none";
        QTest::newRow("underscore") << "_";
        QTest::newRow("percent") << "%";
    }
    void noMatch()
    {
        QFETCH(QString, text);
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.prompter.inputs << text;
        f.key(Qt::Key_F3, Qt::ControlModifier);
        QCOMPARE(f.prompter.calls.size(), 2);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("input"));
        QCOMPARE(f.prompter.calls[1].kind, QStringLiteral("info"));
        QCOMPARE(f.prompter.calls[1].title, QStringLiteral("Ravenwire Find"));
        QCOMPARE(f.prompter.calls[1].text, QStringLiteral("No match found for for ") + text);
        QCOMPARE(f.currentRow(), 0);
    }

    // Cancelling the input box does nothing; the text found before stays for Find Again.
    void cancelInput()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.prompter.inputs << QStringLiteral("sci");
        f.press(kFind);
        QCOMPARE(f.names().at(f.currentRow()), QStringLiteral("sci.math"));
        f.press(kFind); // cancelled: no answer queued
        QCOMPARE(f.prompter.calls.size(), 2);
        QCOMPARE(f.prompter.calls[1].kind, QStringLiteral("input"));
        QCOMPARE(f.names().at(f.currentRow()), QStringLiteral("sci.math"));
        // Find Again goes on with the kept text, without asking.
        f.w->mnuFindAgain->trigger();
        QCOMPARE(f.prompter.calls.size(), 3);
        QCOMPARE(f.prompter.calls[2].text, QStringLiteral("No more mathes for sci"));
    }

    // The kept text is offered as the default answer, also in a window opened later.
    void keptTextOffered()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        QString offered;
        struct Offering : ScriptedPrompter {
            QString* offered;
            QString input(const QString& title, const QString& prompt, const QString& text,
                          bool* ok) override
            {
                *offered = text;
                return ScriptedPrompter::input(title, prompt, text, ok);
            }
        } prompter;
        prompter.offered = &offered;
        frmSelect later(*f.panel, f.wizard, prompter, f.pump);
        later.main(f.databasePath(), 1, qint16(f.serverID));
        later.doFind(false);
        QCOMPARE(offered, QStringLiteral("sci"));
    }

    // A click on the current row leaves the mouse marker set; the find that follows moves the
    // row without toggling the group it lands on.
    void clickOnCurrentRowThenFindTogglesNothing()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.clickRow(0);
        QCOMPARE(f.currentRow(), 0);
        QCOMPARE(f.w->Tag, QStringLiteral("down"));
        f.prompter.inputs << QStringLiteral("sci.math");
        f.w->mnuFind->trigger();
        QCOMPARE(f.names().at(f.currentRow()), QStringLiteral("sci.math"));
        QCOMPARE(f.storedFlag(QStringLiteral("sci.math")), QString());
        QCOMPARE(f.flags().count(QString()), kGroups.size());
    }
};

QTEST_MAIN(TestFrmSelectFind)
#include "tst_frmselect_find.moc"
