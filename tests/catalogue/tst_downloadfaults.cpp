// The group download against servers that misbehave, in the real progress window on the real
// steady clock: one row per misbehaviour, stating what the user sees (the message, the log,
// the groups stored, whether rw.txt stays), and the same misbehaviour again with Cancel pressed
// in the middle of it, which must close the window within a second.
#include "CatalogueFixture.h"
#include "DownloadScript.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
constexpr qint16 kTimeout = 3;
const QString kUnableToRetrieve =
    QStringLiteral("Ravenwire was unable to retrieve the groups from the specified news server.");
const QString kCutOff = QStringLiteral("The news server closed the connection before the whole "
                                       "list of groups had arrived.  No groups were imported.");
const QByteArray kHundredMegabytes(100 * 1024 * 1024, 'x');

QList<QByteArray> bytesOf(const QByteArray& bytes)
{
    QList<QByteArray> out;
    for (char c : bytes)
        out << QByteArray(1, c);
    return out;
}

// Makes the fake server misbehave as the row says.
void arrange(FakeNntpServer& fake, const QString& fault)
{
    const QByteArray list = listReply({"alt.one", "alt.two"});
    fake.groups = {"alt.one", "alt.two"};
    auto onList = [&fake](std::function<void(FakeNntpServer&)> answer) {
        answerList(fake, ModeReader::Answered, std::move(answer));
    };
    if (fault == "no greeting")
        fake.greeting.clear();
    else if (fault == "201 greeting")
        fake.greeting = "201 fake news server ready (no posting)\r\n";
    else if (fault == "400 on connect")
        fake.onGreeting = [](FakeNntpServer& s) {
            s.send("400 service discontinued\r\n");
            s.closeClient();
            return true;
        };
    else if (fault == "502 on connect")
        fake.greeting = "502 you have no permission to talk\r\n";
    else if (fault == "1-byte arrivals") {
        fake.greetingPieces = bytesOf(fake.greeting);
        onList([list](FakeNntpServer& s) { s.sendInPieces(bytesOf(list), 0); });
    } else if (fault == "several replies in one arrival")
        answerList(fake, ModeReader::Unanswered, [list](FakeNntpServer& s) {
            s.send("200 reader mode\r\n100 help text follows\r\n" + list);
        });
    else if (fault == "100 MB line with its line end")
        onList([](FakeNntpServer& s) {
            s.send("215 list follows\r\nalt.one 1 1 y\r\nalt.x");
            s.send(kHundredMegabytes);
            s.send(" 1 1 y\r\nalt.two 1 1 y\r\n.\r\n");
        });
    else if (fault == "100 MB line without a line end")
        onList([](FakeNntpServer& s) {
            s.send("215 list follows\r\nalt.one 1 1 y\r\nalt.x");
            s.send(kHundredMegabytes);
        });
    else if (fault == "NUL and bytes over 127")
        onList([](FakeNntpServer& s) {
            s.send("215 list\r\nalt." + QByteArray(1, '\0')
                   + "nul 1 1 y\r\nalt.caf\xe9\xff 1 1 y\r\n.\r\n");
        });
    else if (fault == "closed before the list")
        answerList(fake, ModeReader::Unanswered, [](FakeNntpServer& s) { s.closeClient(); });
    else if (fault == "closed during the list")
        onList([list](FakeNntpServer& s) {
            s.send(list.left(45));
            QTimer::singleShot(100, &s, [&s] { s.closeClient(); });
        });
    else if (fault == "closed after the list")
        onList([list](FakeNntpServer& s) {
            s.send(list);
            s.closeClient();
        });
    else if (fault == "list stops half-way")
        onList([list](FakeNntpServer& s) { s.send(list.left(45)); });
    else if (fault == "list never ends")
        fake.streamListWithoutEnd();
    else
        QFAIL("no such fault");
}

// When the second run of a row presses Cancel: 300 ms after the download starts, or as the
// fake server gets LIST.
enum class CancelAt { Start, List };

// Cancel pressed in `delayMs` from now, if the window is still open; notes when the press was
// served and when the window had closed, counted from the moment planned for the press.
struct CancelPress {
    void plan(CatalogueFixture& f, int delayMs)
    {
        clock.start();
        planned = delayMs;
        QTimer::singleShot(delayMs, &f.ws, [this, &f] {
            served = clock.elapsed() - planned;
            messagesBefore = f.prompter.calls.size();
            if (f.ws.isVisible())
                f.ws.Command6->click();
            closed = f.ws.isVisible() ? -1 : clock.elapsed() - planned;
        });
    }
    // The press was served and the window closed within a second of the planned moment.
    bool answered() const { return served >= 0 && served < 1000 && closed >= 0 && closed < 1000; }
    QString figures() const
    {
        return QStringLiteral("served %1 ms, closed %2 ms").arg(served).arg(closed);
    }

    QElapsedTimer clock;
    qint64 planned = 0;
    qint64 served = -1;
    qint64 closed = -1;
    qsizetype messagesBefore = 0; // the messages shown before the press
};
} // namespace

