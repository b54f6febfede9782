// The test fixtures themselves: the private INN starts, takes an article and shows it in its
// spool; the fake server answers in separate arrivals when asked to.
#include "FakeNntpServer.h"
#include "InnServer.h"
#include "TestCertificates.h"

#include <QSslSocket>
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

    // INN with the test's certificates: STARTTLS on its port and TLS from the first byte on a
    // listener of its own, each verified against the test's CA; the wrong host name is seen.
    void innSpeaksTls()
    {
        TestCertificates certs;
        QVERIFY2(certs.make(), qPrintable(certs.error()));
        InnServer inn;
        QVERIFY2(inn.start(InnServer::Mode::Open, {"test.one"}), qPrintable(inn.error()));
        const auto trusted = certs.files(TestCertificates::Kind::Trusted);
        QVERIFY2(inn.serveCertificate(trusted.cert, trusted.key), qPrintable(inn.error()));
        const quint16 tlsPort = inn.listenTls();
        QVERIFY2(tlsPort, qPrintable(inn.error()));

        QSslSocket starttls;
        QSslConfiguration config = starttls.sslConfiguration();
        config.setCaCertificates(certs.authority());
        starttls.setSslConfiguration(config);
        starttls.connectToHost(QStringLiteral("127.0.0.1"), inn.port());
        QVERIFY(starttls.waitForConnected(5000));
        QVERIFY(readLine(starttls).startsWith("200 "));
        starttls.write("STARTTLS\r\n");
        QVERIFY(readLine(starttls).startsWith("382 "));
        starttls.startClientEncryption();
        QVERIFY2(starttls.waitForEncrypted(10000), qPrintable(starttls.errorString()));
        starttls.write("MODE READER\r\n");
        QVERIFY(readLine(starttls).startsWith("200 "));

        QSslSocket tls;
        tls.setSslConfiguration(config);
        tls.connectToHostEncrypted(QStringLiteral("127.0.0.1"), tlsPort);
        QVERIFY2(tls.waitForEncrypted(10000), qPrintable(tls.errorString()));
        QVERIFY(readLine(tls).startsWith("200 "));
        QCOMPARE(tls.peerCertificate(), certs.certificate(TestCertificates::Kind::Trusted));

        // Each connection reads the certificate anew.
        const auto wrong = certs.files(TestCertificates::Kind::WrongHost);
        QVERIFY(inn.serveCertificate(wrong.cert, wrong.key));
        QSslSocket mismatch;
        mismatch.setSslConfiguration(config);
        QList<QSslError> errors;
        QObject::connect(&mismatch, &QSslSocket::sslErrors,
                         [&](const QList<QSslError>& e) { errors = e; });
        mismatch.connectToHostEncrypted(QStringLiteral("127.0.0.1"), tlsPort);
        QVERIFY(!mismatch.waitForEncrypted(10000));
        QVERIFY(!errors.isEmpty());
        QCOMPARE(errors.first().error(), QSslError::HostNameMismatch);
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
