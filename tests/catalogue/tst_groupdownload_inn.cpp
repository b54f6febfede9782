// The group download and import against a real news server (a private INN on 127.0.0.1).
#include "CatalogueFixture.h"
#include "InnServer.h"
#include "TestCertificates.h"
#include "engine/PostingSettings.h"
#include "store/GroupStatements.h"

#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <iterator>

namespace {
const QString kDoneTitle = QStringLiteral("Ravenwire.");



// The high article number INN's active file gives a group (its second field).
int highMark(const InnServer& inn, const QByteArray& group)
{
    QFile active(inn.dir() + QStringLiteral("/db/active"));
    if (!active.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : active.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 2 && fields[0] == group)
            return fields[1].toInt();
    }
    return -1;
}

// Adds a group to the running INN; `name` may hold any bytes (written as printf escapes, so
// that bytes that are no UTF-8 reach ctlinnd as they are).
bool addGroup(const InnServer& inn, const QString& printfName)
{
    QProcess p;
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral("bash \"$0\" ctl \"$1\" newgroup \"$(printf \"$2\")\" y"),
             QStringLiteral(RW_TEST_SUPPORT_DIR "/inn-sandbox.sh"), inn.dir(), printfName});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A file whose path holds bytes that are no UTF-8 (a spool folder named after such a group).
