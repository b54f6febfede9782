// The relay in front of a private INN: it relays a conversation (with and without a delay),
// refuses the connections beyond its limit in each of the three ways providers do, cuts a
// chosen connection in the middle of an article, and closes everything when it goes.
#include "InnServer.h"
#include "NntpRelay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {
QByteArray readLine(QTcpSocket& s)
{
    QDeadlineTimer deadline(10000);
    while (!s.canReadLine() && !deadline.hasExpired() && s.state() == QAbstractSocket::ConnectedState)
        s.waitForReadyRead(100);
    return s.readLine();
}

// True once the other end has closed the connection (within ten seconds).
bool closedByPeer(QTcpSocket& s)
{
    QDeadlineTimer deadline(10000);
    while (s.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        s.waitForReadyRead(100);
    return s.state() == QAbstractSocket::UnconnectedState;
}

std::unique_ptr<QTcpSocket> connectTo(quint16 port)
{
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress::LocalHost, port);
    if (!s->waitForConnected(5000))
        return nullptr;
    return s;
}

// Waits (at most ten seconds) until `done` holds.
template <typename Done>
bool waitUntil(Done done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(10);
    return done();
}

int openFileCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

const QByteArray kInnGreeting = "InterNetNews NNRP server";
const QByteArray kArticle = "From: relay@example.com\r\nNewsgroups: relay.two\r\n"
                            "Subject: through the relay\r\n\r\n"
                            + QByteArray(76, 'x') + "\r\n" + QByteArray(76, 'y') + "\r\n.\r\n";
} // namespace

class TestNntpRelay : public QObject {
    Q_OBJECT
    InnServer inn;

private slots:
    void initTestCase()
    {
        QVERIFY2(inn.start(InnServer::Mode::Open, {"relay.one", "relay.two"}),
                 qPrintable(inn.error()));
    }

