// Encrypted connections with the real steady clock: posting runs over TLS and STARTTLS into a
// private INN with the test's own certificates, the certificate cases (trusted, asked, kept,
// changed), and a recording peer that shows what is sent before the connection is encrypted.
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/CertificateCheck.h"
#include "engine/NntpConversation.h"
#include "engine/PostingRun.h"
#include "engine/PostingSettings.h"
#include "store/DatabaseConnection.h"
#include "store/PasswordVault.h"
#include "store/ServerRow.h"
#include "store/ServerStatements.h"

#include "FakeNntpServer.h"
#include "InnServer.h"
#include "OpenSslServer.h"
#include "RecordingDisplay.h"
#include "ScriptedPrompter.h"
#include "StoreShortcuts.h"
#include "TempProgramDir.h"
#include "TestCertificates.h"
#include "TestFiles.h"
#include "TestPostingSettings.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using Kind = TestCertificates::Kind;
const QString kPostDB = QStringLiteral("rwPostDB");
const QString kGroup = QStringLiteral("rw.tls.test");

QStringList poolGroups()
{
    QStringList out;
    for (int i = 1; i <= 40; ++i)
        out << QStringLiteral("rw.tls.pool") + QString::number(i);
    return out;
}

// A program folder whose rw.mdb holds server 1 (as the server editor stores it) with one list
// of one group, and a conversation on the real steady clock that trusts the test's CA besides
// the system's.
class TlsFixture {
public:
    explicit TlsFixture(const TestCertificates& certs)
    {
        conv.addCaCertificates(certs.authority());
        settings.timeout = 10;
        settings.subjectList = {QStringLiteral("Over TLS")};
        settings.messageText = QStringLiteral("Hello, encrypted.");
    }
    ~TlsFixture() { closeConnection(kPostDB); }

    bool makeDatabase(ConnectionSecurity security, quint16 port)
    {
        if (!createDatabaseFile(dir.paths().databaseFile()))
            return false;
        bool ok = false;
        {
            QSqlDatabase db = openConnection(dir.paths().databaseFile(), QStringLiteral("fixture"));
            PasswordVault vault(dir.paths());
            ServerRow row;
            row.description = QStringLiteral("Local");
            row.address = settings.host;
            row.username = settings.user.isEmpty() ? QStringLiteral(" ") : settings.user;
            row.password = settings.pass.isEmpty() ? QStringLiteral(" ") : settings.pass;
            row.email = QStringLiteral(" ");
            row.port = port;
            row.security = securityName(security);
            int id = 0;
            QString error;
            QSqlQuery q(db);
            ok = ServerStatements::insertServer(db, vault, row, id, error) && id == 1
                 && q.prepare(QStringLiteral(
                     "INSERT INTO tblMaster (Details, ServerID, List1) VALUES (?, 1, 'Y')"))
                 && (q.addBindValue(kGroup), q.exec());
        }
        closeConnection(QStringLiteral("fixture"));
        return ok && readConnection();
    }
    // settings.connection as the wizard takes it from the stored row before a run.
    bool readConnection()
    {
        bool ok = false;
        {
            QSqlDatabase db = openConnection(dir.paths().databaseFile(), QStringLiteral("fixture"));
            PasswordVault vault(dir.paths());
            ServerRow row;
            ok = ServerStatements::readServer(db, vault, 1, row);
            if (ok)
                settings.connection = endpointOf(row).connection;
        }
        closeConnection(QStringLiteral("fixture"));
        return ok;
    }
    void post()
    {
        display.log.clear();
        prompter.calls.clear();
        doPosts(conv, settings, dir.paths());
        closeConnection(kPostDB);
    }
    QStringList encryptionLines() const
    {
        return display.log.filter(QRegularExpression(QStringLiteral("^  Encrypted: .+, cipher .+")));
    }

    TempProgramDir dir;
    RecordingDisplay display;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    NntpConversation conv{display, prompter, pump, clock};
    PostingSettings settings = testPostingSettings();
};
} // namespace

class TestTls : public QObject {
    Q_OBJECT
    TestCertificates certs_;
    InnServer inn_;
    quint16 tlsPort_ = 0;

