// The post button of the summary step: what it hands to the run in the real progress window
// (against the scriptable fake server, which shows every command it got), the wizard hidden
// while the run lasts and back on its summary step after it, a second run that reads the
// server row and the list's From address anew, and a progress window busy with a download.
#include "../servers/PanelFixture.h"

#include "FakeNntpServer.h"

#include <QComboBox>
#include <QPushButton>

namespace {

const QString kBusy = QStringLiteral("Ravenwire is busy.  Please wait until the work in the "
                                     "progress window has finished, or cancel it there.");

QPushButton* postButton(frmMain& w)
{
    return w.findChild<QPushButton*>(QStringLiteral("cmdAction(1)"));
}

QStringList logLines(const frmWS& ws)
{
    QStringList out;
    for (int i = 0; i < ws.List1->count(); ++i)
        out << ws.List1->item(i)->text();
    return out;
}

// The values of one header of every article, in order.
QList<QByteArray> headerValues(const QList<QByteArray>& articles, const QByteArray& header)
{
    QList<QByteArray> out;
    for (const QByteArray& a : articles)
        for (const QByteArray& line : a.split('\n'))
            if (line.startsWith(header + ": "))
                out << line.mid(header.size() + 2).trimmed();
    return out;
}

QList<QByteArray> fromLines(const QList<QByteArray>& articles)
{
    return headerValues(articles, "From");
}

// The summary step's lines from the server's heading on, up to the list's heading.
QStringList serverLines(const frmMain& w)
{
    QStringList lines;
    for (int i = 0; i < w.lstSummary->count(); ++i)
        lines << w.lstSummary->item(i)->text();
    const qsizetype from = lines.indexOf(QStringLiteral("News Server:"));
    return lines.mid(from, lines.indexOf(QStringLiteral("News Group List:")) - from);
}

} // namespace

class TestWizardRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startWithTemporarySettings(); }

    void postButtonSaysWhatItDoes()
    {
        WizardFixture f;
        QVERIFY(f.start());
        QPushButton* post = postButton(*f.w);
        QVERIFY(post);
        QCOMPARE(post->accessibleName(), QStringLiteral("Start posting"));
        QCOMPARE(post->toolTip(), QStringLiteral("Start posting"));
        QVERIFY(post->text().isEmpty());
        QVERIFY(!post->icon().isNull());
    }

    // The run gets the chosen server, list and time-out; the wizard is hidden meanwhile and
    // back on the summary step after Close, where a second press posts again with the server
    // row and the From address as they are then.
    void postButtonRunsAndComesBack()
    {
        FakeNntpServer fake;
        PanelFixture f;
        QVERIFY(f.startReadyToPost(fake.port()));
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        bool wizardShownDuringRun = false;
        fake.onArticle = [&](FakeNntpServer&, const QByteArray&) {
            wizardShownDuringRun = wizardShownDuringRun || w.isVisible();
            return false;
        };
        f.goToStep(6);
        w.cmbTimeout2->setCurrentIndex(3); // "  3 Min"
        f.goToStep(7);
        QVERIFY(postButton(w)->isEnabled());

        QTest::mouseClick(postButton(w), Qt::LeftButton);
        QVERIFY(!wizardShownDuringRun);
        QVERIFY(!w.isVisible());
        QVERIFY(f.ws.isVisible());
        QCOMPARE(f.ws.windowTitle(), QStringLiteral("Posting Summary"));
        QCOMPARE(logLines(f.ws).value(0), QStringLiteral("Max timeout... 180 seconds."));
        QCOMPARE(fake.articles.size(), 2);
        QCOMPARE(fromLines(fake.articles),
                 QList<QByteArray>({"poster@example.org", "poster@example.org"}));
        // A blank user name: no log-on.
        for (const QByteArray& command : fake.commands)
            QVERIFY2(!command.toUpper().startsWith("AUTHINFO"), command.constData());
        QCOMPARE(f.prompter.texts("info"),
                 QStringList{"Posting complete!  Articles posted to a total of  2 groups.\r\r"
                             "After viewing the summary information, press close button when "
                             "done"});

        QTest::mouseClick(f.ws.Command6, Qt::LeftButton);
        QVERIFY(w.isVisible());
        QVERIFY(!f.ws.isVisible());
        QCOMPARE(w.CurrStep, qint16(7));
        QVERIFY(postButton(w)->isEnabled());

        // Changed meanwhile (as the server and list editors would store them).
        const int id = PanelFixture::selectedData(w.panel->lstServers);
        ServerRow row = f.row(id);
        row.username = QStringLiteral("tester");
        row.password = QStringLiteral("secret");
        PasswordVault vault(f.dir.paths());
        QVERIFY(ServerStatements::saveServer(f.side(), vault, row));
        f.addList(id, 1, QStringLiteral("Sports"), QStringLiteral("second@example.net"));
        fake.articles.clear();
        fake.commands.clear();
        QTest::mouseClick(postButton(w), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(fromLines(fake.articles),
                 QList<QByteArray>({"second@example.net", "second@example.net"}));
        QVERIFY(fake.commands.contains("authinfo user tester"));
        QVERIFY(fake.commands.contains("authinfo pass secret"));
        QTest::mouseClick(f.ws.Command6, Qt::LeftButton);
        QVERIFY(w.isVisible());
        QCOMPARE(w.CurrStep, qint16(7));
    }

    // The summary step names the server's number of connections when it is more than one, as
    // the row holds it when the step is shown; the post button hands the run the number the
    // row holds when it is pressed.
    void connectionsShownAndHandedOver()
    {
        FakeNntpServer fake;
        PanelFixture f;
        QVERIFY(f.startReadyToPost(fake.port()));
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        const int id = PanelFixture::selectedData(w.panel->lstServers);
        const QString setCount = QStringLiteral("UPDATE tblServers SET Connections = ? "
                                                "WHERE ServerID = ?");
        f.sql(setCount, {4, id});
        f.goToStep(7);
        const QString server = QStringLiteral("       Local news");
        QCOMPARE(serverLines(w),
                 QStringList({"News Server:", server, "       Connections: 4", " "}));

        // The settings the post button hands over carry the number (the fake server speaks to
        // one connection at a time, so the run itself goes over one).
        f.sql(setCount, {3, id});
        QTest::mouseClick(w.cmdPrev, Qt::LeftButton);
        QTest::mouseClick(w.cmdNext, Qt::LeftButton);
        QCOMPARE(w.postingSettings().connections, 3);

        f.sql(setCount, {1, id});
        QTest::mouseClick(w.cmdPrev, Qt::LeftButton);
        QTest::mouseClick(w.cmdNext, Qt::LeftButton);
        QCOMPARE(w.CurrStep, qint16(7));
        QCOMPARE(serverLines(w), QStringList({"News Server:", server, " "}));
        QTest::mouseClick(postButton(w), Qt::LeftButton);
        QCOMPARE(w.postingSettings().connections, 1);
        QCOMPARE(fake.articles.size(), 2);
        QTest::mouseClick(f.ws.Command6, Qt::LeftButton);
        QVERIFY(w.isVisible());
    }

    // The run posts the list the user chose by its slot, not by its place in the list box:
    // with lists in slots 3 and 9 (and groups flagged in slots 1 and 2, which hold no list),
    // each entry's own groups and From address go out.
    void postButtonHandsOverTheChosenSlot_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QList<QByteArray>>("newsgroups");
        QTest::addColumn<QByteArray>("from");
        QTest::newRow("slot 3, first entry")
            << 3 << QList<QByteArray>{"rw.slot.three"} << QByteArray("three@example.org");
        QTest::newRow("slot 9, second entry")
            << 9 << QList<QByteArray>{"rw.slot.nine.a", "rw.slot.nine.b"}
            << QByteArray("nine@example.org");
    }
    void postButtonHandsOverTheChosenSlot()
    {
        QFETCH(int, slot);
        QFETCH(QList<QByteArray>, newsgroups);
        QFETCH(QByteArray, from);
        FakeNntpServer fake;
        PanelFixture f;
        QVERIFY(f.startReadyToPost(fake.port()));
        frmMain& w = *f.w;
        const int id = PanelFixture::selectedData(w.panel->lstServers);
        QString error;
        QVERIFY(ServerStatements::deleteList(f.side(), id, 1, error));
        f.addGroups(id, {"rw.slot.three", "rw.slot.nine.a", "rw.slot.nine.b"});
        f.addList(id, 3, QStringLiteral("Three"), QStringLiteral("three@example.org"), 1);
        f.addList(id, 9, QStringLiteral("Nine"), QStringLiteral("nine@example.org"), 2);
        f.sql("UPDATE tblMaster SET List1 = 'Y', List2 = 'Y' WHERE ServerID = ?", {id});
        f.sql("UPDATE tblMaster SET List3 = 'Y' WHERE Details = 'rw.slot.three'");
        f.sql("UPDATE tblMaster SET List9 = 'Y' WHERE Details LIKE 'rw.slot.nine.%'");
        w.panel->LoadServers();
        QCOMPARE(PanelFixture::itemData(w.panel->lstSelected), QList<int>({3, 9}));
        QVERIFY(f.showActive());
        f.goToStep(1);
        QVERIFY(PanelFixture::clickEntry(w.panel->lstSelected, slot));
        f.goToStep(7);
        QCOMPARE(w.CurrStep, qint16(7));

        QTest::mouseClick(postButton(w), Qt::LeftButton);
        QCOMPARE(headerValues(fake.articles, "Newsgroups"), newsgroups);
        QCOMPARE(fromLines(fake.articles), QList<QByteArray>(newsgroups.size(), from));
        QTest::mouseClick(f.ws.Command6, Qt::LeftButton);
        QVERIFY(w.isVisible());
    }

    // A stored address outside the host rule (a tab in it, from a file written before the rule)
    // ends the run before it connects, with a message naming the address.
    void storedAddressOutsideTheRuleEndsTheRun()
    {
        FakeNntpServer fake;
        PanelFixture f;
        QVERIFY(f.startReadyToPost(fake.port()));
        QVERIFY(f.showActive());
        f.sql(QStringLiteral("UPDATE tblServers SET Address = '127.0.0.1' || char(9) || 'x'"));
        f.goToStep(7);
        QTest::mouseClick(postButton(*f.w), Qt::LeftButton);
        QCOMPARE(f.prompter.texts("error"),
                 QStringList{"The News Server \"127.0.0.1\tx\" is not a host name or address, "
                             "so Ravenwire did not connect.  Please correct it in the server's "
                             "properties."});
        QCOMPARE(fake.connections, 0);
        QVERIFY(fake.articles.isEmpty());
        QVERIFY(logLines(f.ws).contains(QStringLiteral("WARNING [ADDRESS REFUSED]: the News "
                                                       "Server is not a host name or address")));
        QTest::mouseClick(f.ws.Command6, Qt::LeftButton);
        QVERIFY(f.w->isVisible());
    }

    // A download started from step 1 is still running in the progress window: the post button
    // says that Ravenwire is busy and starts nothing.
    void busyProgressWindowRefusesTheRun()
    {
        FakeNntpServer fake;
        fake.holdListOpen();
        PanelFixture f;
        QVERIFY(f.startReadyToPost(fake.port()));
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(1);
        PanelFixture::click(w.panel->cmdEditServer);
        auto* editor = openWindow<frmUpdateServers>(QStringLiteral("frmUpdateServers"));
        QVERIFY(editor);
        PanelFixture::click(editor->cmdRefresh);
        QVERIFY(f.work.hasWorkInProgress());
        QCOMPARE(fake.connections, 1);
        editor->close();
        f.goToStep(7);
        QCOMPARE(w.CurrStep, qint16(7));
        f.prompter.calls.clear();

        QTest::mouseClick(postButton(w), Qt::LeftButton);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("plain"));
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Ravenwire"));
        QCOMPARE(f.prompter.calls[0].text, kBusy);
        QVERIFY(w.isVisible());
        QVERIFY(f.work.hasWorkInProgress());
        QVERIFY(f.work.session().gettingGroups);
        QCOMPARE(fake.connections, 1);
        QVERIFY(fake.articles.isEmpty());
        for (const QByteArray& command : fake.commands)
            QVERIFY2(!command.toUpper().startsWith("POST"), command.constData());

        // Once the download is cancelled the button posts.
        PanelFixture::click(f.ws.Command6);
        QVERIFY(!f.work.hasWorkInProgress());
        fake.onCommand = nullptr;
        QTest::mouseClick(postButton(w), Qt::LeftButton);
        QCOMPARE(fake.articles.size(), 2);
        QTest::mouseClick(f.ws.Command6, Qt::LeftButton);
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TestWizardRun)
#include "tst_wizardrun.moc"
