// Posting runs against the fake server, for what a real server cannot show on demand: refusals,
// replies split or missing, a connection closed mid-run, a network that is down, the question
// after the third attempt, Cancel during a delay; and what goes on the wire for each article.
#include "engine/PostingRun.h"

#include "FakeNntpServer.h"
#include "NetworkDownSocket.h"
#include "PostingFixture.h"
#include "TestFiles.h"

#include "common/modNP.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QtTest>

namespace {
const QString kPostDB = QStringLiteral("rwPostDB");

int postCommands(const FakeNntpServer& server)
{
    return int(server.commands.count("POST "));
}

// Attachment articles from `dir` after each post.
void attachFrom(PostingSettings& settings, const QString& dir, int perPost, bool binary)
{
    settings.attachFromDirectory = true;
    settings.attachmentDirectory = dir;
    settings.attachmentsPerPostChoice = qint16(perPost);
    settings.binaryAttachments = binary;
}

// The summary lines at the end of the log.
QStringList summaryOf(const RecordingDisplay& display)
{
    return display.log.mid(display.log.size() - 8);
}
} // namespace

class TestPostingRun : public QObject {
    Q_OBJECT

    void run(PostingFixture& f, FakeNntpServer& server)
    {
        f.settings.connection.port = server.port();
        server.watchClient(&f.conv.ws());
        doPosts(f.conv, f.settings, f.dir.paths());
    }

private slots:
    void cleanup() { closeConnection(kPostDB); }

    void wholeRun()
    {
        PostingFixture f;
        QVERIFY(f.makeDatabase({"alt.one", " alt.two "}));
        // Another server's groups and another list's groups are not posted to.
        QVERIFY(f.makeDatabase({"other.server"}, 2, 1));
        QVERIFY(f.makeDatabase({"other.list"}, 1, 2));
        QVERIFY(f.makeDatabase({"alt.three"}));
        f.settings.subjectList = {"First", "Second"};
        f.settings.messageText = "Line one\n.dot line\n.\nlast";
        FakeNntpServer server;
        run(f, server);

        QCOMPARE(server.commands.first(), QByteArray("MODE READER "));
        QCOMPARE(postCommands(server), 3);
        QCOMPARE(server.commands.last(), QByteArray("QUIT"));
        QCOMPARE(server.articles.size(), 3);
        const QByteArray body = "Line one\r\n..dot line\r\n..\r\nlast\r\n\r\n";
        QCOMPARE(server.articles[0], "From: poster@example.com\r\nNewsgroups: alt.one\r\n"
                                     "Subject: First\r\n\r\n"
                                         + body);
        QCOMPARE(server.articles[1], "From: poster@example.com\r\nNewsgroups: alt.two\r\n"
                                     "Subject: Second\r\n\r\n"
                                         + body);
        QVERIFY(
            server.articles[2].startsWith("From: poster@example.com\r\nNewsgroups: alt.three\r\n"
                                          "Subject: First\r\n"));

        const QStringList& log = f.display.log;
        QCOMPARE(log.mid(0, 4), (QStringList{"Max timeout... 30 seconds.", "Connecting to host...",
                                             "Attempt Number  1", "  Connecting to 127.0.0.1"}));
        QVERIFY(log.contains("Accessing RW Database..."));
        const qsizetype loading = log.indexOf("Loading Subjects...");
        QVERIFY(loading > log.indexOf("Accessing RW Database..."));
        QCOMPARE(log.mid(loading, 8),
                 (QStringList{"Loading Subjects...", "Loading Bodies...", "Posting to : alt.one",
                              "    Subject: First", "Posting to : alt.two", "    Subject: Second",
                              "Posting to : alt.three", "    Subject: First"}));
        const QString rule(128, '-');
        QCOMPARE(summaryOf(f.display),
                 (QStringList{"", rule, "POSTING COMPLETE", "   Total Posting Attempts  :     3",
                              "   Total Posting Successes : 3",
                              "   Total Posting Failures  :     0", rule, ""}));
        QCOMPARE(
            f.prompter.texts("info"),
            QStringList{"Posting complete!  Articles posted to a total of  3 groups.\r\r"
                        "After viewing the summary information, press close button when done"});
        QVERIFY(f.display.statuses.contains("3 of 3 groups posted."));
        // No delay was chosen: no countdown.
        QVERIFY(!f.display.statuses.contains("Waiting"));
        QVERIFY(f.display.statuses.filter("Countdown").isEmpty());
        QCOMPARE(f.display.titles, (QStringList{"Ravenwire Status", "Posting Summary"}));
        QCOMPARE(f.display.cancelCaption, QString("&Close"));
        QCOMPARE(f.display.maximised, 1);
        QCOMPARE(f.display.windowShown, 1);
        QCOMPARE(f.display.windowClosed, 0);
        QCOMPARE(f.display.wizardShown, 0);
        QVERIFY(!f.conv.s.postNews);
        QVERIFY(!f.conv.s.inPostLoop);
        QCOMPARE(f.conv.s.postDB, kPostDB);
    }

