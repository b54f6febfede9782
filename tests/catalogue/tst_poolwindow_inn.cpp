// A run over four connections as the user runs it: the real progress window (offscreen), the
// real steady clock, and a real INN on 127.0.0.1 behind a relay that counts the connections.
// Cancel, pressed while large yEnc files go out on every connection, closes all of them within
// a second, while the message that follows is still up.
#include "CatalogueFixture.h"
#include "InnServer.h"
#include "NntpRelay.h"
#include "TestFiles.h"
#include "TestPostingSettings.h"

#include "engine/PostingSettings.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestPoolWindowInn : public QObject {
    Q_OBJECT
    InnServer inn_;

    static QStringList groups()
    {
        QStringList out;
        for (int i = 1; i <= 20; ++i)
            out << "rw.poolwindow.g" + QString::number(i);
        return out;
    }

    // The list of the groups in `f`'s database, and settings that post it over four connections
    // to 127.0.0.1:`port`.
    static PostingSettings fourConnections(CatalogueFixture& f, quint16 port)
    {
        for (const QString& g : groups())
            f.sql("INSERT INTO tblMaster (Details, ServerID, List1) VALUES (?, 1, 'Y')", {g});
        PostingSettings settings = testPostingSettings();
        settings.connection.port = port;
        settings.connections = 4;
        return settings;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inn_.start(InnServer::Mode::Open, groups()), qPrintable(inn_.error()));
    }
    void cleanupTestCase() { inn_.stop(); }

    // A whole run: the window shows the bar of posts done, all of them at the end, and the line
    // of figures naming the four connections; every post's line names its connection.
    void runShowsItsProgress()
    {
        NntpRelay relay(inn_.port());
        QVERIFY(relay.port());
        CatalogueFixture f; // the steady clock
        f.work.doPosts(fourConnections(f, relay.port()));
        QTest::qWait(100); // the window takes the last figures at its next frame

        // How many of the four log on before the twenty posts are gone depends on the machine.
        QVERIFY(relay.mostOpen() >= 2);
        auto* bar = f.ws.findChild<QProgressBar*>(QStringLiteral("runBar"));
        auto* figures = f.ws.findChild<QLabel*>(QStringLiteral("runFigures"));
        QVERIFY(bar && figures);
        QVERIFY(bar->isVisible() && figures->isVisible());
        QCOMPARE(bar->maximum(), 20);
        QCOMPARE(bar->value(), 20);
        QVERIFY2(figures->text().contains(QRegularExpression("connections\\W+[1-4]\\W+of\\W+4")),
                 qPrintable(figures->text()));
        const QStringList lines = f.logLines();
        QCOMPARE(lines.filter(QRegularExpression("^\\[[1-4]\\] Posting to : ")).size(), 20);
        QVERIFY(lines.contains("   Total Posting Successes : 20"));
        QTest::mouseClick(f.ws.Command6, Qt::LeftButton);
    }

    void cancelClosesEveryConnectionWithinASecond()
    {
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/big.bin", randomBytes(24 * 1024 * 1024, 9)));
        NntpRelay relay(inn_.port());
        QVERIFY(relay.port());

        CatalogueFixture f; // the steady clock
        PostingSettings settings = fourConnections(f, relay.port());
        settings.attachFromDirectory = true;
        settings.attachmentDirectory = att.path();
        settings.attachmentsPerPostChoice = 1;
        settings.yencAttachments = true;

        // Cancel once all four connections carry parts of the file.
        QElapsedTimer sincePress;
        bool pressed = false;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (pressed || relay.openNow() < 4 || f.work.session().postCount < 1)
                return;
            pressed = true;
            sincePress.start();
            f.ws.Command6->click();
        });
        press.start(20);
        // The message that follows Cancel stays up a while, as a user reads it: the connections
        // must be closed meanwhile, not only once it is dismissed.
        qint64 closedWhileShown = -1;
        f.prompter.onCall = [&](const PromptCall& call) {
            if (!call.text.startsWith("Posting Cancelled By User."))
                return;
            QDeadlineTimer reading(1500);
            while (relay.openNow() > 0 && !reading.hasExpired())
                QTest::qWait(5);
            if (relay.openNow() == 0)
                closedWhileShown = sincePress.elapsed();
        };
        QElapsedTimer run;
        run.start();
        f.work.doPosts(settings);
        press.stop();
        QVERIFY2(pressed, "the run ended before all four connections were busy");
        const qint64 returned = sincePress.elapsed();
        // The relay sees the closes on its own thread.
        QDeadlineTimer closing(2000);
        while (relay.openNow() > 0 && !closing.hasExpired())
            QTest::qWait(5);
        const qint64 closed = sincePress.elapsed();
        QVERIFY2(closedWhileShown >= 0 && closedWhileShown < 1000,
                 qPrintable(QString::number(closedWhileShown)));
        QVERIFY2(returned < 2500, qPrintable(QString::number(returned)));
        QVERIFY2(closed < 1000, qPrintable(QString::number(closed)));
        QCOMPARE(relay.openNow(), 0);
        QCOMPARE(relay.mostOpen(), 4);
        QVERIFY(!f.prompter.texts("info").filter("Posting Cancelled By User.").isEmpty());
        QVERIFY(!f.ws.isVisible());
    }
};

QTEST_MAIN(TestPoolWindowInn)
#include "tst_poolwindow_inn.moc"