    void relaysAConversation_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("no delay") << 0;
        QTest::newRow("15 ms each way") << 15;
    }
    void relaysAConversation()
    {
        QFETCH(int, delayMs);
        NntpRelay relay(inn.port(), std::chrono::milliseconds(delayMs));
        QVERIFY(relay.port());
        auto s = connectTo(relay.port());
        QVERIFY(s);
        QVERIFY(readLine(*s).contains(kInnGreeting));
        QElapsedTimer timer;
        timer.start();
        s->write("MODE READER\r\n");
        const QByteArray reply = readLine(*s);
        const qint64 roundTrip = timer.elapsed();
        QVERIFY2(reply.startsWith("200 ") && reply.contains(kInnGreeting), reply.constData());
        QVERIFY2(roundTrip >= 2 * delayMs, qPrintable(QString::number(roundTrip)));
        QCOMPARE(relay.accepted(), 1);
        QCOMPARE(relay.openNow(), 1);
        QCOMPARE(relay.mostOpen(), 1);
        s->write("QUIT\r\n");
        QVERIFY(readLine(*s).startsWith("205"));
        QVERIFY(closedByPeer(*s));
        QVERIFY(waitUntil([&] { return relay.openNow() == 0; }));
        QCOMPARE(relay.mostOpen(), 1);
        QCOMPARE(relay.refused(), 0);
    }

    // With two connections relayed, the third is answered by the relay and closed; once one of
    // the two has gone, a new connection is relayed again.
    void refusesBeyondTheLimit_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QByteArray>("refusal");
        QTest::newRow("400 greeting") << int(NntpRelay::Refusal::Greeting400)
                                      << QByteArray("400 too many connections\r\n");
        QTest::newRow("502 greeting") << int(NntpRelay::Refusal::Greeting502)
                                      << QByteArray("502 too many connections\r\n");
        QTest::newRow("481 to the password") << int(NntpRelay::Refusal::AuthPass481)
                                             << QByteArray("481 too many connections\r\n");
    }
    void refusesBeyondTheLimit()
    {
        QFETCH(int, how);
        QFETCH(QByteArray, refusal);
        NntpRelay relay(inn.port());
        relay.limitConnections(2, NntpRelay::Refusal(how));
        auto first = connectTo(relay.port());
        auto second = connectTo(relay.port());
        QVERIFY(first && second);
        QVERIFY(readLine(*first).contains(kInnGreeting));
        QVERIFY(readLine(*second).contains(kInnGreeting));

        auto third = connectTo(relay.port());
        QVERIFY(third);
        if (NntpRelay::Refusal(how) == NntpRelay::Refusal::AuthPass481) {
            const QByteArray greeting = readLine(*third);
            QVERIFY2(greeting.startsWith("200 ") && !greeting.contains(kInnGreeting),
                     greeting.constData());
            third->write("MODE READER\r\n");
            QVERIFY(readLine(*third).startsWith("200 "));
            third->write("AUTHINFO USER tester\r\n");
            QVERIFY(readLine(*third).startsWith("381 "));
            third->write("AUTHINFO PASS secret\r\n");
        }
        QCOMPARE(readLine(*third), refusal);
        QVERIFY(closedByPeer(*third));
        QCOMPARE(relay.accepted(), 3);
        QCOMPARE(relay.refused(), 1);
        QCOMPARE(relay.mostOpen(), 2);

        // The two relayed connections still work.
        second->write("MODE READER\r\n");
        QVERIFY(readLine(*second).contains(kInnGreeting));

        first->write("QUIT\r\n");
        QVERIFY(closedByPeer(*first));
        QVERIFY(waitUntil([&] { return relay.openNow() == 1; }));
        auto fourth = connectTo(relay.port());
        QVERIFY(fourth);
        QVERIFY(readLine(*fourth).contains(kInnGreeting));
        QCOMPARE(relay.refused(), 1);
        QCOMPARE(relay.mostOpen(), 2);
    }

    // The second connection is cut after the bytes given from its first 340 reply on: the
    // client sees the connection end without a reply, and INN stores an article only when the
    // cut came after its last byte. The first connection and a later one post whole articles.
    void cutsAConnectionMidArticle_data()
    {
        QTest::addColumn<qint64>("cutBytes");
        QTest::addColumn<int>("posts");    // POSTs on the connection cut, the last one cut
        QTest::addColumn<int>("storedCut"); // articles INN stores from it
        const qint64 size = kArticle.size();
        QTest::newRow("100 bytes in") << qint64(100) << 1 << 0;
        QTest::newRow("one byte short of the end") << size - 1 << 1 << 0;
        QTest::newRow("at the end, the reply lost") << size << 1 << 1;
        // The next POST command's 6 bytes count too.
        QTest::newRow("in the second article") << size + 6 + 100 << 2 << 1;
    }
    void cutsAConnectionMidArticle()
    {
        QFETCH(qint64, cutBytes);
        QFETCH(int, posts);
        QFETCH(int, storedCut);
        const qsizetype before = inn.articles("relay.two").size();
        NntpRelay relay(inn.port());
        relay.cutConnection(2, cutBytes);
        const auto post = [&](QTcpSocket& s) {
            s.write("POST\r\n");
            if (!readLine(s).startsWith("340"))
                return QByteArray("no 340");
            s.write(kArticle);
            return readLine(s);
        };

        auto whole = connectTo(relay.port());
        auto cut = connectTo(relay.port());
        QVERIFY(whole && cut);
        QVERIFY(readLine(*whole).contains(kInnGreeting));
        QVERIFY(readLine(*cut).contains(kInnGreeting));
        // Commands before the article are not counted.
        cut->write("MODE READER\r\n");
        QVERIFY(readLine(*cut).contains(kInnGreeting));
        QVERIFY(post(*whole).startsWith("240"));

        for (int i = 1; i < posts; ++i)
            QVERIFY(post(*cut).startsWith("240"));
        QVERIFY(!relay.cutDone());
        QCOMPARE(post(*cut), QByteArray());
        QVERIFY(closedByPeer(*cut));
        QVERIFY(relay.cutDone());
        QVERIFY(waitUntil([&] { return relay.openNow() == 1; }));

        auto again = connectTo(relay.port());
        QVERIFY(again);
        QVERIFY(readLine(*again).contains(kInnGreeting));
        QVERIFY(post(*again).startsWith("240"));
        const qsizetype expected = before + 2 + storedCut;
        QVERIFY(waitUntil([&] { return inn.articles("relay.two").size() >= expected; }));
        QCOMPARE(inn.articles("relay.two").size(), expected);
        QCOMPARE(relay.accepted(), 3);
    }

    // The relay goes with connections open, relayed and refused: each client sees its
    // connection end, and no file descriptor is left open.
    void closesEverythingWhenItGoes()
    {
        const int filesBefore = openFileCount();
        auto relay = std::make_unique<NntpRelay>(inn.port(), std::chrono::milliseconds(15));
        relay->limitConnections(1, NntpRelay::Refusal::AuthPass481);
        auto relayed = connectTo(relay->port());
        auto refused = connectTo(relay->port());
        QVERIFY(relayed && refused);
        QVERIFY(readLine(*relayed).contains(kInnGreeting));
        QVERIFY(readLine(*refused).startsWith("200 "));
        relayed->write("MODE READER\r\n"); // still on its way when the relay goes
        QElapsedTimer timer;
        timer.start();
        relay.reset();
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(closedByPeer(*relayed));
        QVERIFY(closedByPeer(*refused));
        relayed.reset();
        refused.reset();
        QCOMPARE(openFileCount(), filesBefore);
    }
};

QTEST_GUILESS_MAIN(TestNntpRelay)
#include "tst_nntprelay.moc"
