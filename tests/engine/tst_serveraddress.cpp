// Server addresses as the user types them, the ports and the security names, as tables.
#include "engine/ServerAddress.h"
#include "store/ServerRow.h"

#include <QtTest>

class TestServerAddress : public QObject {
    Q_OBJECT
private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port"); // 0: none given
        QTest::newRow("host") << "news.example.com" << true << "news.example.com" << 0;
        QTest::newRow("host and port") << "news.example.com:563" << true << "news.example.com"
                                       << 563;
        QTest::newRow("blanks around") << "  host:119 " << true << "host" << 119;
        QTest::newRow("IPv4 and port") << "127.0.0.1:1119" << true << "127.0.0.1" << 1119;
        QTest::newRow("IPv6 in brackets, port") << "[::1]:119" << true << "::1" << 119;
        QTest::newRow("IPv6 in brackets") << "[fe80::1]" << true << "fe80::1" << 0;
        QTest::newRow("bare IPv6") << "::1" << true << "::1" << 0;
        QTest::newRow("port 0") << "host:0" << false << "" << 0;
        QTest::newRow("port too big") << "host:70000" << false << "" << 0;
        QTest::newRow("empty port") << "host:" << false << "" << 0;
        QTest::newRow("port not a number") << "host:nntp" << false << "" << 0;
        QTest::newRow("no host") << ":119" << false << "" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("unclosed bracket") << "[::1:119" << false << "" << 0;
        QTest::newRow("text after the bracket") << "[::1]x" << false << "" << 0;
        QTest::newRow("blank inside") << "news example" << false << "" << 0;
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, host);
        QFETCH(int, port);
        const std::optional<ServerAddress> a = parseServerAddress(text);
        QCOMPARE(a.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(a->host, host);
        QCOMPARE(int(a->port.value_or(0)), port);
    }

    void ports_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port"); // 0: refused
        QTest::newRow("119") << "119" << 119;
        QTest::newRow("blanks") << " 563 " << 563;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("65535") << "65535" << 65535;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("65536") << "65536" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("sign") << "+119" << 0;
        QTest::newRow("letters") << "12a" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void ports()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        QCOMPARE(int(parsePort(text).value_or(0)), port);
    }

    // How a stored row is reached: a port written in its address wins over the Port column (a
    // row from before that column holds its default, 119); a Port that is no port gives the
    // usual one of the security.
    void endpoints_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("storedPort");
        QTest::addColumn<QString>("security");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host:563 in an old row") << "news.example:563" << 119 << "None"
                                                << "news.example" << 563;
        QTest::newRow("[::1]:1119") << "[::1]:1119" << 119 << "None" << "::1" << 1119;
        QTest::newRow("port 0, TLS") << "news.example" << 0 << "TLS" << "news.example" << 563;
        QTest::newRow("port 0, STARTTLS") << "news.example" << 0 << "STARTTLS"
                                          << "news.example" << 119;
        QTest::newRow("port 70000, TLS") << "news.example" << 70000 << "TLS" << "news.example"
                                         << 563;
        QTest::newRow("the Port column") << "news.example" << 8119 << "STARTTLS"
                                         << "news.example" << 8119;
        QTest::newRow("blanks around") << " 127.0.0.1 " << 1119 << "None" << "127.0.0.1" << 1119;
    }
    void endpoints()
    {
        QFETCH(QString, address);
        QFETCH(int, storedPort);
        QFETCH(QString, security);
        QFETCH(QString, host);
        QFETCH(int, port);
        ServerRow row;
        row.address = address;
        row.port = storedPort;
        row.security = security;
        row.trustedCertificate = QStringLiteral(" AB:CD ");
        const ServerEndpoint e = endpointOf(row);
        QCOMPARE(e.host, host);
        QCOMPARE(int(e.connection.port), port);
        QCOMPARE(e.connection.security, securityFromName(security));
        QCOMPARE(e.connection.trustedCertificate, QStringLiteral("AB:CD"));
    }

    void securities()
    {
        for (auto s : {ConnectionSecurity::None, ConnectionSecurity::StartTls,
                       ConnectionSecurity::Tls})
            QCOMPARE(securityFromName(securityName(s)), s);
        QCOMPARE(securityFromName(QStringLiteral("starttls")), ConnectionSecurity::StartTls);
        QCOMPARE(securityFromName(QString()), ConnectionSecurity::None);
        QCOMPARE(usualPort(ConnectionSecurity::None), quint16(119));
        QCOMPARE(usualPort(ConnectionSecurity::StartTls), quint16(119));
        QCOMPARE(usualPort(ConnectionSecurity::Tls), quint16(563));
    }
};

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
