// The group download and import as the user sees them in the real progress window: a whole
// download with the real steady clock, Cancel while the list is requested, while it arrives and
// during the import, and the progress bar that grows during the import.
#include "catalogue/LogView.h"

#include "CatalogueFixture.h"
#include "DownloadScript.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTest>
#include <QTimer>

namespace {
// Notes every width a widget is given.
class WidthRecorder : public QObject {
public:
    QList<int> widths;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            widths << static_cast<QResizeEvent*>(event)->size().width();
        return false;
    }
};

// Starts a download from `fake` for server 7 in the shown window, the wizard hidden, and
// returns once downloadGroups has returned.
void startDownload(CatalogueFixture& f, FakeNntpServer& fake)
{
    ServerConnection connection;
    connection.port = fake.port();
    fake.watchClient(&f.work.conversation().ws());
    f.wizard.hide();
    f.ws.show();
    f.work.downloadGroups(QStringLiteral("127.0.0.1"), connection, {}, {}, 7, 30);
}

// Starts a download whose list the test feeds itself, once rw.txt has its status line.
bool startFedDownload(CatalogueFixture& f, FakeNntpServer& fake)
{
    answerListWithStatusOnly(fake);
    startDownload(f, fake);
    return QTest::qWaitFor([&] { return f.listFile().startsWith("\"215 "); }, 5000);
}
} // namespace

class TestGroupDownloadWindow : public QObject {
    Q_OBJECT

private slots:
    // The whole list from the server in one go, as the user sees it: the log, the file, the
    // rows, the window closed before the message, the wizard back.
    void downloadFromServer()
    {
        CatalogueFixture f;
        FakeNntpServer fake;
        fake.groups = {"alt.one", "alt.two", "comp.three"};
        bool windowShownAtMessage = true;
        f.prompter.onCall = [&](const PromptCall&) { windowShownAtMessage = f.ws.isVisible(); };
        startDownload(f, fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 20000);

        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(f.messages(kDoneTitle), QStringList{doneText(3)});
        QVERIFY(!windowShownAtMessage); // the window closes first
        QCOMPARE(f.storedGroups(7), (QStringList{"alt.one", "alt.two", "comp.three"}));
        const QStringList log = f.logLines();
        QCOMPARE(log, wholeDownloadLog());
        // The log selects its newest line within a frame.
        QTRY_COMPARE_WITH_TIMEOUT(f.ws.List1->currentRow(), log.size() - 1,
                                  10 * LogView::kFollowMs);
        for (const QByteArray& c : fake.commands)
            QVERIFY(!c.toUpper().startsWith("AUTHINFO"));
        QVERIFY(fake.commands.contains("MODE READER"));
        QVERIFY(fake.commands.contains("list "));
        QVERIFY(!f.ws.isVisible());
        QVERIFY(f.wizard.isVisible());
        QVERIFY(f.work.session().download.listComplete);
        // The import is over: the next work in the window animates the network pictures.
        QVERIFY(!f.work.session().download.importing);
        // Each arrival is one record; the file ends with the terminating line and a quote.
        const QByteArray file = f.listFile();
        QVERIFY(file.startsWith("\"215 "));
        QVERIFY(file.endsWith("\r\n.\r\n\"\r\n"));
    }

