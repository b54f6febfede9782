// The conversation with a news server against the fake server: the reply table line by line,
// replies split across arrivals or several in one, the connection attempts with their question,
// a network that is down, and the log-on with its failures.
#include "engine/NntpConversation.h"

#include "FakeNntpServer.h"
#include "NetworkDownSocket.h"
#include "PostingFixture.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {
const QString kAuthFailed = QStringLiteral(
    "Ravenwire was unable to authinticate your username and password.  Please make sure you "
    "entered the correct username and password.  If you entered a username and password and you "
    "news server does not require them, please remove them from your server properties.");

QString flagsOf(const NntpSession& s)
{
    QStringList on;
    if (s.postingAllowed)
        on << "postingAllowed";
    if (s.replyReceived)
        on << "replyReceived";
    if (s.passRequested)
        on << "passRequested";
    if (s.authAccepted)
        on << "authAccepted";
    if (s.aborted)
        on << "aborted";
    if (s.post.articleWanted)
        on << "articleWanted";
    if (s.post.articleAnswered)
        on << "articleAnswered";
    return on.join(' ');
}

// Where in a run a reply arrives: outside the posting loop, in the loop between two posts, or
// within a post's exchanges (only there does a failing reply count).
enum class When { OutsideLoop, BetweenPosts, InExchange };

// A port on 127.0.0.1 where nothing listens: connecting is refused at once.
quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Counts the connection requests made on it.
class CountingSocket : public QTcpSocket {
public:
    using QTcpSocket::connectToHost;
    void connectToHost(const QString& host, quint16 port, OpenMode mode,
                       NetworkLayerProtocol protocol) override
    {
        ++requests;
        QTcpSocket::connectToHost(host, port, mode, protocol);
    }
    int requests = 0;
};
} // namespace

Q_DECLARE_METATYPE(When)

class TestNntpConversation : public QObject {
    Q_OBJECT