    void serve(Kind kind)
    {
        const auto files = certs_.files(kind);
        QVERIFY2(inn_.serveCertificate(files.cert, files.key), qPrintable(inn_.error()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(certs_.make(), qPrintable(certs_.error()));
        QVERIFY2(inn_.start(InnServer::Mode::Auth, QStringList{kGroup} + poolGroups(),
                            QStringLiteral("tester:secret")),
                 qPrintable(inn_.error()));
        serve(Kind::Trusted);
        tlsPort_ = inn_.listenTls();
        QVERIFY2(tlsPort_, qPrintable(inn_.error()));
    }
    void cleanupTestCase() { inn_.stop(); }
    void init() { serve(Kind::Trusted); }

    // A run over TLS and one over STARTTLS, each logging on with AUTHINFO: INN stores the
    // article, the log names the protocol and cipher, and nothing is asked.
    void postsEncryptedIntoInn_data()
    {
        QTest::addColumn<int>("security");
        QTest::newRow("TLS") << int(ConnectionSecurity::Tls);
        QTest::newRow("STARTTLS") << int(ConnectionSecurity::StartTls);
    }
    void postsEncryptedIntoInn()
    {
        QFETCH(int, security);
        const auto chosen = ConnectionSecurity(security);
        TlsFixture f(certs_);
        f.settings.user = QStringLiteral("tester");
        f.settings.pass = QStringLiteral("secret");
        f.settings.subjectList = {QStringLiteral("Encrypted ") + securityName(chosen)};
        QVERIFY(f.makeDatabase(chosen, chosen == ConnectionSecurity::Tls ? tlsPort_ : inn_.port()));
        const int before = int(inn_.articles(kGroup).size());
        f.post();

        QCOMPARE(f.conv.s.failCount, 0);
        QCOMPARE(f.conv.s.postCount, 1);
        const QList<QByteArray> stored = inn_.articles(kGroup);
        QCOMPARE(int(stored.size()), before + 1);
        QVERIFY(stored.last().contains("\r\nSubject: Encrypted " + securityName(chosen).toUtf8()
                                       + "\r\n"));
        QCOMPARE(f.encryptionLines().size(), 1);
        QVERIFY2(f.encryptionLines()[0].contains(QStringLiteral("TLSv1.")),
                 qPrintable(f.encryptionLines()[0]));
        QVERIFY(f.display.log.indexOf(f.encryptionLines()[0])
                < f.display.log.indexOf(QStringLiteral("Checking Password...")));
        QVERIFY(f.prompter.texts("ask").isEmpty());
        QVERIFY(f.display.log.filter(QStringLiteral("NOT ENCRYPTED")).isEmpty());
    }

    // A certificate that does not verify asks, naming the reason and the fingerprint; Yes keeps
    // the fingerprint with the server and the run posts; the next run does not ask; a
    // certificate changed after that is refused and reported (even one the CA signed), and
    // nothing is posted.
    void trustedOnceThenChanged_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong host name")
            << int(Kind::WrongHost)
            << QStringLiteral("The host name did not match any of the valid hosts");
        QTest::newRow("self-signed") << int(Kind::SelfSigned) << QStringLiteral("self-signed");
    }
    void trustedOnceThenChanged()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        serve(Kind(kind));
        const QSslCertificate presented = certs_.certificate(Kind(kind));
        const QString fingerprint = certificateFingerprint(presented);
        TlsFixture f(certs_);
        f.settings.user = QStringLiteral("tester");
        f.settings.pass = QStringLiteral("secret");
        QVERIFY(f.makeDatabase(ConnectionSecurity::Tls, tlsPort_));
        const int before = int(inn_.articles(kGroup).size());

        f.prompter.answers = {true};
        f.post();
        const QStringList asked = f.prompter.texts("ask");
        QCOMPARE(asked.size(), 1);
        // Only a deliberate Yes trusts: Enter and Escape answer No.
        QVERIFY(f.prompter.calls[0].defaultNo);
        QVERIFY2(asked[0].contains(reason), qPrintable(asked[0]));
        QVERIFY(asked[0].contains(fingerprint));
        QCOMPARE(fingerprint.size(), 32 * 3 - 1);
        QCOMPARE(f.conv.s.failCount, 0);
        QCOMPARE(int(inn_.articles(kGroup).size()), before + 1);
        QVERIFY(f.readConnection());
        QCOMPARE(f.settings.connection.trustedCertificate, fingerprint);

        f.post();
        QVERIFY(f.prompter.texts("ask").isEmpty());
        QCOMPARE(f.conv.s.failCount, 0);
        QCOMPARE(int(inn_.articles(kGroup).size()), before + 2);

        serve(Kind::Changed);
        f.post();
        QVERIFY(f.prompter.texts("ask").isEmpty());
        const QStringList told = f.prompter.texts("info");
        QCOMPARE(told.size(), 1);
        QVERIFY(told[0].contains(QStringLiteral("not the one you chose to trust")));
        QVERIFY(told[0].contains(certificateFingerprint(certs_.certificate(Kind::Changed))));
        QVERIFY(told[0].contains(fingerprint));
        QCOMPARE(f.display.log.filter(QStringLiteral("WARNING [CERTIFICATE REFUSED]")).size(), 1);
        QVERIFY(f.display.log.filter(QStringLiteral("Checking Password...")).isEmpty());
        QCOMPARE(int(inn_.articles(kGroup).size()), before + 2);
        QVERIFY(f.readConnection());
        QCOMPARE(f.settings.connection.trustedCertificate, fingerprint);
    }

