// Posting runs against a server that misbehaves, one row a misbehaviour, on the real clock. Each
// row states what the user sees at the end (the warning lines of the log, the messages, the
// summary's counts), and then runs the same misbehaviour again with Cancel pressed while it goes
// on: the run must be over within one second of the press.
#include "engine/PostingRun.h"

#include "FakeNntpServer.h"
#include "PostingFixture.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
const QString kPostDB = QStringLiteral("rwPostDB");
const QString kNotAllowed = QStringLiteral("Server does not allow postings.");
const QString kClosedEarly =
    QStringLiteral("WARNING [NO REPLY]: the connection closed before the server answered");
const QString kStopped = QStringLiteral(
    "WARNING [CONNECTION CLOSED]: the server closed the connection; posting stopped");
const QString kTooLong = QStringLiteral("WARNING [REPLY TOO LONG]: a reply line longer than 65536 "
                                        "bytes was judged by its start; the rest was dropped");
const QByteArray kOddBytes("441 bad \0 \xff caf\xc3\xa9", 17);
constexpr qint64 kLongLine = 100 * 1024 * 1024;

QString completion(int groups)
{
    return completionMessage(groups);
}

// The same bytes one arrival each.
QList<QByteArray> bytewise(const QByteArray& text)
{
    QList<QByteArray> out;
    for (char c : text)
        out << QByteArray(1, c);
    return out;
}

int postCommands(const FakeNntpServer& server)
{
    return int(server.commands.count("POST "));
}

// Sets the server (and, where a row needs it, the run) up for a misbehaviour. `begins` is called
// when the misbehaviour starts.
void script(const QString& how, FakeNntpServer& server, PostingSettings& settings,
            const QString& attachmentDir, const std::function<void()>& begins)
{
    const auto onConnect = [begins](FakeNntpServer&) {
        begins();
        return false; // greeted as set below
    };
    if (how == "no greeting") {
        server.greeting.clear();
        server.onGreeting = onConnect;
    } else if (how == "201 greeting") {
        server.greeting = "201 no posting\r\n";
        server.onGreeting = onConnect;
    } else if (how == "400 on connect") {
        server.greeting = "400 service unavailable\r\n";
        server.onGreeting = onConnect;
    } else if (how == "502 on connect") {
        server.greeting = "502 access denied\r\n";
        server.onGreeting = onConnect;
    } else if (how == "1-byte arrivals") {
        server.onGreeting = [begins](FakeNntpServer& srv) {
            begins();
            srv.sendInPieces(bytewise("200 fake news server ready\r\n"), 1);
            return true;
        };
        server.onCommand = [](FakeNntpServer& srv, const QByteArray& line) {
            if (line == "MODE READER ")
                srv.sendInPieces(bytewise("200 reader\r\n"), 1);
            else if (line == "POST ")
                srv.sendInPieces(bytewise("340 send article\r\n"), 1);
            else
                return false;
            if (line == "POST ")
                srv.beginArticle();
            return true;
        };
        server.onArticle = [](FakeNntpServer& srv, const QByteArray&) {
            srv.sendInPieces(bytewise("240 article posted\r\n"), 1);
            return true;
        };
    } else if (how == "several replies in one arrival") {
        // Two failing replies to the second article come in one arrival.
        server.onArticle = [begins](FakeNntpServer& srv, const QByteArray&) {
            if (srv.articles.size() != 2)
                return false;
            begins();
            srv.send("411 no such group\r\n441 posting failed\r\n");
            return true;
        };
    } else if (how == "100 MB line with its end" || how == "100 MB line without an end") {
        const bool ended = how == "100 MB line with its end";
        server.closeAfterLong = !ended;
        server.onArticle = [begins, ended](FakeNntpServer& srv, const QByteArray&) {
            if (srv.articles.size() != 1)
                return false;
            begins();
            srv.sendLong("240 ", kLongLine, 'x', ended ? "\r\n" : "");
            return true;
        };
    } else if (how == "NUL and bytes over 127") {
        server.onArticle = [begins](FakeNntpServer& srv, const QByteArray&) {
            begins();
            srv.send(srv.articles.size() == 1 ? QByteArray("240 ok \0 \xff\xfe caf\xc3\xa9\r\n", 19)
                                              : kOddBytes + "\r\n");
            return true;
        };
    } else if (how == "closed before an article") {
        server.onCommand = [begins](FakeNntpServer& srv, const QByteArray& line) {
            if (line != "POST " || postCommands(srv) != 2)
                return false;
            begins();
            srv.closeClient();
            return true;
        };
    } else if (how == "closed during an article") {
        // The second post's text is read as commands: the connection closes at its first line.
        server.onCommand = [begins](FakeNntpServer& srv, const QByteArray& line) {
            if (line == "POST " && postCommands(srv) == 2) {
                srv.send("340 send article\r\n");
                return true;
            }
            if (postCommands(srv) != 2 || !line.startsWith("From: "))
                return false;
            begins();
            srv.closeClient();
            return true;
        };
    } else if (how == "closed after an article") {
        server.onArticle = [begins](FakeNntpServer& srv, const QByteArray&) {
            if (srv.articles.size() != 2)
                return false;
            begins();
            srv.closeClient();
            return true;
        };
    } else if (how == "a server that stops reading") {
        // Each post carries a large attachment; the server stops reading the first one.
        settings.attachFromDirectory = true;
        settings.attachmentDirectory = attachmentDir;
        settings.attachmentsPerPostChoice = 1;
        server.onCommand = [begins](FakeNntpServer& srv, const QByteArray& line) {
            if (line != "POST " || srv.connections != 1 || srv.articles.size() != 1)
                return false;
            srv.send("340 send article\r\n");
            srv.stopReading();
            begins();
            return true;
        };
    }
}
} // namespace

