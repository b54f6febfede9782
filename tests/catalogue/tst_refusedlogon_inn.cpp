// A log-on the server refuses ends at once, in a posting run and in a group download, with the
// log-on failure's message: against INN, which answers a wrong password with 481, and against
// the fake server for 482 (which INN does not send), on the real clock and the real window.
#include "CatalogueFixture.h"
#include "FakeNntpServer.h"
#include "InnServer.h"
#include "TestPostingSettings.h"

#include <QElapsedTimer>
#include <QTest>

namespace {
const QString kAuthFailed = QStringLiteral(
    "Ravenwire was unable to authinticate your username and password.  Please make sure you "
    "entered the correct username and password.  If you entered a username and password and you "
    "news server does not require them, please remove them from your server properties.");
constexpr int kTimeoutSeconds = 30;
} // namespace

class TestRefusedLogOn : public QObject {
    Q_OBJECT
    InnServer inn_;

private slots:
    void initTestCase()
    {
        QVERIFY2(inn_.start(InnServer::Mode::AuthPost, {"rw.refused.one"}, "tester:secret"),
                 qPrintable(inn_.error()));
    }
    void cleanupTestCase() { inn_.stop(); }

    void refusalEndsTheWait_data()
    {
        QTest::addColumn<bool>("download");
        QTest::addColumn<QByteArray>("fakeRefusal"); // empty: INN refuses the wrong password
        QTest::addColumn<bool>("toUserName");        // the fake refuses the user name itself
        for (const bool download : {false, true}) {
            const QByteArray work = download ? "download: " : "run: ";
            QTest::newRow(work + "INN, wrong password") << download << QByteArray() << false;
            QTest::newRow(work + "482 to the password")
                << download << QByteArray("482 Authentication commands issued out of sequence")
                << false;
            QTest::newRow(work + "481 to the user name")
                << download << QByteArray("481 Authentication failed") << true;
        }
    }
    void refusalEndsTheWait()
    {
        QFETCH(bool, download);
        QFETCH(QByteArray, fakeRefusal);
        QFETCH(bool, toUserName);
        CatalogueFixture f;
        FakeNntpServer fake;
        fake.onCommand = [&](FakeNntpServer& srv, const QByteArray& line) {
            if (!line.startsWith(toUserName ? "authinfo user" : "authinfo pass"))
                return false;
            srv.send(fakeRefusal + "\r\n");
            return true;
        };
        PostingSettings settings = testPostingSettings();
        settings.user = QStringLiteral("tester");
        settings.pass = QStringLiteral("wrong");
        settings.timeout = kTimeoutSeconds;
        settings.connection.port = fakeRefusal.isEmpty() ? inn_.port() : fake.port();
        f.wizard.hide();
        QElapsedTimer elapsed;
        elapsed.start();
        if (download) {
            f.ws.show();
            f.work.downloadGroups(settings.host, settings.connection, settings.user, settings.pass,
                                  1, kTimeoutSeconds);
        } else {
            f.work.doPosts(settings);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.ws.isVisible(), 5000);
        QVERIFY2(elapsed.elapsed() < 10000, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(f.prompter.texts(QStringLiteral("info")), QStringList{kAuthFailed});
        QVERIFY(f.wizard.isVisible());
        QVERIFY(!f.work.session().postNews);
        if (fakeRefusal.isEmpty())
            return;
        int passCommands = 0;
        for (const QByteArray& command : fake.commands)
            passCommands += command.startsWith("authinfo pass");
        QCOMPARE(passCommands, toUserName ? 0 : 1);
    }
};

QTEST_MAIN(TestRefusedLogOn)
#include "tst_refusedlogon_inn.moc"