    // Cancel in the middle of the import keeps every row stored before it, and the message
    // reports them.
    void cancelDuringImport()
    {
        CatalogueFixture f;
        FakeNntpServer fake;
        QVERIFY(startFedDownload(f, fake));
        QStringList titles;
        connect(&f.ws, &QWidget::windowTitleChanged, &f.ws, [&](const QString& title) {
            titles << title;
            if (title == QStringLiteral("Importing Groups (303)"))
                f.ws.Command6->click();
        });
        feedList(f.work.conversation(), {listReply(groupNames(1000)).mid(32)});

        QVERIFY(titles.contains("Importing Groups (101)"));
        QVERIFY(!titles.contains("Importing Groups (404)"));
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.messages(kDoneTitle), QStringList{doneText(303)});
        QCOMPARE(f.storedGroups(7).size(), 303);
        QVERIFY(f.wizard.isVisible());
        QVERIFY(!f.ws.isVisible());
    }

    // 1000 groups: the bar replaces the status caption and is recalculated every 100 lines, to
    // the share of every file line in the total; the import pictures are the animated ones.
    void progressBar()
    {
        CatalogueFixture f;
        FakeNntpServer fake;
        QVERIFY(startFedDownload(f, fake));
        bool importingShown = false;
        bool barInPlaceOfStatus = false;
        connect(&f.ws, &QWidget::windowTitleChanged, &f.ws, [&](const QString& title) {
            if (title == QStringLiteral("Importing Groups into DB..."))
                importingShown = f.work.session().download.importing;
            if (title == QStringLiteral("Importing Groups (101)"))
                barInPlaceOfStatus = f.ws.lblStatusBar->isVisible()
                                     && f.ws.statBorder->isVisible() && !f.ws.Label1->isVisible();
        });
        WidthRecorder bar;
        f.ws.lblStatusBar->installEventFilter(&bar);
        const int full = f.ws.statBorder->width();

        // The file: the status line and a lone quote, then 1000 groups, "." and a lone quote.
        feedList(f.work.conversation(), {listReply(groupNames(1000)).mid(32)});

        QVERIFY(importingShown);
        QVERIFY(barInPlaceOfStatus);
        QCOMPARE(f.storedGroups(7).size(), 1000);
        QList<int> widths = bar.widths;
        while (!widths.isEmpty() && widths.first() == 1)
            widths.removeFirst();
        QCOMPARE(widths.size(), 10); // lines handled 100, 200, ... 1000
        for (int i = 0; i < widths.size(); ++i)
            QVERIFY2(qAbs(widths[i] - (i + 1) * 100.0 / 1004 * full) <= 1,
                     qPrintable(QString::number(widths[i])));
    }

    // Cancel while the list arrives: no message, nothing imported, later data left unread;
    // also when the press is served in the pump just after the list's last arrival was written.
    void cancelWhileReceiving_data()
    {
        QTest::addColumn<bool>("afterLastArrival");
        QTest::addColumn<bool>("restWritten"); // the list's last arrival reaches rw.txt
        QTest::newRow("before the list ends") << false << false;
        QTest::newRow("after the last arrival") << true << true;
    }
    void cancelWhileReceiving()
    {
        QFETCH(bool, afterLastArrival);
        QFETCH(bool, restWritten);
        CatalogueFixture f;
        FakeNntpServer fake;
        QVERIFY(startFedDownload(f, fake));
        const QByteArray first = "alt.a 1 1 y\r\n";
        const QByteArray rest = "alt.b 1 1 y\r\n.\r\n";
        QByteArray expected = f.listFile() + '"' + first + "\"\r\n";
        feedList(f.work.conversation(), {first});
        if (afterLastArrival) {
            QTimer::singleShot(0, f.ws.Command6, &QPushButton::click);
            feedList(f.work.conversation(), {rest});
        } else {
            f.ws.Command6->click();
            fake.send(rest);
            QTest::qWait(200);
        }
        if (restWritten)
            expected += '"' + rest + "\"\r\n";
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands.contains("QUIT"), 5000);
        QVERIFY(f.prompter.calls.isEmpty());
        // The reply to QUIT may follow as one more record; data sent after the press does not.
        QVERIFY(f.listFile().startsWith(expected));
        QCOMPARE(f.listFile().contains("alt.b"), restWritten);
        QCOMPARE(f.storedGroups(7), QStringList{});
        QVERIFY(!f.work.session().download.listComplete);
        QVERIFY(!f.ws.isVisible());
        QVERIFY(f.wizard.isVisible());
    }

    // Cancel while the list is being requested: no message, the wizard back.
    void cancelDuringDownload()
    {
        CatalogueFixture f;
        FakeNntpServer fake;
        answerList(fake, ModeReader::Unanswered, [&f](FakeNntpServer&) {
            QTimer::singleShot(0, f.ws.Command6, &QPushButton::click);
        });
        startDownload(f, fake);
        QVERIFY(fake.commands.contains("list "));
        QVERIFY(f.prompter.calls.isEmpty());
        QVERIFY(!f.ws.isVisible());
        QVERIFY(f.wizard.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands.contains("QUIT"), 5000);
    }
};

QTEST_MAIN(TestGroupDownloadWindow)
#include "tst_groupdownload_window.moc"