class TestPostingFaults : public QObject {
    Q_OBJECT
    QTemporaryDir attachments_;

private slots:
    void initTestCase()
    {
        QVERIFY(writeFile(attachments_.filePath("big.bin"), randomBytes(12 * 1024 * 1024, 3)));
    }
    void cleanup() { closeConnection(kPostDB); }

    void misbehaviour_data()
    {
        QTest::addColumn<QStringList>("warnings"); // the log's WARNING lines, in order
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QList<int>>("summary"); // attempts, successes, failures; none: empty
        // The misbehaviour lasts: Cancel, pressed 10 ms after it began, finds the run going on.
        QTest::addColumn<bool>("lasts");
        using C = QList<int>;
        const QStringList none;
        QTest::newRow("no greeting") << none << QStringList{kNotAllowed} << C{} << true;
        QTest::newRow("201 greeting")
            << QStringList{"WARNING [CONNECTED, BUT NO POSTING ALLOWED]"} << none << C{} << false;
        QTest::newRow("400 on connect")
            << QStringList{"WARNING [SERVICE DISCONTINUES]: 400 service unavailable"}
            << QStringList{kNotAllowed} << C{} << true;
        QTest::newRow("502 on connect")
            << QStringList{"WARNING [ACCESS RESTRICTION - ACCESS DENIED]: 502 access denied"}
            << QStringList{"502 access denied\r\n"} << C{} << false;
        QTest::newRow("1-byte arrivals") << none << QStringList{completion(2)} << C{2, 2, 0} << true;
        // The post fails once, however many failing replies it brings.
        QTest::newRow("several replies in one arrival")
            << QStringList{"WARNING [NO SUCH NEWS GROUP]: 411 no such group",
                           "WARNING: [POSTING FAILED]441 posting failed"}
            << QStringList{completion(2)} << C{2, 1, 1} << false;
        QTest::newRow("100 MB line with its end")
            << QStringList{kTooLong} << QStringList{completion(2)} << C{2, 2, 0} << true;
        QTest::newRow("100 MB line without an end")
            << QStringList{kTooLong, kClosedEarly, kStopped} << none << C{2, 1, 1} << true;
        QTest::newRow("NUL and bytes over 127")
            << QStringList{"WARNING: [POSTING FAILED]" + QString::fromUtf8(kOddBytes)}
            << QStringList{completion(2)} << C{2, 1, 1} << false;
        QTest::newRow("closed before an article")
            << QStringList{kClosedEarly, kStopped} << none << C{2, 1, 1} << false;
        QTest::newRow("closed during an article")
            << QStringList{kClosedEarly, kStopped} << none << C{2, 1, 1} << false;
        QTest::newRow("closed after an article")
            << QStringList{kClosedEarly, kStopped} << none << C{2, 1, 1} << false;
        QTest::newRow("a server that stops reading")
            << QStringList{"WARNING [NOT READING]: the server took no byte of the article for 2 "
                           "seconds",
                           "WARNING [CONNECTING AGAIN]: a reply did not come; the connection is "
                           "made afresh for the next post"}
            << QStringList{completion(2)} << C{2, 1, 1} << true;
    }
    void misbehaviour()
    {
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, messages);
        QFETCH(QList<int>, summary);
        QFETCH(bool, lasts);
        const QString how = QString::fromLatin1(QTest::currentDataTag());
        {
            PostingFixture f(0);
            QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
            f.settings.timeout = 2;
            FakeNntpServer server;
            script(how, server, f.settings, attachments_.path(), [] {});
            f.settings.connection.port = server.port();
            server.watchClient(&f.conv.ws());
            // A run that would wait for good is stopped, so that the row fails instead.
            QTimer guard;
            guard.setSingleShot(true);
            connect(&guard, &QTimer::timeout, [&f] { f.conv.s.aborted = true; });
            guard.start(60000);
            doPosts(f.conv, f.settings, f.dir.paths());
            QVERIFY(guard.isActive());

            QCOMPARE(f.display.log.filter(QRegularExpression("^WARNING")), warnings);
            QCOMPARE(f.prompter.texts("info"), messages);
            if (summary.isEmpty()) {
                QVERIFY(!f.display.log.contains("POSTING COMPLETE"));
                QCOMPARE(f.display.windowClosed, 1);
            } else {
                const QStringList& log = f.display.log;
                QCOMPARE(log.mid(log.size() - 5, 3),
                         (QStringList{"   Total Posting Attempts  :     "
                                          + QString::number(summary[0]),
                                      "   Total Posting Successes : " + QString::number(summary[1]),
                                      "   Total Posting Failures  :     "
                                          + QString::number(summary[2])}));
            }
            QVERIFY(!f.conv.s.postNews);
            closeConnection(kPostDB);
        }

