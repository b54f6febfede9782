// The test fixtures themselves: the private INN starts, takes an article and shows it in its
// spool; the fake server answers in separate arrivals when asked to.
#include "FakeNntpServer.h"
#include "InnServer.h"

#include <QTcpSocket>
#include <QTest>

namespace {
QByteArray readLine(QTcpSocket& s)
{
    QDeadlineTimer deadline(10000);
    while (!s.canReadLine() && !deadline.hasExpired())
        s.waitForReadyRead(100);
    return s.readLine();
}
} // namespace

class TestSupport : public QObject {
    Q_OBJECT
private slots:
    void innStoresAPostedArticle()
    {
        InnServer inn;
        QVERIFY2(inn.start(InnServer::Mode::Open, {"test.one", "test.two"}), qPrintable(inn.error()));
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, inn.port());
        QVERIFY(s.waitForConnected(5000));
        QVERIFY(readLine(s).startsWith("200 "));
        s.write("POST\r\n");
        QVERIFY(readLine(s).startsWith("340 "));
        s.write("From: a@b.example\r\nNewsgroups: test.one,test.two\r\nSubject: hello\r\n\r\n"
                "..dot\r\nbody\r\n.\r\n");
        QVERIFY(readLine(s).startsWith("240 "));
        const auto one = inn.articles("test.one");
        QCOMPARE(one.size(), 1);
        QVERIFY(one[0].contains("\r\nSubject: hello\r\n"));
        QVERIFY(one[0].contains("\r\n\r\n..dot\r\nbody\r\n"));
        QCOMPARE(inn.articles("test.two").size(), 1);
    }

    void fakeServerSendsPiecesAsSeparateArrivals()
    {
        FakeNntpServer fake;
        fake.greeting.clear();
        fake.onCommand = [](FakeNntpServer& f, const QByteArray& line) {
            if (line != "HELLO")
                return false;
            f.sendInPieces({"24", "0 ok\r\n", "done\r\n"}, 0);
            return true;
        };
        QTcpSocket s;
        QList<QByteArray> arrivals;
        QObject::connect(&s, &QTcpSocket::readyRead, [&] { arrivals << s.readAll(); });
        fake.watchClient(&s);
        s.connectToHost(QHostAddress::LocalHost, fake.port());
        QVERIFY(s.waitForConnected(5000));
        s.write("HELLO\r\n");
        // Even without a gap, each piece waits for the one before it to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(arrivals.size() == 3, 5000);
        QCOMPARE(arrivals, QList<QByteArray>({"24", "0 ok\r\n", "done\r\n"}));
        QVERIFY(fake.splitsConfirmed());
        QCOMPARE(fake.commands, QList<QByteArray>({"HELLO"}));
    }

    // Without a watched client nothing can confirm that the pieces arrived apart.
    void unwatchedSplitsAreNotConfirmed()
    {
        FakeNntpServer fake;
        fake.greeting.clear();
        fake.onCommand = [](FakeNntpServer& f, const QByteArray&) {
            f.sendInPieces({"24", "0 ok\r\n"}, 0);
            return true;
        };
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, fake.port());
        QVERIFY(s.waitForConnected(5000));
        s.write("HELLO\r\n");
        QByteArray all;
        QTRY_VERIFY_WITH_TIMEOUT((all += s.readAll(), all == "240 ok\r\n"), 5000);
        QVERIFY(!fake.splitsConfirmed());
    }
};

QTEST_MAIN(TestSupport)
#include "tst_testsupport.moc"