    void crossPostingAndOneLineHeaders()
    {
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(4) << QString::fromUtf8("rw.test.g\0005", 11)));
        f.settings.crossPostLot = 2;
        f.settings.subjectList = {"Hi\r\nControl: cancel <x@y>"};
        f.settings.email = "a@b.example\nApproved: yes";
        // A NUL would end the header line at the server and cut the article there.
        f.settings.subjectList << QString::fromUtf8("Nul\0here", 8);
        FakeNntpServer server;
        run(f, server);
        QCOMPARE(server.articles.size(), 3);
        QVERIFY(server.articles[0].startsWith("From: a@b.example Approved: yes\r\n"
                                              "Newsgroups: rw.test.g1,rw.test.g2\r\n"
                                              "Subject: Hi Control: cancel <x@y>\r\n\r\n"));
        QVERIFY(server.articles[1].contains("\r\nSubject: Nul here\r\n\r\n"));
        QVERIFY(server.articles[2].contains("Newsgroups: rw.test.g 5\r\n"));
        for (const QByteArray& article : server.articles)
            QVERIFY(!article.contains('\0'));
        QCOMPARE(f.conv.s.postCount, 5);
        QVERIFY(f.display.log.contains("Posting to : rw.test.g3,rw.test.g4"));
    }

    void finalReply_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces"); // the reply to the second article
        QTest::addColumn<int>("failures");
        QTest::addColumn<QStringList>("warnings");
        using L = QList<QByteArray>;
        const QString noReply = "WARNING [NO REPLY]: the server did not answer within 45 seconds";
        const QString again = "WARNING [CONNECTING AGAIN]: a reply did not come; the connection "
                              "is made afresh for the next post";
        QTest::newRow("240 split mid-line")
            << L{"24", "0 article posted\r\n"} << 0 << QStringList();
        QTest::newRow("441 split mid-line")
            << L{"44", "1 no good\r\n"} << 2
            << QStringList{"WARNING: [POSTING FAILED]441 no good"};
        QTest::newRow("437 rejected")
            << L{"437 rejected\r\n"} << 2
            << QStringList{"WARNING [ARTICLE REJECTED]: 437 rejected"};
        QTest::newRow("no reply") << L{} << 2 << QStringList{noReply, again};
        // A 411 does not end the wait: the post fails once per group, however many lines and
        // waits it brings.
        QTest::newRow("two 411 in one arrival, then no reply")
            << L{"411 no such group\r\n411 no such group\r\n"} << 2
            << QStringList{"WARNING [NO SUCH NEWS GROUP]: 411 no such group",
                           "WARNING [NO SUCH NEWS GROUP]: 411 no such group", noReply, again};
    }
    void finalReply()
    {
        // Six groups in lots of two: the second article names two groups, and its failure
        // counts for both.
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, failures);
        QFETCH(QStringList, warnings);
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(6)));
        f.settings.crossPostLot = 2;
        FakeNntpServer server;
        // The test clock when the reply went out, and when the next POST came in.
        qint64 repliedAt = -1, nextPostAt = -1;
        server.onArticle = [&](FakeNntpServer& srv, const QByteArray&) {
            if (srv.articles.size() != 2)
                return false;
            repliedAt = f.clock.now;
            srv.sendInPieces(pieces);
            return true;
        };
        server.onCommand = [&](FakeNntpServer&, const QByteArray& line) {
            if (line == "POST " && postCommands(server) == 3)
                nextPostAt = f.clock.now;
            return false;
        };
        run(f, server);
        QVERIFY(pieces.size() < 2 || server.splitsConfirmed());
        QCOMPARE(server.articles.size(), 3);
        QCOMPARE(f.conv.s.failCount, failures);
        QCOMPARE(f.display.log.filter(QRegularExpression("^WARNING")), warnings);
        QCOMPARE(summaryOf(f.display)[4],
                 "   Total Posting Successes : " + QString::number(6 - failures));
        QCOMPARE(f.prompter.texts("info").size(), 1); // the completion message
        // A reply that ends the wait ends it at once; only a missing one waits the 45 s.
        QVERIFY(repliedAt >= 0 && nextPostAt > repliedAt);
        const bool waitedOut = warnings.contains(
            "WARNING [NO REPLY]: the server did not answer within 45 seconds");
        QCOMPARE(nextPostAt - repliedAt >= 45000, waitedOut);
        QCOMPARE(server.connections, waitedOut ? 2 : 1);
    }

    void overLongReplyLine_data()
    {
        // The reply to the first article: head, `size` bytes of "x", tail.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("warnings");
        const qint64 large = 100 * 1024 * 1024;
        QTest::newRow("240, 100 MB") << QByteArray("240 ") << large << QByteArray("\r\n") << 0 << 1;
        QTest::newRow("441, 100 MB") << QByteArray("441 ") << large << QByteArray("\r\n") << 1 << 2;
        // Only the start counts, whether the line came whole or in pieces.
        QTest::newRow("240 past the first 64 KiB")
            << QByteArray("999 ") << qint64(70000) << QByteArray(" 240 \r\n") << 1 << 1;
    }
    void overLongReplyLine()
    {
        // The first article's answer is one very long line. It is judged once, by its start;
        // the rest is dropped up to its line end, and the run stays in step with the server.
        QFETCH(QByteArray, head);
        QFETCH(qint64, size);
        QFETCH(QByteArray, tail);
        QFETCH(int, failures);
        QFETCH(int, warnings);
        PostingFixture f(0);
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(3)));
        FakeNntpServer server;
        server.onArticle = [&](FakeNntpServer& srv, const QByteArray&) {
            if (srv.articles.size() != 1)
                return false;
            srv.sendLong(head, size, 'x', tail);
            return true;
        };
        run(f, server);
        QCOMPARE(server.connections, 1);
        QCOMPARE(server.articles.size(), 3);
        QCOMPARE(f.conv.s.failCount, failures);
        const QStringList logged = f.display.log.filter(QRegularExpression("^WARNING"));
        QCOMPARE(logged.size(), warnings);
        QCOMPARE(logged[0], "WARNING [REPLY TOO LONG]: a reply line longer than 65536 bytes "
                              "was judged by its start; the rest was dropped");
        QCOMPARE(summaryOf(f.display)[4],
                 "   Total Posting Successes : " + QString::number(3 - failures));
        QVERIFY(f.conv.s.partialReply.isEmpty());
    }

    void replyWhileTheTextGoesOut()
    {
        // The server answers 441 as soon as the first post's attachment article begins, while
        // most of its 2 MiB file is still to be encoded and sent: the answer counts once, in the
        // post's one group, and ends the article's wait at once.
        QTemporaryDir attachments;
        QVERIFY(writeFile(attachments.filePath("big.bin"), randomBytes(2 * 1024 * 1024, 5)));
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        f.settings.attachFromDirectory = true;
        f.settings.attachmentDirectory = attachments.path();
        f.settings.attachmentsPerPostChoice = 1;
        FakeNntpServer server;
        int posts = 0;
        bool inText = false;
        qint64 repliedAt = -1, endAt = -1, nextPostAt = -1;
        server.onCommand = [&](FakeNntpServer& srv, const QByteArray& line) {
            if (line == "POST ") {
                if (++posts == 3)
                    nextPostAt = f.clock.now;
                if (posts != 2)
                    return false;
                inText = true;
                srv.send("340 send article\r\n");
                return true;
            }
            if (!inText)
                return false;
            if (line.startsWith("From: ")) {
                repliedAt = f.clock.now;
                srv.send("441 no thanks\r\n");
            }
            if (line == ".")
                endAt = f.clock.now;
            inText = line != ".";
            return true;
        };
        // Whether the article's end had reached the server when the answer was handled.
        bool endSeenFirst = true;
        f.display.onLogLine = [&](const QString& line) {
            if (line.startsWith("WARNING: [POSTING FAILED]"))
                endSeenFirst = inText == false;
        };
        run(f, server);
        QVERIFY(repliedAt >= 0 && endAt > repliedAt);
        QVERIFY(!endSeenFirst);
        QCOMPARE(f.conv.s.failCount, 1);
        QCOMPARE(f.display.log.filter(QRegularExpression("^WARNING")),
                 QStringList{"WARNING: [POSTING FAILED]441 no thanks"});
        QVERIFY(nextPostAt - endAt < 45000);
        QCOMPARE(server.connections, 1);
        QCOMPARE(server.articles.size(), 3); // all but the refused attachment article
        QCOMPARE(summaryOf(f.display).mid(3, 3),
                 (QStringList{"   Total Posting Attempts  :     2",
                              "   Total Posting Successes : 1",
                              "   Total Posting Failures  :     1"}));
    }

    void postRefused_data()
    {
        QTest::addColumn<QByteArray>("reply"); // the answer to the first POST
        QTest::addColumn<QString>("warning");
        QTest::newRow("440") << QByteArray("440 Posting not allowed\r\n")
                             << "WARNING [POSTING NOT ALLOWED]: 440 Posting not allowed";
        QTest::newRow("240, not counted by the table")
            << QByteArray("240 what article\r\n")
            << "WARNING [POST NOT ACCEPTED]: the server did not ask for the article";
        QTest::newRow("200, not counted by the table")
            << QByteArray("200 hello again\r\n")
            << "WARNING [POST NOT ACCEPTED]: the server did not ask for the article";
    }
    void postRefused()
    {
        // The article's text is sent only once the server asked for it; a refusal is a failure.
        QFETCH(QByteArray, reply);
        QFETCH(QString, warning);
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(3)));
        FakeNntpServer server;
        int posts = 0;
        server.onCommand = [&](FakeNntpServer& srv, const QByteArray& line) {
            if (line == "POST " && ++posts == 1) {
                srv.send(reply);
                return true;
            }
            return false;
        };
        run(f, server);
        QCOMPARE(postCommands(server), 3);
        QCOMPARE(server.articles.size(), 2);
        QVERIFY(!server.commands.contains("From: poster@example.com"));
        QVERIFY(server.articles[0].contains("Newsgroups: rw.test.g2\r\n"));
        QCOMPARE(f.conv.s.failCount, 1);
        QCOMPARE(f.display.log.filter(QRegularExpression("^WARNING")), QStringList{warning});
        QCOMPARE(summaryOf(f.display)[4], QString("   Total Posting Successes : 2"));
    }

    void refusedPostKeepsItsAttachments()
    {
        // One post to two groups with two attachment articles: the refused article fails the
        // post once per group; the attachments still go out.
        QTemporaryDir attachments;
        for (const char* name : {"a.txt", "b.txt"}) {
            QFile file(attachments.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("content of ") + name + "\n");
        }
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        f.settings.subjectList = {"S"};
        f.settings.crossPostLot = 2;
        f.settings.attachFromDirectory = true;
        f.settings.attachmentDirectory = attachments.path();
        f.settings.attachmentsPerPostChoice = 2;
        f.settings.binaryAttachments = false;
        FakeNntpServer server;
        int posts = 0;
        server.onCommand = [&](FakeNntpServer& srv, const QByteArray& line) {
            if (line == "POST " && ++posts == 1) {
                srv.send("440 Posting not allowed\r\n");
                return true;
            }
            return false;
        };
        server.onArticle = [&](FakeNntpServer& srv, const QByteArray&) {
            if (srv.articles.size() != 2)
                return false;
            srv.send("441 too big\r\n");
            return true;
        };
        run(f, server);
        QCOMPARE(postCommands(server), 3);
        QCOMPARE(server.articles.size(), 2);
        QVERIFY(server.articles[0].contains("Newsgroups: rw.test.g1,rw.test.g2\r\n"
                                            "Subject: S   [2/3]\r\n\r\ncontent of a.txt"));
        QVERIFY(server.articles[1].contains("Subject: S   [3/3]\r\n\r\ncontent of b.txt"));
        QCOMPARE(f.conv.s.postCount, 2);
        // The post failed in both its groups; its rejected attachment article adds nothing.
        QCOMPARE(f.conv.s.failCount, 2);
        QCOMPARE(summaryOf(f.display).mid(3, 3),
                 (QStringList{"   Total Posting Attempts  :     2",
                              "   Total Posting Successes : 0",
                              "   Total Posting Failures  :     2"}));
    }

    void serverThatStopsReading()
    {
        // The server asks for the first attachment article and then reads nothing more. On the
        // real clock: once the socket has taken no byte for the run's time-out, the post fails
        // once, as a missing reply does, and the next post goes out on a fresh connection.
        QTemporaryDir attachments;
        QVERIFY(writeFile(attachments.filePath("big.bin"), randomBytes(12 * 1024 * 1024, 7)));
        PostingFixture f(0);
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        f.settings.timeout = 2;
        attachFrom(f.settings, attachments.path(), 1, true);
        FakeNntpServer server;
        server.onCommand = [](FakeNntpServer& srv, const QByteArray& line) {
            if (line != "POST " || srv.connections != 1 || srv.articles.size() != 1)
                return false;
            srv.send("340 send article\r\n");
            srv.stopReading();
            return true;
        };
        // Without a limit the run would wait for good; this ends it so that the test fails.
        QTimer::singleShot(60000, [&f] { f.conv.s.aborted = true; });
        QElapsedTimer elapsed;
        elapsed.start();
        run(f, server);
        QVERIFY(!f.conv.s.aborted);
        QVERIFY(elapsed.elapsed() < 30000);
        QCOMPARE(f.display.log.filter(QRegularExpression("^WARNING")),
                 (QStringList{"WARNING [NOT READING]: the server took no byte of the article for "
                              "2 seconds",
                              "WARNING [CONNECTING AGAIN]: a reply did not come; the connection "
                              "is made afresh for the next post"}));
        QCOMPARE(server.connections, 2);
        QCOMPARE(server.articles.size(), 3); // the first post's own article, the second post whole
        QVERIFY(server.articles[1].contains("Newsgroups: rw.test.g2\r\n"));
        QCOMPARE(summaryOf(f.display).mid(3, 3),
                 (QStringList{"   Total Posting Attempts  :     2",
                              "   Total Posting Successes : 1",
                              "   Total Posting Failures  :     1"}));
    }

    void replyOutsideAPostDoesNotCount()
    {
        // A server that is a reader already may refuse MODE READER: that is not a post failing.
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(1)));
        FakeNntpServer server;
        server.onCommand = [&](FakeNntpServer& srv, const QByteArray& line) {
            if (line != "MODE READER ")
                return false;
            srv.send("500 What?\r\n");
            return true;
        };
        run(f, server);
        QCOMPARE(server.articles.size(), 1);
        QCOMPARE(f.conv.s.failCount, 0);
        QVERIFY(f.display.log.contains("WARNING [COMMAND NOT RECOGNIZED]: 500 What?"));
        QCOMPARE(summaryOf(f.display).mid(3, 3),
                 (QStringList{"   Total Posting Attempts  :     1",
                              "   Total Posting Successes : 1",
                              "   Total Posting Failures  :     0"}));
    }

    void silentServer()
    {
        // A server that greets and then says nothing, with two attachment articles a post:
        // every post fails once in its group, and each next post gets a fresh connection.
        QTemporaryDir attachments;
        QVERIFY(writeFile(attachments.filePath("a.txt"), "a\n"));
        QVERIFY(writeFile(attachments.filePath("b.txt"), "b\n"));
        PostingFixture f(5000);
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(3)));
        attachFrom(f.settings, attachments.path(), 2, false);
        FakeNntpServer server;
        server.onCommand = [](FakeNntpServer&, const QByteArray& line) { return line != "QUIT"; };
        run(f, server);
        QCOMPARE(postCommands(server), 3);
        QCOMPARE(server.connections, 3);
        QCOMPARE(f.display.log.filter("WARNING [CONNECTING AGAIN]").size(), 2);
        QCOMPARE(summaryOf(f.display).mid(3, 3),
                 (QStringList{"   Total Posting Attempts  :     3",
                              "   Total Posting Successes : 0",
                              "   Total Posting Failures  :     3"}));
        QVERIFY(!f.conv.s.postNews);
        QVERIFY(!f.conv.s.inPostLoop);
        QVERIFY(!f.conv.s.post.inExchange);
    }

    void lateReplyStaysWithItsConnection()
    {
        // The first article's reply comes only after its wait has ended, when the next POST
        // would be on the wire. A fresh connection carries the next post, so the late reply is
        // never taken for the answer to that POST.
        PostingFixture f(5000);
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        FakeNntpServer server;
        server.onArticle = [](FakeNntpServer& srv, const QByteArray&) {
            return srv.articles.size() == 1; // unanswered, for now
        };
        server.onCommand = [](FakeNntpServer& srv, const QByteArray& line) {
            if (line == "POST " && srv.articles.size() == 1)
                srv.send("240 article posted ok (late)\r\n");
            return false;
        };
        run(f, server);
        QCOMPARE(server.connections, 2);
        QCOMPARE(server.articles.size(), 2);
        QCOMPARE(f.conv.s.failCount, 1);
        const QStringList& log = f.display.log;
        const qsizetype again = log.indexOf("WARNING [CONNECTING AGAIN]: a reply did not come; the "
                                            "connection is made afresh for the next post");
        QVERIFY(again > log.indexOf("Posting to : rw.test.g1"));
        QVERIFY(again < log.indexOf("Posting to : rw.test.g2"));
        QCOMPARE(log.mid(again + 1, 2),
                 (QStringList{"Attempt Number  1", "  Connecting to 127.0.0.1"}));
        QCOMPARE(summaryOf(f.display)[4], QString("   Total Posting Successes : 1"));
    }

    void connectingAgainFails()
    {
        // When the fresh connection cannot be made ready for posting, the run ends with its
        // summary, as when the connection is lost.
        PostingFixture f(5000);
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(3)));
        FakeNntpServer server;
        server.onArticle = [](FakeNntpServer& srv, const QByteArray&) {
            srv.greeting = "400 service discontinued\r\n";
            return true; // no reply
        };
        run(f, server);
        QCOMPARE(server.connections, 2);
        QCOMPARE(server.articles.size(), 1);
        QCOMPARE(f.prompter.texts("info"), QStringList{"Server does not allow postings."});
        QVERIFY(f.display.log.contains(
            "WARNING [NOT CONNECTED]: connecting again failed; posting stopped"));
        QCOMPARE(summaryOf(f.display).mid(3, 3),
                 (QStringList{"   Total Posting Attempts  :     1",
                              "   Total Posting Successes : 0",
                              "   Total Posting Failures  :     1"}));
        QCOMPARE(f.display.cancelCaption, QString("&Close"));
        QCOMPARE(f.display.windowClosed, 0);
        QVERIFY(!f.conv.s.postNews);
    }

    void serverClosesMidRun()
    {
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(5)));
        FakeNntpServer server;
        server.onArticle = [&](FakeNntpServer& srv, const QByteArray&) {
            if (srv.articles.size() != 2)
                return false;
            srv.closeClient();
            return true;
        };
        run(f, server);
        QCOMPARE(server.articles.size(), 2);
        QCOMPARE(postCommands(server), 2);
        QVERIFY(f.display.log.contains(
            "WARNING [NO REPLY]: the connection closed before the server answered"));
        QVERIFY(f.display.log.contains(
            "WARNING [CONNECTION CLOSED]: the server closed the connection; posting stopped"));
        QCOMPARE(summaryOf(f.display)[3], QString("   Total Posting Attempts  :     2"));
        QCOMPARE(summaryOf(f.display)[5], QString("   Total Posting Failures  :     1"));
        // No completion message; the summary stays in view with the Close button.
        QVERIFY(f.prompter.calls.isEmpty());
        QCOMPARE(f.display.cancelCaption, QString("&Close"));
        QCOMPARE(f.display.windowClosed, 0);
    }

    void refusalStopsTheRun_data()
    {
        QTest::addColumn<QByteArray>("command"); // the command that gets the refusal
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("articles");
        QTest::newRow("502 to the user name")
            << QByteArray("authinfo user joe") << QByteArray("502 access denied\r\n") << 0;
        QTest::newRow("503 to the second POST")
            << QByteArray("POST ") << QByteArray("503 timeout\r\n") << 1;
    }
    void refusalStopsTheRun()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        QFETCH(int, articles);
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(4)));
        f.settings.user = "joe";
        f.settings.pass = "pw";
        FakeNntpServer server;
        int seen = 0;
        server.onCommand = [&](FakeNntpServer& srv, const QByteArray& line) {
            if (line != command || ++seen < (command == "POST " ? 2 : 1))
                return false;
            srv.send(reply);
            return true;
        };
        run(f, server);
        QCOMPARE(server.articles.size(), articles);
        QCOMPARE(f.prompter.texts("info"), QStringList{QString::fromLatin1(reply)});
        QVERIFY(f.conv.s.aborted);
        QCOMPARE(f.display.wizardShown, 1);
        QCOMPARE(f.display.windowClosed, 1);
        QTRY_COMPARE_WITH_TIMEOUT(server.commands.last(), QByteArray("QUIT"), 5000);
    }

    void greeting201()
    {
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        FakeNntpServer server;
        server.greeting = "201 no posting\r\n";
        run(f, server);
        QVERIFY(f.display.log.contains("WARNING [CONNECTED, BUT NO POSTING ALLOWED]"));
        QCOMPARE(postCommands(server), 0);
        QVERIFY(server.articles.isEmpty());
        QVERIFY(f.prompter.calls.isEmpty());
        QVERIFY(f.conv.s.aborted);
    }

    void noPostingAllowed()
    {
        // A greeting that does not allow posting and is not 201.
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        FakeNntpServer server;
        server.greeting = "480 who are you\r\n";
        run(f, server);
        QCOMPARE(f.prompter.texts("info"), QStringList{"Server does not allow postings."});
        QCOMPARE(postCommands(server), 0);
        QCOMPARE(f.display.windowClosed, 1);
        QCOMPARE(f.display.wizardShown, 1);
    }

    void emptyList()
    {
        PostingFixture f;
        QVERIFY(f.makeDatabase({}));
        FakeNntpServer server;
        run(f, server);
        QCOMPARE(postCommands(server), 0);
        QCOMPARE(
            summaryOf(f.display).mid(3, 3),
            (QStringList{"   Total Posting Attempts  :     0", "   Total Posting Successes : 0",
                         "   Total Posting Failures  :     0"}));
        QVERIFY(f.prompter.texts("info")[0].startsWith(
            "Posting complete!  Articles posted to a total of  0 groups."));
    }

    void bodyFolderJudgedAtTheStart_data()
    {
        QTest::addColumn<QString>("folder"); // under the test's folder; empty: a typed message
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("refusal"); // empty: the run posts
        const QString noTxt = "There are no '.txt' files in your body directory.\r\r"
                              "Ravenwire can only load body files that end with '.txt'.";
        QTest::newRow("folder gone") << "gone" << QStringList{}
                                     << "Please enter a valid Message Body Path";
        QTest::newRow("no .txt left") << "bodies" << QStringList{"notes.doc", "old.txt.bak"}
                                      << noTxt;
        QTest::newRow("empty folder") << "bodies" << QStringList{} << noTxt;
        QTest::newRow("one body") << "bodies" << QStringList{"one.txt"} << QString();
        QTest::newRow("typed empty message") << QString() << QStringList{} << QString();
    }
    void bodyFolderJudgedAtTheStart()
    {
        // The folder passed its check at Next and changed before the post button: the run
        // refuses before its first post, in the check's words, instead of posting blank bodies.
        QFETCH(QString, folder);
        QFETCH(QStringList, files);
        QFETCH(QString, refusal);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir("bodies"));
        for (const QString& name : files)
            QVERIFY(writeFile(root.filePath("bodies/" + name), "body of " + name.toUtf8()));
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        f.settings.bodiesFromFiles = !folder.isEmpty();
        f.settings.bodyDirectory = folder.isEmpty() ? QString() : root.filePath(folder);
        f.settings.messageText.clear();
        FakeNntpServer server;
        run(f, server);
        if (refusal.isEmpty()) {
            QCOMPARE(server.articles.size(), 2);
            QVERIFY(server.articles[0].endsWith(folder.isEmpty() ? "\r\n\r\n\r\n"
                                                                 : "body of one.txt\r\n\r\n"));
            QVERIFY(f.prompter.texts("info")[0].startsWith("Posting complete!"));
            return;
        }
        QCOMPARE(postCommands(server), 0);
        QCOMPARE(f.prompter.texts("info"), QStringList{refusal});
        QVERIFY(!f.display.log.contains("POSTING COMPLETE"));
        QCOMPARE(f.display.wizardShown, 1);
        QCOMPARE(f.display.windowClosed, 1);
        QVERIFY(!f.conv.s.postNews);
        QTRY_COMPARE_WITH_TIMEOUT(server.commands.last(), QByteArray("QUIT"), 5000);
    }

    void unreadableList_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("cause"); // the start of the cause the message names
        QTest::newRow("no group table") << "drop" << "no such table: tblMaster";
        QTest::newRow("damaged pages") << "garble" << "database disk image is malformed";
    }
    void unreadableList()
    {
        // A list whose groups cannot be read is no run of no groups: the run ends before its
        // first post with the reason, and cleans up as after a failure.
        QFETCH(QString, damage);
        QFETCH(QString, cause);
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(3000)));
        const QString file = f.dir.paths().databaseFile();
        if (damage == "drop") {
            {
                QSqlDatabase db = openConnection(file, "damage");
                QVERIFY(QSqlQuery(db).exec("DROP TABLE tblMaster"));
            }
            closeConnection("damage");
        } else {
            // Every page after the first few is overwritten: the table's rows are gone.
            QFile db(file);
            QVERIFY(db.open(QIODevice::ReadWrite));
            const qint64 size = db.size();
            QVERIFY(size > 64 * 1024);
            QVERIFY(db.seek(16 * 1024));
            QVERIFY(db.write(QByteArray(size - 16 * 1024, '\x5a')) == size - 16 * 1024);
        }
        FakeNntpServer server;
        run(f, server);
        QCOMPARE(postCommands(server), 0);
        const QStringList infos = f.prompter.texts("info");
        QCOMPARE(infos.size(), 1);
        const QString lead = "Ravenwire was unable to read the groups of the list from the "
                             "database.\r\r";
        QVERIFY2(infos[0].startsWith(lead + cause), qPrintable(infos[0]));
        QVERIFY(!f.display.log.contains("POSTING COMPLETE"));
        QCOMPARE(f.display.wizardShown, 1);
        QCOMPARE(f.display.windowClosed, 1);
        QVERIFY(f.conv.s.aborted);
        QVERIFY(!f.conv.s.postNews);
        QVERIFY(f.conv.s.postDB.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(server.commands.last(), QByteArray("QUIT"), 5000);
    }

    void cancelDuringDelay()
    {
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(3)));
        f.settings.delaySeconds = 60;
        FakeNntpServer server;
        f.display.onStatus = [&](const QString& status) {
            if (status == "Countdown... 30") {
                // What the Cancel button does: stop and close the connection.
                f.conv.s.aborted = true;
                f.conv.ws().close();
            }
        };
        run(f, server);
        QCOMPARE(server.articles.size(), 1);
        QVERIFY(f.display.statuses.contains("Waiting"));
        QVERIFY(f.display.statuses.contains("Countdown...60"));
        QVERIFY(!f.display.statuses.contains("Countdown... 29"));
        QVERIFY(f.prompter.calls.isEmpty());
        QCOMPARE(f.display.wizardShown, 1);
        QCOMPARE(f.display.windowClosed, 1);
    }

    void cancelWhileAPostGoesOut_data()
    {
        QTest::addColumn<int>("article"); // of the run's articles: 3 and 4 are the second post's
        QTest::addColumn<QByteArray>("line"); // Cancel when this line of it arrives
        QTest::newRow("its article's text") << 3 << QByteArray("From: poster@example.com");
        QTest::newRow("its article's answer awaited") << 3 << QByteArray(".");
        QTest::newRow("its attachment article") << 4 << QByteArray("From: poster@example.com");
    }
    void cancelWhileAPostGoesOut()
    {
        // Two posts of one attachment each. Cancel cuts the second post off before the server
        // answered it: it is logged, and counted neither as a success nor as a failure.
        QFETCH(int, article);
        QFETCH(QByteArray, line);
        QTemporaryDir attachments;
        QVERIFY(writeFile(attachments.filePath("a.txt"), "a\n"));
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        attachFrom(f.settings, attachments.path(), 1, false);
        FakeNntpServer server;
        int articles = 0;
        bool inText = false;
        server.onCommand = [&](FakeNntpServer& srv, const QByteArray& received) {
            if (!inText && received == "POST ") {
                ++articles;
                inText = true;
                srv.send("340 send article\r\n");
                return true;
            }
            if (!inText)
                return false;
            if (articles == article && received == line) {
                // What the Cancel button does: stop and close the connection.
                f.conv.s.aborted = true;
                f.conv.ws().close();
            } else if (received == ".") {
                srv.send("240 article posted\r\n");
            }
            inText = received != ".";
            return true;
        };
        run(f, server);
        QCOMPARE(articles, article);
        QCOMPARE(f.display.log.filter(QRegularExpression("^WARNING")),
                 QStringList{"WARNING [CANCELLED]: the article to rw.test.g2 was cut off"});
        QCOMPARE(f.conv.s.postCount, 1);
        QCOMPARE(f.conv.s.failCount, 0);
        QCOMPARE(summaryOf(f.display).mid(3, 3),
                 (QStringList{"   Total Posting Attempts  :     1",
                              "   Total Posting Successes : 1",
                              "   Total Posting Failures  :     0"}));
        QVERIFY(f.prompter.calls.isEmpty());
        QCOMPARE(f.display.windowClosed, 1);
    }

    void cancelDuringLogOn()
    {
        // Cancel while MODE READER waits for its reply: straight to the final clean-up, no
        // database, no summary; the wizard comes back and the window closes.
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        FakeNntpServer server;
        server.onCommand = [&](FakeNntpServer&, const QByteArray& line) {
            if (line != "MODE READER ")
                return false;
            f.conv.s.aborted = true;
            f.conv.ws().close();
            return true;
        };
        run(f, server);
        QVERIFY(server.articles.isEmpty());
        QVERIFY(!f.display.log.contains("Accessing RW Database..."));
        QVERIFY(!f.display.log.contains("POSTING COMPLETE"));
        QVERIFY(f.prompter.calls.isEmpty());
        QVERIFY(!f.conv.s.postNews);
        QCOMPARE(f.display.animationStops, 1);
        QCOMPARE(f.display.wizardShown, 1);
        QCOMPARE(f.display.windowClosed, 1);
    }

    void delayFollowsEveryPost()
    {
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        f.settings.delaySeconds = 5;
        FakeNntpServer server;
        run(f, server);
        QCOMPARE(server.articles.size(), 2);
        QCOMPARE(f.display.statuses.count("Countdown...5"), 2);
        QCOMPARE(f.display.statuses.count("Countdown... 1"), 2);
    }

    void networkDown()
    {
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        f.conv.setSocket(std::make_unique<NetworkDownSocket>());
        doPosts(f.conv, f.settings, f.dir.paths());
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QString("error"));
        // The window stays open with its log; its Cancel button returns to the wizard.
        QCOMPARE(f.display.windowClosed, 0);
        QCOMPARE(f.display.wizardShown, 0);
        QVERIFY(!f.conv.s.postNews);
        QCOMPARE(f.display.log,
                 (QStringList{"Max timeout... 30 seconds.", "Connecting to host..."}));
    }

    void noConnectionThenNo()
    {
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        f.settings.timeout = 3;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        f.settings.connection.port = probe.serverPort();
        probe.close();
        doPosts(f.conv, f.settings, f.dir.paths());
        QCOMPARE(f.prompter.texts("ask").size(), 1);
        QCOMPARE(f.display.log.count("Attempt Number  3"), 1);
        QCOMPARE(f.display.windowClosed, 0);
        QVERIFY(!f.conv.s.postNews);
        QCOMPARE(f.display.animationStops, 1);
    }

    void attachmentArticlesRotate()
    {
        // Three files, two attachment articles after each post.
        QTemporaryDir attachments;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            QFile file(attachments.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("content of ") + name + "\n.dot\n");
        }
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        f.settings.subjectList = {"S"};
        f.settings.attachFromDirectory = true;
        f.settings.attachmentDirectory = attachments.path();
        f.settings.attachmentsPerPostChoice = 2;
        f.settings.binaryAttachments = false;
        FakeNntpServer server;
        run(f, server);
        QCOMPARE(server.articles.size(), 6);
        const QList<QByteArray> subjects = {"S   [1/3]", "S   [2/3]", "S   [3/3]",
                                            "S   [1/3]", "S   [2/3]", "S   [3/3]"};
        const QList<QByteArray> files = {"", "a.txt", "b.txt", "", "c.txt", "a.txt"};
        for (int i = 0; i < 6; ++i) {
            const QByteArray& a = server.articles[i];
            QVERIFY2(a.contains("\r\nSubject: " + subjects[i] + "\r\n\r\n"), a.constData());
            QVERIFY(
                a.contains(i < 3 ? "Newsgroups: rw.test.g1\r\n" : "Newsgroups: rw.test.g2\r\n"));
            if (!files[i].isEmpty())
                QVERIFY(a.endsWith("content of " + files[i] + "\r\n..dot\r\n\r\n\r\n"));
        }
        QVERIFY(f.display.log.contains(" > Posting Attachment: " + withBackslash(attachments.path())
                                       + "c.txt"));
        QCOMPARE(f.conv.s.postCount, 2);
        QCOMPARE(f.conv.s.failCount, 0);
    }

    void longLogIsCleared()
    {
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(2)));
        f.display.onLogLine = [&](const QString& line) {
            if (line == "Loading Bodies...")
                for (int i = 0; i < 999; ++i)
                    f.display.log << "filler";
        };
        FakeNntpServer server;
        run(f, server);
        QCOMPARE(f.display.log.first(), QString("Posting to : rw.test.g1"));
        QVERIFY(!f.display.log.contains("filler"));
    }

    void newConnectionAfterNo()
    {
        // After a run that gave up, the next run connects and posts.
        PostingFixture f;
        QVERIFY(f.makeDatabase(PostingFixture::groupNames(1)));
        f.settings.timeout = 2;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        f.settings.connection.port = probe.serverPort();
        probe.close();
        doPosts(f.conv, f.settings, f.dir.paths());
        FakeNntpServer server;
        run(f, server);
        QCOMPARE(server.articles.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPostingRun)
#include "tst_postingrun.moc"