        // Again, with Cancel pressed a moment after the misbehaviour began.
        PostingFixture f(0);
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        f.settings.timeout = 2;
        FakeNntpServer server;
        QElapsedTimer clock;
        qint64 cancelledAt = -1;
        QTimer cancel;
        cancel.setSingleShot(true);
        connect(&cancel, &QTimer::timeout, [&] {
            // What the Cancel button does: stop and close the connection.
            cancelledAt = clock.elapsed();
            f.conv.s.aborted = true;
            f.conv.ws().close();
        });
        script(how, server, f.settings, attachments_.path(), [&cancel, &cancelledAt] {
            if (!cancel.isActive() && cancelledAt < 0)
                cancel.start(10);
        });
        f.settings.connection.port = server.port();
        server.watchClient(&f.conv.ws());
        clock.start();
        doPosts(f.conv, f.settings, f.dir.paths());
        const qint64 endedAt = clock.elapsed();
        cancel.stop();
        QVERIFY(!lasts || cancelledAt >= 0);
        if (cancelledAt >= 0)
            QVERIFY2(endedAt - cancelledAt < 1000, qPrintable(QString::number(endedAt - cancelledAt)));
        QVERIFY(!f.conv.s.postNews);
    }
};

QTEST_GUILESS_MAIN(TestPostingFaults)
#include "tst_postingfaults.moc"