    // Over several connections the certificate question is asked once, on the first; the
    // others take the certificate the user trusted and post over TLS without a question.
    void severalConnectionsAskOnce()
    {
        serve(Kind::SelfSigned);
        TlsFixture f(certs_);
        f.settings.user = QStringLiteral("tester");
        f.settings.pass = QStringLiteral("secret");
        QVERIFY(f.makeDatabase(ConnectionSecurity::Tls, tlsPort_));
        {
            QSqlDatabase db = openConnection(f.dir.paths().databaseFile(), QStringLiteral("more"));
            QSqlQuery q(db);
            QVERIFY(q.prepare(QStringLiteral(
                "INSERT INTO tblMaster (Details, ServerID, List1) VALUES (?, 1, 'Y')")));
            for (const QString& g : poolGroups()) {
                q.addBindValue(g);
                QVERIFY(q.exec());
            }
        }
        closeConnection(QStringLiteral("more"));
        // Posts large enough that the others log on while the first is still posting.
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/a.bin", randomBytes(300 * 1024, 8)));
        f.settings.attachFromDirectory = true;
        f.settings.attachmentDirectory = att.path();
        f.settings.connections = 4;
        f.prompter.answers = {true};
        f.post();
        QCOMPARE(f.prompter.texts("ask").size(), 1);
        QCOMPARE(f.conv.s.postCount, 1 + int(poolGroups().size()));
        QCOMPARE(f.conv.s.failCount, 0);
        for (const QString& g : poolGroups())
            QCOMPARE(inn_.articles(g).size(), 2);
        QVERIFY(!f.display.log.filter(QRegularExpression("^\\[[234]\\] Posting to")).isEmpty());
        QVERIFY(!f.display.log.filter(QRegularExpression("^\\[[234]\\]   Encrypted: ")).isEmpty());
    }

