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
        // The host rule: IP addresses, and names of letters, digits, "-" and "_" joined by ".".
        QTest::newRow("labels with - and _") << "news_1.my-isp.example:119" << true
                                             << "news_1.my-isp.example" << 119;
        QTest::newRow("capitals kept") << "News.Example" << true << "News.Example" << 0;
        QTest::newRow("one label") << "localhost" << true << "localhost" << 0;
        QTest::newRow("non-ASCII name to ASCII") << QString::fromUtf8("news.bücher.example:563")
                                                 << true << "news.xn--bcher-kva.example" << 563;
        QTest::newRow("IPv6 with a zone") << "[fe80::1%eth0]:119" << true << "fe80::1%eth0"
                                          << 119;
        QTest::newRow("IPv4 in IPv6") << "[::ffff:127.0.0.1]" << true << "::ffff:127.0.0.1" << 0;
        QTest::newRow("63-character label")
            << QString(63, 'a') + ".example" << true << QString(63, 'a') + ".example" << 0;
        QTest::newRow("64-character label") << QString(64, 'a') + ".example" << false << "" << 0;
        QTest::newRow("name over 253") << (QString(60, 'a') + '.').repeated(5) + "example"
                                       << false << "" << 0;
        QTest::newRow("[x:5] with brackets") << "[x:5]" << false << "" << 0;
        QTest::newRow("[x:5] and a port") << "[x:5]:119" << false << "" << 0;
        QTest::newRow("IPv4 in brackets") << "[127.0.0.1]:119" << false << "" << 0;
        QTest::newRow("bare colons, not IPv6") << "a:b:c" << false << "" << 0;
        QTest::newRow("tab inside") << "news\texample" << false << "" << 0;
        QTest::newRow("tab inside the port") << "news.example:\t119" << false << "" << 0;
        QTest::newRow("control character") << "news\x01.example" << false << "" << 0;
        QTest::newRow("tab in brackets") << "[::1\t]" << false << "" << 0;
        QTest::newRow("non-ASCII digit in brackets") << QString::fromUtf8("[::\u0661]") << false
                                                     << "" << 0;
        QTest::newRow("zone with a blank") << "[fe80::1%et h0]" << false << "" << 0;
        QTest::newRow("empty label") << "news..example" << false << "" << 0;
        QTest::newRow("leading dot") << ".example" << false << "" << 0;
        QTest::newRow("trailing dot") << "news.example." << false << "" << 0;
        QTest::newRow("slash") << "news.example/x" << false << "" << 0;
        QTest::newRow("user@host") << "joe@news.example" << false << "" << 0;
        QTest::newRow("percent in a name") << "news%20example" << false << "" << 0;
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

    // A stored row whose address fails the rule keeps it as it is, to be refused when a
    // connection is requested; "x:5" (as "[x:5]" was once stored) is host x, port 5.
    void storedAddressesThatFailTheRule()
    {
        ServerRow row;
        row.address = QStringLiteral("news\texample");
        QCOMPARE(endpointOf(row).host, QStringLiteral("news\texample"));
        QVERIFY(!reachableHost(endpointOf(row).host));
        row.address = QStringLiteral("x:5");
        QCOMPARE(endpointOf(row).host, QStringLiteral("x"));
        QCOMPARE(int(endpointOf(row).connection.port), 5);
        QCOMPARE(reachableHost(QStringLiteral("::1")), QStringLiteral("::1"));
        QCOMPARE(reachableHost(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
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