QByteArray readBytesAt(const QByteArray& path)
{
    std::ifstream in(path.constData(), std::ios::binary);
    return QByteArray::fromStdString(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

void download(CatalogueFixture& f, const ServerConnection& connection, const QString& user = {},
              const QString& pass = {})
{
    f.prompter.calls.clear();
    f.wizard.hide();
    f.ws.show();
    f.work.downloadGroups(QStringLiteral("127.0.0.1"), connection, user, pass, 3, 30);
}

// In the clear, on the server's own port.
void download(CatalogueFixture& f, const InnServer& inn, const QString& user = {},
              const QString& pass = {})
{
    ServerConnection connection;
    connection.port = inn.port();
    download(f, connection, user, pass);
}
} // namespace

class TestGroupDownloadInn : public QObject {
    Q_OBJECT
private slots:
    void twentyThousandGroups()
    {
        InnServer inn;
        QVERIFY2(inn.start(InnServer::Mode::Open, groupNames(20000, QStringLiteral("rw.inn.g"))),
                 qPrintable(inn.error()));
        const QStringList served = inn.activeGroupNames();
        QVERIFY(served.size() >= 20000);

        CatalogueFixture f;
        download(f, inn);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 120000);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.messages(kDoneTitle),
                 QStringList{QStringLiteral("Done updating the RW Database with  %1 news groups.")
                                 .arg(served.size())});
        const QByteArray file = f.listFile();
        QVERIFY(file.startsWith("\"215 "));
        QVERIFY(file.endsWith(".\r\n\"\r\n"));
        // Without the record framing (INN's list holds no quotes) the stream ends with the
        // terminating line, wherever the arrivals were cut.
        const QByteArray stream = file.mid(1, file.size() - 4).replace("\"\r\n\"", "");
        QVERIFY(stream.startsWith("215 "));
        QVERIFY(stream.endsWith("\r\n.\r\n"));
        QVERIFY(file.size() > 20000 * 30);
        QCOMPARE(f.storedGroups(3), served);
        QVERIFY(f.wizard.isVisible());
        QVERIFY(!f.ws.isVisible());

        // A second download adds nothing twice and keeps the lists.
        f.sql("UPDATE tblMaster SET List2 = 'Y' WHERE Details = ?", {"rw.inn.g123"});
        download(f, inn);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 120000);
        QCOMPARE(f.sql("SELECT count(*) FROM tblMaster").toInt(), served.size());
        QCOMPARE(f.storedGroups(3), served);
        QCOMPARE(f.sql("SELECT List2 FROM tblMaster WHERE Details = ?", {"rw.inn.g123"}).toString(),
                 QStringLiteral("Y"));
    }

    // Over TLS, with a certificate signed by the test's own CA: every group the server lists is
    // imported, and the log names the encryption.
    void downloadOverTls()
    {
        TestCertificates certs;
        QVERIFY2(certs.make(), qPrintable(certs.error()));
        InnServer inn;
        QVERIFY2(inn.start(InnServer::Mode::Open, groupNames(3000, QStringLiteral("rw.tls.g"))),
                 qPrintable(inn.error()));
        const auto files = certs.files(TestCertificates::Kind::Trusted);
        QVERIFY2(inn.serveCertificate(files.cert, files.key), qPrintable(inn.error()));
        ServerConnection connection;
        connection.security = ConnectionSecurity::Tls;
        connection.port = inn.listenTls();
        QVERIFY2(connection.port, qPrintable(inn.error()));
        const QStringList served = inn.activeGroupNames();
        QVERIFY(served.size() >= 3000);

        CatalogueFixture f;
        f.work.conversation().addCaCertificates(certs.authority());
        download(f, connection);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 60000);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.storedGroups(3), served);
        QCOMPARE(f.logLines().filter(QRegularExpression(QStringLiteral("^  Encrypted: TLSv1\\.")))
                     .size(),
                 1);
    }

    // Groups whose names differ only in case, names in Latin-1 bytes and in UTF-8, names that
    // begin with neither a letter nor a digit: the database holds exactly INN's active file,
    // byte for byte. A list chosen by a keyword with an accented capital then posts to both
    // cafe groups, each named in its article exactly as INN listed it.
    void namesExactlyAsInnListsThem()
    {
        InnServer inn;
        QVERIFY2(inn.start(InnServer::Mode::Open,
                           {"alt.Case.test", "alt.case.test", "_under.start", "rw.plain"}),
                 qPrintable(inn.error()));
        const QByteArray latin1 = "alt.caf\xE9";
        const QByteArray utf8 = "alt.caf\xC3\xA9";
        QVERIFY(addGroup(inn, QStringLiteral("alt.caf\\xe9")));
        QVERIFY(addGroup(inn, QStringLiteral("alt.caf\\xc3\\xa9")));
        QVERIFY(addGroup(inn, QStringLiteral("de.stra\\xc3\\x9fe")));
        const QList<QByteArray> served = inn.activeGroups();
        QVERIFY(served.contains(latin1) && served.contains(utf8));
        QVERIFY(served.contains("alt.Case.test") && served.contains("alt.case.test"));

        CatalogueFixture f;
        download(f, inn);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 30000);
        QCOMPARE(f.storedNames(3), served);

        {
            QSqlDatabase db = openConnection(f.paths().databaseFile(), QStringLiteral("select"));
            int changed = 0;
            QVERIFY(GroupStatements::selectByKeyword(db, 3, 1, QString::fromUtf8("CAF\xC3\x89"),
                                                     &changed));
            QCOMPARE(changed, 2);
        }
        closeConnection(QStringLiteral("select"));

        PostingSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.serverID = 3;
        settings.listID = 1;
        settings.email = QStringLiteral("poster@example.com");
        settings.subjectList = {QStringLiteral("Names as listed")};
        settings.messageText = QStringLiteral("Hello");
        f.prompter.calls.clear();
        settings.connection.port = inn.port();
        f.work.doPosts(settings);
        // INN takes the UTF-8 name; it refuses a header that is no UTF-8, so the Latin-1 name is
        // refused as the byte it is (sent as UTF-8 it would have gone to the other group).
        QCOMPARE(f.work.session().postCount, 2);
        QCOMPARE(f.work.session().failCount, 1);
        QCOMPARE(highMark(inn, utf8), 1);
        QCOMPARE(highMark(inn, latin1), 0);
        const QByteArray path = QFile::encodeName(inn.dir()) + "/spool/articles/alt/caf\xC3\xA9/1";
        QVERIFY(readBytesAt(path).contains("\r\nNewsgroups: " + utf8 + "\r\n"));
        // The log shows the names as text: Latin-1 bytes decoded as Latin-1.
        QStringList log;
        for (int i = 0; i < f.ws.List1->count(); ++i)
            log << f.ws.List1->item(i)->text();
        QVERIFY(log.contains(QStringLiteral("Posting to : ") + QString::fromLatin1(latin1)));
        QVERIFY(log.contains(QStringLiteral("Posting to : ") + QString::fromUtf8(utf8)));
        QVERIFY(log.contains(QStringLiteral("WARNING: [POSTING FAILED]441 Invalid syntax "
                                            "encountered in Newsgroups header field body "
                                            "(unexpected byte or empty content line)")));
        f.ws.Command6->click();
    }

    // A server that wants a log-on: with the account the list comes; without it, the refusal.
    void serverWithLogOn()
    {
        InnServer inn;
        QVERIFY2(inn.start(InnServer::Mode::Auth, {"rw.auth.one", "rw.auth.two"}, "tester:secret"),
                 qPrintable(inn.error()));
        {
            CatalogueFixture f;
            download(f, inn, QStringLiteral("tester"), QStringLiteral("secret"));
            QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 30000);
            QCOMPARE(f.storedGroups(3), inn.activeGroupNames());
            QCOMPARE(f.ws.List1->item(4)->text(), QStringLiteral("  password ******"));
        }
        {
            CatalogueFixture f;
            download(f, inn);
            QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.calls.isEmpty(), 30000);
            QTest::qWait(200);
            QCOMPARE(f.prompter.texts("info"),
                     QStringList{"You must have a valid username and password to download "
                                 "groups from this news server."});
            QVERIFY(!f.ws.isVisible());
            QCOMPARE(f.storedGroups(3), QStringList{});
        }
    }
};

QTEST_MAIN(TestGroupDownloadInn)
#include "tst_groupdownload_inn.moc"