    // The recording peer: a trusted certificate is spoken to at once; one that does not verify
    // is asked about, and No sends nothing more (no AUTHINFO, no article), over TLS and after
    // STARTTLS alike.
    void untrustedAnsweredNoSendsNothing_data()
    {
        QTest::addColumn<int>("security");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QList<QByteArray>>("commandsBefore");
        const QList<QByteArray> none;
        const QList<QByteArray> startTls{"STARTTLS"};
        QTest::newRow("TLS, trusted") << int(ConnectionSecurity::Tls) << int(Kind::Trusted)
                                      << false << none;
        QTest::newRow("TLS, wrong host") << int(ConnectionSecurity::Tls) << int(Kind::WrongHost)
                                         << true << none;
        QTest::newRow("TLS, self-signed") << int(ConnectionSecurity::Tls) << int(Kind::SelfSigned)
                                          << true << none;
        QTest::newRow("STARTTLS, self-signed") << int(ConnectionSecurity::StartTls)
                                               << int(Kind::SelfSigned) << true << startTls;

    }
    void untrustedAnsweredNoSendsNothing()
    {
        QFETCH(int, security);
        QFETCH(int, kind);
        QFETCH(bool, asks);
        QFETCH(QList<QByteArray>, commandsBefore);
        FakeNntpServer fake;
        const auto files = certs_.files(Kind(kind));
        QVERIFY(fake.serveTls(ConnectionSecurity(security) == ConnectionSecurity::Tls
                                  ? FakeNntpServer::Tls::Implicit
                                  : FakeNntpServer::Tls::StartTls,
                              files.cert, files.key));
        TlsFixture f(certs_);
        f.settings.user = QStringLiteral("joe");
        f.settings.pass = QStringLiteral("secret");
        QVERIFY(f.makeDatabase(ConnectionSecurity(security), fake.port()));
        f.prompter.answers = {false};
        f.post();

        QCOMPARE(f.prompter.texts("ask").size(), asks ? 1 : 0);
        if (!asks) {
            QCOMPARE(fake.commands.value(0), QByteArray("authinfo user joe"));
            QCOMPARE(fake.articles.size(), 1);
            return;
        }
        QCOMPARE(fake.commands, commandsBefore);
        QVERIFY(fake.articles.isEmpty());
        QCOMPARE(fake.encryptedConnections, 0);
        QVERIFY(!f.conv.isConnected());
        QCOMPARE(f.display.log.filter(QStringLiteral("WARNING [CERTIFICATE NOT TRUSTED]")).size(),
                 1);
        QVERIFY(f.readConnection());
        QVERIFY(f.settings.connection.trustedCertificate.isEmpty());
    }

