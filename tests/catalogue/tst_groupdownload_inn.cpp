// The group download and import against a real news server (a private INN on 127.0.0.1).
#include "CatalogueFixture.h"
#include "InnServer.h"

#include <QDir>
#include <QListWidget>
#include <QTest>

namespace {
const QString kDoneTitle = QStringLiteral("Ravenwire.");

// The groups INN serves: the first field of every line of its active file.
QStringList innGroups(const InnServer& inn)
{
    QFile active(inn.dir() + QStringLiteral("/db/active"));
    QStringList out;
    if (!active.open(QIODevice::ReadOnly))
        return out;
    while (!active.atEnd()) {
        const QByteArray line = active.readLine().trimmed();
        if (!line.isEmpty())
            out << QString::fromLatin1(line.left(line.indexOf(' ')));
    }
    std::sort(out.begin(), out.end());
    return out;
}

void download(CatalogueFixture& f, const InnServer& inn, const QString& user = {},
              const QString& pass = {})
{
    f.prompter.calls.clear();
    f.ws.conversation().remotePort = inn.port();
    f.wizard.hide();
    f.ws.show();
    f.ws.downloadGroups(QStringLiteral("127.0.0.1"), user, pass, 3, 30);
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
        const QStringList served = innGroups(inn);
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
            QCOMPARE(f.storedGroups(3), innGroups(inn));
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