class TestDownloadFaults : public QObject {
    Q_OBJECT

private slots:
    void fault_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");    // the one message; empty: none of its own
        QTest::addColumn<QStringList>("groups"); // the rows stored
        QTest::addColumn<QString>("lastLog");    // the log's last line
        QTest::addColumn<bool>("windowOpen");    // the window stays open until Cancel
        QTest::addColumn<bool>("listFileKept");  // rw.txt is there afterwards
        QTest::addColumn<int>("cancelAt");       // CancelAt of the row's second run
        const QString done2 = doneText(2);
        const QStringList two = {"alt.one", "alt.two"};
        const QString requesting = QStringLiteral("Requesting list from 127.0.0.1...");
        const QString importing = QStringLiteral(" Importing groups into RW DB...");
        const int start = int(CancelAt::Start);
        const int list = int(CancelAt::List);
        QTest::newRow("no greeting") << "no greeting" << kUnableToRetrieve << QStringList{}
                                     << requesting << false << false << start;
        QTest::newRow("201 greeting") << "201 greeting" << done2 << two << importing << false
                                      << true << list;
        // A refusing greeting and the close: the list request finds no connection.
        QTest::newRow("400 on connect")
            << "400 on connect" << kUnableToRetrieve << QStringList{} << requesting << false
            << true << start;
        // The server's words are shown as they came, then the failure clean-up.
        QTest::newRow("502 on connect")
            << "502 on connect" << "502 you have no permission to talk\r\n" << QStringList{}
            << requesting << false << false << start;
        QTest::newRow("1-byte arrivals") << "1-byte arrivals" << done2 << two << importing
                                         << false << true << list;
        QTest::newRow("several replies in one arrival")
            << "several replies in one arrival" << done2 << two << importing << false << true
            << list;
        QTest::newRow("100 MB line with its line end")
            << "100 MB line with its line end" << done2 << two
            << "Skipped  1 lines of the list longer than 1024 bytes (not imported)." << false
            << true << list;
        QTest::newRow("100 MB line without a line end")
            << "100 MB line without a line end" << QString() << QStringList{} << requesting
            << true << true << list;
        QTest::newRow("NUL and bytes over 127")
            << "NUL and bytes over 127" << doneText(2)
            << QStringList{QString::fromLatin1(QByteArray("alt.\0nul", 8)),
                           QString::fromLatin1("alt.caf\xe9\xff")}
            << importing << false << true << list;
        QTest::newRow("closed before the list")
            << "closed before the list" << kUnableToRetrieve << QStringList{} << requesting
            << false << true << list;
        QTest::newRow("closed during the list") << "closed during the list" << kCutOff
                                                << QStringList{} << requesting << false << false
                                                << list;
        QTest::newRow("closed after the list") << "closed after the list" << done2 << two
                                               << importing << false << true << list;
        QTest::newRow("list stops half-way") << "list stops half-way" << QString()
                                             << QStringList{} << requesting << true << true
                                             << list;
        QTest::newRow("list never ends") << "list never ends" << QString() << QStringList{}
                                         << requesting << true << true << list;
    }

    // What the user sees when the misbehaviour plays out: a download that ends by itself ends
    // with its message; one that cannot end waits, window open, until the user cancels.
    void fault()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QStringList, groups);
        QFETCH(QString, lastLog);
        QFETCH(bool, windowOpen);
        QFETCH(bool, listFileKept);
        CatalogueFixture f;
        FakeNntpServer fake;
        arrange(fake, fault);
        start(f, fake);
        if (message.isEmpty())
            QTest::qWait(1500);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.calls.isEmpty(), 30000);
        QTest::qWait(100);
        QCOMPARE(f.prompter.texts("info"),
                 message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(f.storedGroups(7), sorted(groups));
        QCOMPARE(f.logLines().last(), lastLog);
        QCOMPARE(f.ws.isVisible(), windowOpen);
        QCOMPARE(f.wizard.isVisible(), !windowOpen);
        QCOMPARE(QFile::exists(f.paths().listFile()), listFileKept);
        if (fault.startsWith("100 MB")) // 1025 bytes of that line, no more
            QVERIFY(QFileInfo(f.paths().listFile()).size() < 2048);
        if (windowOpen) {
            CancelPress cancel;
            cancel.plan(f, 200);
            QTRY_VERIFY_WITH_TIMEOUT(cancel.served >= 0, 5000);
            QVERIFY2(cancel.answered(), qPrintable(cancel.figures()));
            QVERIFY(f.wizard.isVisible());
        }
    }

    // Cancel in the middle of the misbehaviour is answered within a second: the window goes,
    // the wizard is back, and no message follows.
    void faultCancelled_data() { fault_data(); }
    void faultCancelled()
    {
        QFETCH(QString, fault);
        QFETCH(int, cancelAt);
        CatalogueFixture f;
        FakeNntpServer fake;
        arrange(fake, fault);
        CancelPress cancel;
        if (cancelAt == int(CancelAt::List)) {
            auto inner = fake.onCommand;
            fake.onCommand = [&f, &cancel, inner](FakeNntpServer& s, const QByteArray& line) {
                const bool answered = inner && inner(s, line);
                if (line.toUpper().startsWith("LIST"))
                    cancel.plan(f, 50);
                return answered;
            };
        } else
            cancel.plan(f, 300);
        start(f, fake);
        QTRY_VERIFY_WITH_TIMEOUT(cancel.served >= 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.ws.isVisible(), 5000);
        QTest::qWait(200);
        QVERIFY2(cancel.answered(), qPrintable(cancel.figures()));
        QVERIFY(f.wizard.isVisible());
        // After the press only an import already under way may still report its count.
        for (qsizetype i = cancel.messagesBefore; i < f.prompter.calls.size(); ++i)
            QVERIFY2(f.prompter.calls[i].title == kDoneTitle, qPrintable(f.prompter.calls[i].text));
    }

private:
    static void start(CatalogueFixture& f, FakeNntpServer& fake)
    {
        ServerConnection connection;
        connection.port = fake.port();
        fake.watchClient(&f.work.conversation().ws());
        f.wizard.hide();
        f.ws.show();
        f.work.downloadGroups(QStringLiteral("127.0.0.1"), connection, {}, {}, 7, kTimeout);
    }
};

QTEST_MAIN(TestDownloadFaults)
#include "tst_downloadfaults.moc"