    // Connects the conversation's socket to a fake server that greets with nothing.
    bool connectQuietly(PostingFixture& f, FakeNntpServer& server)
    {
        server.greeting.clear();
        f.conv.ws().connectToHost(QStringLiteral("127.0.0.1"), server.port());
        if (!f.conv.ws().waitForConnected(5000))
            return false;
        return QTest::qWaitFor([&] { return server.connections == 1; }, 5000);
    }
    // Connected as above, in the posting loop, inside a post's exchange.
    bool connectInExchange(PostingFixture& f, FakeNntpServer& server)
    {
        f.conv.s.postNews = true;
        f.conv.s.inPostLoop = true;
        f.conv.s.post.inExchange = true;
        return connectQuietly(f, server);
    }

private slots:
    void replyTable_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<When>("when");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("fails");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("message");
        auto row = [](const char* name, const QByteArray& reply, When when,
                      const QString& flags, int fails, const QString& logLine = QString(),
                      const QString& message = QString()) {
            QTest::newRow(name) << reply << when << flags << fails << logLine << message;
        };
        const When out = When::OutsideLoop, post = When::InExchange;
        row("200", "200 ready\r\n", out, "postingAllowed replyReceived", 0);
        row("201", "201 ready\r\n", out, "aborted", 0,
            "WARNING [CONNECTED, BUT NO POSTING ALLOWED]");
        row("240", "240 article posted\r\n", post, "replyReceived", 0);
        row("240 anywhere", "x 240 y\r\n", post, "replyReceived", 0);
        row("340", "340 send article\r\n", post, "replyReceived articleWanted", 0);
        row("381", "381 PASS required\r\n", out, "passRequested", 0);
        row("411", "411 no such group\r\n", post, "", 1,
            "WARNING [NO SUCH NEWS GROUP]: 411 no such group");
        row("400", "400 bye\r\n", post, "replyReceived", 1,
            "WARNING [SERVICE DISCONTINUES]: 400 bye");
        row("435", "435 no\r\n", post, "replyReceived", 1,
            "WARNING [ARTICLE NOT WANTED - DO NOT SEND IT]: 435 no");
        row("437", "437 rejected\r\n", post, "replyReceived", 1,
            "WARNING [ARTICLE REJECTED]: 437 rejected");
        row("440", "440 Posting not allowed\r\n", post, "replyReceived", 1,
            "WARNING [POSTING NOT ALLOWED]: 440 Posting not allowed");
        row("441", "441 Article is empty\r\n", post, "replyReceived", 1,
            "WARNING: [POSTING FAILED]441 Article is empty");
        // Logged without the reply's line end, like every other log line.
        row("500", "500 what?\r\n", post, "replyReceived", 1,
            "WARNING [COMMAND NOT RECOGNIZED]: 500 what?");
        row("501", "501 syntax\r\n", post, "replyReceived", 1);
        row("502", "502 denied\r\n", out, "aborted", 0,
            "WARNING [ACCESS RESTRICTION - ACCESS DENIED]: 502 denied", "502 denied\r\n");
        row("503", "503 timeout\r\n", post, "aborted", 0, "", "503 timeout\r\n");
        row("281", "281 ok\r\n", out, "authAccepted", 0);
        row("other, in a post's exchange", "205 bye\r\n", post, "replyReceived", 1);
        row("other, outside the loop", "205 bye\r\n", out, "", 0);
        row("200 not at the start", " 200 x\r\n", out, "", 0);
        // Only replies within a post's exchanges count for the posts.
        row("441 between two posts", "441 late\r\n", When::BetweenPosts, "replyReceived", 0,
            "WARNING: [POSTING FAILED]441 late");
        row("500 outside the loop (to MODE READER)", "500 what?\r\n", out, "replyReceived", 0,
            "WARNING [COMMAND NOT RECOGNIZED]: 500 what?");
        row("other, between two posts", "205 bye\r\n", When::BetweenPosts, "replyReceived", 0);
    }
    void replyTable()
    {
        QFETCH(QByteArray, reply);
        QFETCH(When, when);
        QFETCH(QString, flags);
        QFETCH(int, fails);
        QFETCH(QString, logLine);
        QFETCH(QString, message);
        PostingFixture f;
        FakeNntpServer server;
        QVERIFY(connectQuietly(f, server));
        f.conv.s.postNews = true;
        f.conv.s.inPostLoop = when != When::OutsideLoop;
        f.conv.s.post.inExchange = when == When::InExchange;
        QSignalSpy arrivals(&f.conv.ws(), &QTcpSocket::readyRead);
        server.send(reply);
        QTRY_VERIFY_WITH_TIMEOUT(arrivals.count() > 0, 5000);
        QCOMPARE(flagsOf(f.conv.s), flags);
        QCOMPARE(f.conv.s.failCount, fails);
        QCOMPARE(f.display.log, logLine.isEmpty() ? QStringList() : QStringList{logLine});
        QCOMPARE(f.prompter.texts("info"),
                 message.isEmpty() ? QStringList() : QStringList{message});
    }

    void replySplitMidLine()
    {
        PostingFixture f;
        FakeNntpServer server;
        QVERIFY(connectInExchange(f, server));
        server.send("44");
        QTRY_VERIFY_WITH_TIMEOUT(!f.conv.s.partialReply.isEmpty(), 5000);
        QCOMPARE(flagsOf(f.conv.s), QString());
        server.send("1 posting failed\r\n24");
        QTRY_VERIFY_WITH_TIMEOUT(f.conv.s.replyReceived, 5000);
        QCOMPARE(f.conv.s.failCount, 1);
        QCOMPARE(f.display.log, QStringList{"WARNING: [POSTING FAILED]441 posting failed"});
        // The "24" waits for the rest of its line.
        f.conv.s.post.postFailed = false; // as for the next post
        f.conv.s.replyReceived = false;
        server.send("0 article posted\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(f.conv.s.replyReceived, 5000);
        QCOMPARE(f.conv.s.failCount, 1);
        QVERIFY(f.conv.s.partialReply.isEmpty());
    }

    void severalRepliesInOneArrival_data()
    {
        QTest::addColumn<QByteArray>("arrival");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("warnings");
        // "340 " then "441 ": both are judged, so the failure is not lost, and the 441 answers
        // the article.
        QTest::newRow("340 and 441") << QByteArray("340 send article\r\n441 posting failed\r\n")
                                     << "replyReceived articleWanted articleAnswered" << 1;
        // However many failing lines one post brings, it fails once in each of its groups.
        QTest::newRow("two 411") << QByteArray("411 no such group\r\n411 no such group\r\n")
                                 << "" << 2;
        QTest::newRow("411 and 441") << QByteArray("411 no such group\r\n441 failed\r\n")
                                     << "replyReceived" << 2;
    }
    void severalRepliesInOneArrival()
    {
        QFETCH(QByteArray, arrival);
        QFETCH(QString, flags);
        QFETCH(int, warnings);
        PostingFixture f;
        FakeNntpServer server;
        QVERIFY(connectInExchange(f, server));
        f.conv.s.post.articleGroups = 4; // a cross-post to four groups fails four times
        QSignalSpy arrivals(&f.conv.ws(), &QTcpSocket::readyRead);
        server.send(arrival);
        QTRY_VERIFY_WITH_TIMEOUT(arrivals.count() > 0, 5000);
        QCOMPARE(flagsOf(f.conv.s), flags);
        QCOMPARE(f.conv.s.failCount, 4);
        QVERIFY(f.conv.s.post.postFailed);
        QCOMPARE(f.display.log.size(), warnings);
    }

    void articleAnsweredAfterItsText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("answered");
        QTest::newRow("240 ends the article's exchange") << QByteArray("240 ok\r\n") << true;
        QTest::newRow("441 ends it too") << QByteArray("441 too big\r\n") << true;
        QTest::newRow("411 does not") << QByteArray("411 no such group\r\n") << false;
    }
    void articleAnsweredAfterItsText()
    {
        // After the server asked for the text, the next reply that ends a wait answers the
        // article, even when it arrives while the text is still going out.
        QFETCH(QByteArray, reply);
        QFETCH(bool, answered);
        PostingFixture f;
        FakeNntpServer server;
        QVERIFY(connectInExchange(f, server));
        f.conv.s.post.articleWanted = true;
        QSignalSpy arrivals(&f.conv.ws(), &QTcpSocket::readyRead);
        server.send(reply);
        QTRY_VERIFY_WITH_TIMEOUT(arrivals.count() > 0, 5000);
        QCOMPARE(f.conv.s.post.articleAnswered, answered);
    }

    void nothingAfterAStoppingReply()
    {
        PostingFixture f;
        FakeNntpServer server;
        QVERIFY(connectQuietly(f, server));
        f.conv.s.postNews = true;
        f.conv.s.inPostLoop = true;
        QSignalSpy arrivals(&f.conv.ws(), &QTcpSocket::readyRead);
        server.send("502 denied\r\n441 failed\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(arrivals.count() > 0, 5000);
        QVERIFY(f.conv.s.aborted);
        QCOMPARE(f.conv.s.failCount, 0);
        // Once aborted, arriving data stays unread.
        server.send("240 posted\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(arrivals.count() > 1, 5000);
        QVERIFY(f.conv.ws().bytesAvailable() > 0);
        QVERIFY(!f.conv.s.replyReceived);
    }

    void dataOutsideAWorkIsUnread()
    {
        PostingFixture f;
        FakeNntpServer server;
        QVERIFY(connectQuietly(f, server));
        QByteArray handed;
        f.conv.groupDataHandler = [&](const QByteArray& d) { handed += d; };
        QSignalSpy arrivals(&f.conv.ws(), &QTcpSocket::readyRead);
        server.send("200 hello\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(arrivals.count() > 0, 5000);
        QVERIFY(f.conv.ws().bytesAvailable() > 0);
        QCOMPARE(flagsOf(f.conv.s), QString());
        // A download gets the data as it arrived.
        f.conv.s.gettingGroups = true;
        server.send("215 list\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(handed, QByteArray("200 hello\r\n215 list\r\n"), 5000);
        // The download judges its own lines (the greeting among them).
        QCOMPARE(flagsOf(f.conv.s), QString());
    }

    void logOnWithoutUser()
    {
        PostingFixture f;
        FakeNntpServer server;
        ServerConnection connection;
        connection.port = server.port();
        const auto outcome = f.conv.connectAndLogOn("127.0.0.1", connection, " ", "", 30,
                                                    NntpConversation::LogOnKind::Posting);
        QCOMPARE(outcome, NntpConversation::LogOnOutcome::LoggedOn);
        QVERIFY(f.conv.s.authAccepted);
        QCOMPARE(f.display.log, (QStringList{"Attempt Number  1", "  Connecting to 127.0.0.1"}));
        QCOMPARE(f.display.status, QString("Connected to host"));
        QVERIFY(f.conv.ws().socketOption(QAbstractSocket::LowDelayOption).toInt() == 1);
        QTest::qWait(50);
        QVERIFY(server.commands.isEmpty());
    }

    void logOnWithPassword()
    {
        PostingFixture f;
        FakeNntpServer server;
        ServerConnection connection;
        connection.port = server.port();
        f.conv.s.postNews = true;
        const auto outcome = f.conv.connectAndLogOn("127.0.0.1", connection, "joe", "secret", 30,
                                                    NntpConversation::LogOnKind::Posting);
        QCOMPARE(outcome, NntpConversation::LogOnOutcome::LoggedOn);
        QCOMPARE(f.display.log, (QStringList{"Attempt Number  1", "  Connecting to 127.0.0.1",
                                             "  username joe", "  password ******",
                                             "Checking Username...", "Checking Password..."}));
        QCOMPARE(server.commands, (QList<QByteArray>{"authinfo user joe", "authinfo pass secret"}));
        QVERIFY(f.prompter.calls.isEmpty());
    }

    void logOnWaitsForTheGreeting_data()
    {
        QTest::addColumn<QList<QByteArray>>("greeting");
        QTest::newRow("in two arrivals")
            << QList<QByteArray>{"200 news server", " ready (posting ok)\r\n"};
        QTest::newRow("cut between CR and LF") << QList<QByteArray>{"200 ready\r", "\n"};
    }
    void logOnWaitsForTheGreeting()
    {
        // The user name goes out only once the greeting's line is complete.
        QFETCH(QList<QByteArray>, greeting);
        PostingFixture f;
        FakeNntpServer server;
        server.greetingPieces = greeting;
        server.watchClient(&f.conv.ws());
        bool wholeGreetingFirst = false;
        server.onCommand = [&](FakeNntpServer& srv, const QByteArray& line) {
            if (line.startsWith("authinfo user"))
                wholeGreetingFirst = srv.splitsConfirmed();
            return false;
        };
        ServerConnection connection;
        connection.port = server.port();
        f.conv.s.postNews = true;
        const auto outcome = f.conv.connectAndLogOn("127.0.0.1", connection, "joe", "secret", 30,
                                                    NntpConversation::LogOnKind::Posting);
        QCOMPARE(outcome, NntpConversation::LogOnOutcome::LoggedOn);
        QVERIFY(server.splitsConfirmed());
        QVERIFY(wholeGreetingFirst);
        QVERIFY(f.conv.s.greeted);
        QCOMPARE(server.commands, (QList<QByteArray>{"authinfo user joe", "authinfo pass secret"}));
    }

    void logOnWithoutAGreeting()
    {
        // No greeting within the time-out: the log-on fails with the authentication message,
        // and nothing was sent.
        PostingFixture f(5000);
        FakeNntpServer server;
        server.greeting.clear();
        ServerConnection connection;
        connection.port = server.port();
        f.conv.s.postNews = true;
        f.conv.s.greeted = true; // left over from an earlier conversation
        const auto outcome = f.conv.connectAndLogOn("127.0.0.1", connection, "joe", "secret", 30,
                                                    NntpConversation::LogOnKind::Posting);
        QCOMPARE(outcome, NntpConversation::LogOnOutcome::LogOnFailed);
        QCOMPARE(f.prompter.texts("info"), QStringList{kAuthFailed});
        QVERIFY(!f.conv.s.greeted);
        QTest::qWait(50);
        QVERIFY(server.commands.isEmpty());
    }

    void logOnFailures_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QByteArray>("userReply");
        QTest::addColumn<QByteArray>("passReply");
        QTest::addColumn<QList<QByteArray>>("commands");
        auto row = [](const char* name, const QString& user, const QString& pass,
                      const QByteArray& userReply, const QByteArray& passReply,
                      const QList<QByteArray>& commands) {
            QTest::newRow(name) << user << pass << userReply << passReply << commands;
        };
        row("281 without 381", "joe", "pw", "281 welcome\r\n", "", {"authinfo user joe"});
        row("wrong password", "joe", "pw", "381 more\r\n", "481 Authentication failed\r\n",
            {"authinfo user joe", "authinfo pass pw"});
        row("line break in user", "joe\r\nPOST", "pw", "", "", {});
        row("line break in password", "joe", "pw\nQUIT", "", "", {});
        row("NUL in user", QString::fromUtf8("joe\0x", 5), "pw", "", "", {});
        row("NUL in password", "joe", QString::fromUtf8("p\0w", 3), "", "", {});
    }
    void logOnFailures()
    {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QByteArray, userReply);
        QFETCH(QByteArray, passReply);
        QFETCH(QList<QByteArray>, commands);
        PostingFixture f;
        FakeNntpServer server;
        server.onCommand = [&](FakeNntpServer& srv, const QByteArray& line) {
            if (line.startsWith("authinfo user")) {
                srv.send(userReply);
                return true;
            }
            if (line.startsWith("authinfo pass")) {
                srv.send(passReply);
                return true;
            }
            return false;
        };
        ServerConnection connection;
        connection.port = server.port();
        f.conv.s.postNews = true;
        const auto outcome = f.conv.connectAndLogOn("127.0.0.1", connection, user, pass, 30,
                                                    NntpConversation::LogOnKind::Posting);
        QCOMPARE(outcome, NntpConversation::LogOnOutcome::LogOnFailed);
        QCOMPARE(f.prompter.texts("info"), QStringList{kAuthFailed});
        const bool nul = user.contains(QChar(0)) || pass.contains(QChar(0));
        QCOMPARE(f.display.logContains("WARNING [USERNAME OR PASSWORD HOLDS A LINE BREAK]"),
                 commands.isEmpty() && !nul);
        QCOMPARE(f.display.logContains("WARNING [USERNAME OR PASSWORD HOLDS A NUL]"), nul);
        f.conv.failureCleanup();
        QTRY_COMPARE_WITH_TIMEOUT(server.commands.size(), commands.size() + 1, 5000);
        QCOMPARE(server.commands, commands + QList<QByteArray>{"QUIT"});
        QVERIFY(f.conv.s.aborted);
        QVERIFY(!f.conv.s.postNews);
        QCOMPARE(f.display.wizardShown, 1);
        QCOMPARE(f.display.windowClosed, 1);
    }

    void networkDown()
    {
        PostingFixture f;
        f.conv.setSocket(std::make_unique<NetworkDownSocket>());
        ServerConnection connection;
        const auto outcome = f.conv.connectAndLogOn("news.example", connection, "", "", 30,
                                                    NntpConversation::LogOnKind::Posting);
        QCOMPARE(outcome, NntpConversation::LogOnOutcome::NetworkDown);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QString("error"));
        QCOMPARE(f.prompter.calls[0].title, QString("Ravenwire"));
        QCOMPARE(f.prompter.calls[0].text,
                 QString("Network is down. Please check check you network settings and restart "
                         "Ravenwire."));
        QVERIFY(f.display.log.isEmpty());
    }

    // An address stored before its rule was checked is refused when a run or a download
    // connects, with a message that names it; nothing is looked up or connected.
    void storedAddressOutsideTheRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("tab") << QStringLiteral("news\texample");
        QTest::newRow("blank") << QStringLiteral("news example");
        QTest::newRow("control character") << QStringLiteral("news\x01.example");
        QTest::newRow("brackets kept") << QStringLiteral("[::1]");
        QTest::newRow("non-ASCII not converted") << QString::fromUtf8("bücher.example");
    }
    void storedAddressOutsideTheRule()
    {
        QFETCH(QString, address);
        PostingFixture f;
        ServerConnection connection;
        for (auto kind : {NntpConversation::LogOnKind::Posting,
                          NntpConversation::LogOnKind::Download}) {
            f.prompter.calls.clear();
            const auto outcome = f.conv.connectAndLogOn(address, connection, "", "", 30, kind);
            QCOMPARE(outcome, NntpConversation::LogOnOutcome::NetworkDown);
            QCOMPARE(f.conv.ws().state(), QAbstractSocket::UnconnectedState);
            QCOMPARE(f.prompter.calls.size(), 1);
            QCOMPARE(f.prompter.calls[0].kind, QString("error"));
            QCOMPARE(f.prompter.calls[0].text,
                     QStringLiteral("The News Server \"") + address
                         + QStringLiteral("\" is not a host name or address, so Ravenwire did "
                                          "not connect.  Please correct it in the server's "
                                          "properties."));
        }
        QVERIFY(f.display.log.contains(QStringLiteral("WARNING [ADDRESS REFUSED]: the News "
                                                      "Server is not a host name or address")));
    }

    void attemptsAndQuestion_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("attempts");
        QTest::newRow("No at the third") << QList<bool>{} << 3;
        QTest::newRow("Yes, then No at the sixth") << QList<bool>{true} << 6;
    }
    void attemptsAndQuestion()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(int, attempts);
        PostingFixture f;
        auto socket = std::make_unique<CountingSocket>();
        CountingSocket* counting = socket.get();
        f.conv.setSocket(std::move(socket));
        ServerConnection connection;
        connection.port = refusedPort();
        f.prompter.answers = answers;
        const auto outcome = f.conv.connectAndLogOn("127.0.0.1", connection, "", "", 5,
                                                    NntpConversation::LogOnKind::Posting);
        QCOMPARE(outcome, NntpConversation::LogOnOutcome::GaveUp);
        const QString question = QStringLiteral(
            "Unable to connect to host -- 127.0.0.1.  Make sure that your phone line is connected "
            "and that you dialed the correct phone number.  Also, ensure that you entered the "
            "correct News Server Name or Address.\r\rIf you think your information is correct and "
            "you want Ravenwire to continue trying to connect, click YES.  Otherwise, click NO.");
        QStringList asked(attempts / 3, question);
        QCOMPARE(f.prompter.texts("ask"), asked);
        // The refused request is made anew on every attempt.
        QCOMPARE(counting->requests, attempts);
        QCOMPARE(f.display.log.count("Attempt Number  " + QString::number(attempts)), 1);
        QCOMPARE(f.display.log.count(" "), attempts - 1);
        QVERIFY(f.display.statuses.contains("Connecting to host 2 seconds"));
    }

    void downloadDifferences()
    {
        PostingFixture f;
        ServerConnection connection;
        connection.port = refusedPort();
        f.conv.connectAndLogOn("127.0.0.1", connection, "", "", 2,
                               NntpConversation::LogOnKind::Download);
        QCOMPARE(f.prompter.texts("ask").size(), 1);
        QVERIFY(f.prompter.texts("ask")[0].endsWith(
            ".\r\rIf you think your settings are correct and want to try and connect again, click "
            "on Yes.  Otherwise, to change your settings, click on No."));

        PostingFixture g;
        FakeNntpServer server;
        ServerConnection otherConnection;
        otherConnection.port = server.port();
        g.display.setStatus("before");
        QCOMPARE(g.conv.connectAndLogOn("127.0.0.1", otherConnection, "", "", 30,
                                        NntpConversation::LogOnKind::Download),
                 NntpConversation::LogOnOutcome::LoggedOn);
        QCOMPARE(g.display.log.last(), QString("Connected to host"));
        QCOMPARE(g.display.animationStarts, 1);
        QVERIFY(!g.display.statuses.contains("Connected to host"));
    }

    void cancelWhileConnecting()
    {
        PostingFixture f(100);
        ServerConnection connection;
        connection.port = refusedPort();
        f.display.onStatus = [&](const QString& status) {
            if (status == "Connecting to host 1 seconds")
                f.conv.s.aborted = true;
        };
        QCOMPARE(f.conv.connectAndLogOn("127.0.0.1", connection, "", "", 30,
                                        NntpConversation::LogOnKind::Posting),
                 NntpConversation::LogOnOutcome::Aborted);
        QVERIFY(f.prompter.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNntpConversation)
#include "tst_nntpconversation.moc"