    // A certificate below this machine's policy (a 1024-bit RSA key, a SHA-1 signature), even
    // one the CA signed, is never offered to be trusted: it is refused with a message naming
    // why, and nothing is sent.
    void belowThePolicyIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("1024-bit key") << int(Kind::WeakKey) << QStringLiteral("the key is too weak");
        QTest::newRow("SHA-1") << int(Kind::Sha1Signed) << QStringLiteral("signed with SHA-1");
    }
    void belowThePolicyIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        const auto files = certs_.files(Kind(kind));
        OpenSslServer server;
        QVERIFY2(server.start(files.cert, files.key), qPrintable(server.error()));
        TlsFixture f(certs_);
        f.settings.user = QStringLiteral("joe");
        f.settings.pass = QStringLiteral("secret");
        QVERIFY(f.makeDatabase(ConnectionSecurity::Tls, server.port()));
        f.prompter.answers = {true};
        f.post();

        QVERIFY(f.prompter.texts("ask").isEmpty());
        const QStringList told = f.prompter.texts("info");
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(QStringLiteral("below the security policy of this computer: ")
                                  + reason + '.'),
                 qPrintable(told[0]));
        QVERIFY(told[0].contains(certificateFingerprint(certs_.certificate(Kind(kind)))));
        QCOMPARE(f.display.log.filter(QStringLiteral("WARNING [CERTIFICATE REFUSED]")).size(), 1);
        QVERIFY(f.display.log.filter(QStringLiteral("Certificate trusted")).isEmpty());
        QCOMPARE(f.conv.s.postCount, 0);
        QVERIFY(f.readConnection());
        QVERIFY(f.settings.connection.trustedCertificate.isEmpty());
        // Not even a fingerprint stored before makes it acceptable.
        const QString pin = certificateFingerprint(certs_.certificate(Kind(kind)));
        QCOMPARE(judgeCertificate(certs_.certificate(Kind(kind)), {}, pin),
                 CertificateVerdict::BelowPolicy);
        QCOMPARE(policyShortfall(certs_.certificate(Kind::Trusted)), QString());
        QCOMPARE(policyShortfall(certs_.certificate(Kind(kind))), reason);
    }

    // A stored fingerprint accepts exactly its certificate, whatever its case and separators;
    // a shortened one, a longer one and one with no hex digits at all are refused, even for a
    // certificate that verifies, and nothing is sent.
    void pinMatchesWhole_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pin"); // "=" the certificate's fingerprint
        QTest::addColumn<bool>("accepted");
        for (const auto& [kind, name] : {std::pair{Kind::SelfSigned, "self-signed"},
                                         std::pair{Kind::Trusted, "verified"}}) {
            const QString pin = certificateFingerprint(certs_.certificate(kind));
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s, %s", name, what) << int(kind);
            };
            row("exact") << pin << true;
            row("lower case, no colons") << pin.toLower().remove(':') << true;
            row("last pair cut off") << pin.left(pin.size() - 3) << false;
            row("first pair only") << pin.left(2) << false;
            row("one pair more") << pin + QStringLiteral(":00") << false;
            row("no hex digits") << QStringLiteral("not my print ;-)") << false;
            row("colons only") << QStringLiteral(":::::") << false;
        }
    }
    void pinMatchesWhole()
    {
        QFETCH(int, kind);
        QFETCH(QString, pin);
        QFETCH(bool, accepted);
        const QSslCertificate presented = certs_.certificate(Kind(kind));
        const QList<QSslError> errors =
            Kind(kind) == Kind::SelfSigned
                ? QList<QSslError>{QSslError(QSslError::SelfSignedCertificate, presented)}
                : QList<QSslError>{};
        QCOMPARE(judgeCertificate(presented, errors, pin),
                 accepted ? CertificateVerdict::Accept : CertificateVerdict::Refuse);

        FakeNntpServer fake;
        const auto files = certs_.files(Kind(kind));
        QVERIFY(fake.serveTls(FakeNntpServer::Tls::Implicit, files.cert, files.key));
        TlsFixture f(certs_);
        f.settings.user = QStringLiteral("joe");
        f.settings.pass = QStringLiteral("secret");
        QVERIFY(f.makeDatabase(ConnectionSecurity::Tls, fake.port()));
        f.settings.connection.trustedCertificate = pin;
        f.post();
        QVERIFY(f.prompter.texts("ask").isEmpty());
        if (accepted) {
            QCOMPARE(fake.articles.size(), 1);
            return;
        }
        QVERIFY(fake.commands.isEmpty());
        QVERIFY(fake.articles.isEmpty());
        QCOMPARE(f.display.log.filter(QStringLiteral("WARNING [CERTIFICATE REFUSED]")).size(), 1);
        QCOMPARE(f.prompter.texts("info").size(), 1);
        QVERIFY(f.prompter.texts("info")[0].contains(QStringLiteral("not the one you chose to "
                                                                    "trust")));
    }

    // STARTTLS refused, not offered or not answered: a message that says so, the connection
    // ended, and never AUTHINFO in the clear.
    void startTlsRefusedSendsNoPassword_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("told");
        QTest::newRow("580") << QByteArray("580 Can not initiate TLS negotiation\r\n")
                             << QStringLiteral("refused STARTTLS or does not offer it (580 Can "
                                               "not initiate TLS negotiation)");
        QTest::newRow("unknown command") << QByteArray("500 What?\r\n")
                                         << QStringLiteral("(500 What?)");
        QTest::newRow("no answer") << QByteArray()
                                   << QStringLiteral("the server did not answer STARTTLS");
    }
    void startTlsRefusedSendsNoPassword()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, told);
        FakeNntpServer fake;
        fake.onCommand = [&](FakeNntpServer& s, const QByteArray& line) {
            if (line == "STARTTLS" && !answer.isEmpty())
                s.send(answer);
            return line == "STARTTLS";
        };
        TlsFixture f(certs_);
        f.settings.user = QStringLiteral("joe");
        f.settings.pass = QStringLiteral("secret");
        f.settings.timeout = 2;
        QVERIFY(f.makeDatabase(ConnectionSecurity::StartTls, fake.port()));
        f.post();

        QCOMPARE(fake.commands, QList<QByteArray>{"STARTTLS"});
        QVERIFY(!fake.received.contains("AUTHINFO"));
        const QStringList info = f.prompter.texts("info");
        QCOMPARE(info.size(), 1);
        QVERIFY2(info[0].contains(told), qPrintable(info[0]));
        QVERIFY(info[0].contains(QStringLiteral("never falls back to an unencrypted connection")));
        QCOMPARE(f.display.log.filter(QStringLiteral("WARNING [NOT ENCRYPTED]")).size(), 1);
    }

    // Lines sent after the "382 " answer but before the encryption (by anyone on the way) are
    // never taken for the server's words: the log-on still sends the password and waits for
    // the encrypted answers, whether the slipped-in line says the log-on succeeded or refuses it.
    void linesBeforeTheHandshakeAreDropped_data()
    {
        QTest::addColumn<QByteArray>("injected");
        QTest::newRow("281") << QByteArray("281 Authentication accepted\r\n");
        QTest::newRow("502") << QByteArray("502 Access denied\r\n");
        QTest::newRow("502 without its line end") << QByteArray("502 Access denied");
    }
    void linesBeforeTheHandshakeAreDropped()
    {
        QFETCH(QByteArray, injected);
        FakeNntpServer fake;
        const auto files = certs_.files(Kind::Trusted);
        QVERIFY(fake.serveTls(FakeNntpServer::Tls::StartTls, files.cert, files.key));
        fake.afterStartTls = injected;
        TlsFixture f(certs_);
        f.settings.user = QStringLiteral("joe");
        f.settings.pass = QStringLiteral("secret");
        QVERIFY(f.makeDatabase(ConnectionSecurity::StartTls, fake.port()));
        f.post();
        QCOMPARE(fake.encryptedConnections, 1);
        QCOMPARE(fake.commands.mid(0, 3), (QList<QByteArray>{"STARTTLS", "authinfo user joe",
                                                             "authinfo pass secret"}));
        QCOMPARE(fake.articles.size(), 1);
        QCOMPARE(f.conv.s.failCount, 0);
        QCOMPARE(f.conv.s.postCount, 1);
        QVERIFY(f.display.log.filter(QStringLiteral("Access denied")).isEmpty());
        QVERIFY(f.prompter.texts("error").isEmpty());
    }

    // A password in the clear is flagged only where it crosses a network; the judgement of a
    // certificate against a trusted fingerprint ignores case and separators of the stored text.
    void plainRules()
    {
        const QHostAddress away(QStringLiteral("192.0.2.7"));
        QVERIFY(passwordGoesUnencrypted(ConnectionSecurity::None, away));
        QVERIFY(passwordGoesUnencrypted(ConnectionSecurity::None,
                                        QHostAddress(QStringLiteral("2001:db8::7"))));
        QVERIFY(!passwordGoesUnencrypted(ConnectionSecurity::None, QHostAddress::LocalHost));
        QVERIFY(!passwordGoesUnencrypted(ConnectionSecurity::None, QHostAddress::LocalHostIPv6));
        QVERIFY(!passwordGoesUnencrypted(ConnectionSecurity::Tls, away));
        QVERIFY(!passwordGoesUnencrypted(ConnectionSecurity::StartTls, away));

        const QSslCertificate self = certs_.certificate(Kind::SelfSigned);
        const QString pin = certificateFingerprint(self);
        const QList<QSslError> failed{QSslError(QSslError::SelfSignedCertificate, self)};
        QCOMPARE(judgeCertificate(self, {}, {}), CertificateVerdict::Accept);
        QCOMPARE(judgeCertificate(self, failed, {}), CertificateVerdict::Ask);
        QCOMPARE(judgeCertificate(self, failed, pin), CertificateVerdict::Accept);
        QCOMPARE(judgeCertificate(self, failed, pin.toLower().remove(':')),
                 CertificateVerdict::Accept);
        QCOMPARE(judgeCertificate(certs_.certificate(Kind::Trusted), {}, pin),
                 CertificateVerdict::Refuse);
        QCOMPARE(judgeCertificate(QSslCertificate(), {}, {}), CertificateVerdict::Refuse);
    }

    // In the clear to this machine the password goes without the warning (it crosses no
    // network), and the log names no encryption.
    void clearOnLoopbackHasNoWarning()
    {
        TlsFixture f(certs_);
        f.settings.user = QStringLiteral("tester");
        f.settings.pass = QStringLiteral("secret");
        QVERIFY(f.makeDatabase(ConnectionSecurity::None, inn_.port()));
        f.post();
        QCOMPARE(f.conv.s.failCount, 0);
        QVERIFY(f.display.log.contains(QStringLiteral("Checking Password...")));
        QVERIFY(f.display.log.filter(QStringLiteral("NOT ENCRYPTED")).isEmpty());
        QVERIFY(f.encryptionLines().isEmpty());
    }
};

QTEST_MAIN(TestTls)
#include "tst_tls.moc"
