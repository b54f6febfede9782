// The progress window itself: its size rules, the details button, the title while minimised,
// the animation, and how every way of ending the work (Cancel, Close, the close box) ends it.
#include "CatalogueFixture.h"
#include "FakeNntpServer.h"

#include "catalogue/AnimationPicture.h"
#include "engine/PostingSettings.h"
#include "store/GroupStatements.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
constexpr int kHeightWithoutLog = 1365 / 15;
constexpr int kHeightWithLog = 3135 / 15;
constexpr int kMinimumWidth = 4500 / 15;

// The picture in front: the last of the window's pictures in stacking order.
AnimationPicture* frontPicture(frmWS& ws)
{
    AnimationPicture* front = nullptr;
    for (QObject* child : ws.children())
        if (auto* p = qobject_cast<AnimationPicture*>(child))
            front = p;
    return front;
}

// Puts these groups into list 1 of server 1.
void addListGroups(CatalogueFixture& f, const QStringList& groups)
{
    {
        QSqlDatabase db = openConnection(f.paths().databaseFile(), QStringLiteral("fill"));
        GroupAppender appender(db, 1);
        for (const QString& g : groups)
            appender.append(g.toUtf8());
        QSqlQuery(db).exec(QStringLiteral("UPDATE tblMaster SET List1 = 'Y'"));
    }
    closeConnection(QStringLiteral("fill"));
}

// Counts the times a window is shown.
class ShowCounter : public QObject {
public:
    int shows = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

PostingSettings settingsFor(quint16)
{
    PostingSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.email = QStringLiteral("poster@example.com");
    s.listID = 1;
    s.serverID = 1;
    s.timeout = 30;
    s.subjectList = {QStringLiteral("Test subject")};
    s.messageText = QStringLiteral("Hello.");
    return s;
}
} // namespace

class TestFrmWS : public QObject {
    Q_OBJECT
private slots:
    void controlsAndOpening()
    {
        CatalogueFixture f;
        for (const char* name : {"Picture1(0)", "Picture1(1)", "Picture1(2)", "picLoad(0)",
                                 "picLoad(1)", "picLoad(2)", "Label1", "statBorder",
                                 "lblStatusBar", "Command6", "cmdDetails", "List1", "Timer1"})
            QVERIFY2(f.ws.findChild<QObject*>(name), name);
        QCOMPARE(f.ws.objectName(), QStringLiteral("frmWS"));
        f.ws.session().postCount = 5;
        f.ws.session().postNews = true;
        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        f.wizard.setWindowIcon(QIcon(icon));
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        QCOMPARE(f.ws.Command6->text(), QStringLiteral("&Cancel"));
        QCOMPARE(f.ws.cmdDetails->text(), QStringLiteral("No &Details"));
        QCOMPARE(f.ws.width(), kMinimumWidth); // designed 4350 wide, widened to 4500
        QCOMPARE(f.ws.height(), 2730 / 15);
        QCOMPARE(f.ws.windowTitle(), QStringLiteral("Posting groups..."));
        QCOMPARE(f.ws.windowIcon().cacheKey(), f.wizard.windowIcon().cacheKey());
        QVERIFY(f.ws.Timer1->isActive());
        QCOMPARE(f.ws.Timer1->interval(), 400);
        QVERIFY(!f.ws.lblStatusBar->isVisible());
        QVERIFY(!f.ws.statBorder->isVisible());
        QCOMPARE(f.ws.session().postCount, 0);
        QVERIFY(!f.ws.session().postNews);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.ws.Picture1[i]->geometry(), f.ws.Picture1[0]->geometry());
            QCOMPARE(f.ws.picLoad[i]->geometry(), f.ws.Picture1[0]->geometry());
        }
        QCOMPARE(frontPicture(f.ws), f.ws.Picture1[0]);
    }

    void detailsToggle()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        f.ws.cmdDetails->click();
        QTRY_COMPARE(f.ws.height(), kHeightWithoutLog);
        QCOMPARE(f.ws.cmdDetails->text(), QStringLiteral("&Details >>"));
        QVERIFY(!f.ws.session().detailsShown);
        f.ws.cmdDetails->click();
        QTRY_COMPARE(f.ws.height(), kHeightWithLog); // not the 2730 of the opening
        QCOMPARE(f.ws.cmdDetails->text(), QStringLiteral("No &Details"));
        QVERIFY(f.ws.session().detailsShown);
    }

    // Maximised or minimised, the details button first restores the window, either way.
    void detailsWhileMaximisedRestoresFirst_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<bool>("logHiddenBefore");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("caption");
        QTest::newRow("maximised, hiding the log") << false << false << kHeightWithoutLog
                                                   << "&Details >>";
        QTest::newRow("minimised, hiding the log") << true << false << kHeightWithoutLog
                                                   << "&Details >>";
        QTest::newRow("maximised, showing the log") << false << true << kHeightWithLog
                                                    << "No &Details";
        QTest::newRow("minimised, showing the log") << true << true << kHeightWithLog
                                                    << "No &Details";
    }
    void detailsWhileMaximisedRestoresFirst()
    {
        QFETCH(bool, minimised);
        QFETCH(bool, logHiddenBefore);
        QFETCH(int, height);
        QFETCH(QString, caption);
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        if (logHiddenBefore) {
            f.ws.cmdDetails->click();
            QTRY_COMPARE(f.ws.height(), kHeightWithoutLog);
        }
        if (minimised) {
            f.ws.showMinimized();
            QTRY_VERIFY(f.ws.isMinimized());
        } else {
            f.ws.maximise();
            QTRY_VERIFY(f.ws.isMaximized());
        }
        f.ws.cmdDetails->click();
        QTRY_COMPARE(f.ws.height(), height);
        QVERIFY(!f.ws.isMaximized());
        QVERIFY(!f.ws.isMinimized());
        QCOMPARE(f.ws.cmdDetails->text(), caption);
        QCOMPARE(f.ws.session().detailsShown, logHiddenBefore);
    }

    void narrowerThanMinimum()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        f.ws.resize(150, 250);
        QTRY_COMPARE(f.ws.width(), kMinimumWidth);
        QTRY_COMPARE(f.ws.List1->width(), kMinimumWidth - f.ws.List1->x() - 150 / 15);
        QCOMPARE(f.ws.List1->height(), f.ws.height() - f.ws.List1->y() - 300 / 15);
        QCOMPARE(f.ws.cmdDetails->x(), kMinimumWidth - f.ws.cmdDetails->width() - 200 / 15);
        QCOMPARE(f.ws.Command6->x(), f.ws.cmdDetails->x());
        QVERIFY(f.ws.Command6->y() < f.ws.cmdDetails->y());
    }

    void minimisedTitleFollowsStatus()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        f.ws.setStatus(QStringLiteral("Connecting to host..."));
        QCOMPARE(f.ws.windowTitle(), QStringLiteral("Posting groups..."));
        f.ws.showMinimized();
        QTRY_VERIFY(f.ws.isMinimized());
        for (const QString& status : {QStringLiteral("Connecting to host 3 seconds"),
                                      QStringLiteral("12 of 40 groups posted.")}) {
            f.ws.setStatus(status);
            QCOMPARE(f.ws.windowTitle(), status);
            QCOMPARE(f.ws.Label1->text(), status);
        }
    }

    // Restored from minimised, the window takes the resizing title again instead of keeping the
    // last status caption.
    void titleAfterRestoringFromMinimised_data()
    {
        QTest::addColumn<bool>("gettingGroups");
        QTest::addColumn<QString>("title");
        QTest::newRow("posting") << false << "Posting groups...";
        QTest::newRow("downloading") << true << "Downloading groups...";
    }
    void titleAfterRestoringFromMinimised()
    {
        QFETCH(bool, gettingGroups);
        QFETCH(QString, title);
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        f.ws.session().gettingGroups = gettingGroups;
        f.ws.showMinimized();
        QTRY_VERIFY(f.ws.isMinimized());
        f.ws.setStatus(QStringLiteral("3 of 40 groups posted."));
        QCOMPARE(f.ws.windowTitle(), QStringLiteral("3 of 40 groups posted."));
        f.ws.showNormal();
        QTRY_VERIFY(!f.ws.isMinimized());
        QTRY_COMPARE(f.ws.windowTitle(), title);
        QCOMPARE(f.ws.width(), kMinimumWidth);
    }

    // Frames follow each other 0, 1, 2; the import shows its own three.
    void animation()
    {
        CatalogueFixture f;
        f.ws.show();
        NntpSession& s = f.ws.session();
        f.ws.Timer1->stop();
        s.frameNo = 0;
        for (int frame : {0, 1, 2, 0, 1}) {
            f.ws.Timer1_Timer();
            QCOMPARE(frontPicture(f.ws), f.ws.Picture1[frame]);
        }
        s.importing = true;
        for (int frame : {2, 0, 1}) {
            f.ws.Timer1_Timer();
            QCOMPARE(frontPicture(f.ws), f.ws.picLoad[frame]);
        }
        // A tick after the work was stopped still animates, then the timer stops.
        f.ws.Timer1->start();
        s.aborted = true;
        f.ws.Timer1_Timer();
        QCOMPARE(frontPicture(f.ws), f.ws.picLoad[2]);
        QVERIFY(!f.ws.Timer1->isActive());
        // The pictures are painted, not blank.
        const QImage image = f.ws.Picture1[0]->grab().toImage();
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2)
                != image.pixelColor(0, 0));
    }

    void progressBar()
    {
        CatalogueFixture f;
        f.ws.show();
        const int full = f.ws.statBorder->width();
        f.ws.showProgressBar();
        QVERIFY(f.ws.lblStatusBar->isVisible());
        QVERIFY(f.ws.statBorder->isVisible());
        QVERIFY(!f.ws.Label1->isVisible());
        QCOMPARE(f.ws.lblStatusBar->width(), 1);
        f.ws.setProgress(0.5);
        QCOMPARE(f.ws.lblStatusBar->width(), full / 2);
        f.ws.setProgress(1.0);
        QCOMPARE(f.ws.lblStatusBar->width(), full);
    }

    // Cancel during a run after 12 groups: the message with the count, then the wizard.
    void cancelDuringPostingRun()
    {
        CatalogueFixture f;
        addListGroups(f, groupNames(20, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        fake.onArticle = [&f](FakeNntpServer& s, const QByteArray&) {
            if (s.articles.size() == 12)
                QTimer::singleShot(0, f.ws.Command6, &QPushButton::click);
            return false;
        };
        f.ws.conversation().remotePort = fake.port();
        f.wizard.hide();
        ShowCounter counter;
        f.ws.installEventFilter(&counter);
        f.ws.doPosts(settingsFor(fake.port()));

        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Ravenwire"));
        QCOMPARE(f.prompter.calls[0].text,
                 QStringLiteral("Posting Cancelled By User.  A total of  12 were posted."));
        QVERIFY(f.wizard.isVisible());
        QVERIFY(!f.ws.isVisible());
        QVERIFY(f.ws.session().aborted);
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands.contains("QUIT"), 5000);
        QCOMPARE(fake.articles.size(), 12);
        // The run ends after its window has closed: the window is not brought back (maximised
        // for the summary, and opened afresh), so its state keeps its values.
        QCOMPARE(counter.shows, 1);
        QCOMPARE(f.ws.session().postCount, 12);
        QCOMPARE(f.ws.List1->findItems(QStringLiteral("Posting to : "), Qt::MatchStartsWith).size(),
                 12);
    }

    // Close after a finished run shows no message; the wizard comes back; the next opening
    // starts afresh.
    void closeAfterFinishedRun()
    {
        CatalogueFixture f;
        addListGroups(f, groupNames(3, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        f.ws.conversation().remotePort = fake.port();
        f.wizard.hide();
        f.ws.doPosts(settingsFor(fake.port()));
        QCOMPARE(f.prompter.calls.size(), 1); // the completion message
        QVERIFY(f.prompter.calls[0].text.startsWith("Posting complete!"));
        QVERIFY(f.ws.isVisible());
        QCOMPARE(f.ws.Command6->text(), QStringLiteral("&Close"));
        QCOMPARE(f.ws.windowTitle(), QStringLiteral("Posting Summary"));

        f.ws.Command6->click();
        QCOMPARE(f.prompter.calls.size(), 1);
        QVERIFY(!f.ws.isVisible());
        QVERIFY(f.wizard.isVisible());
        QVERIFY(f.ws.session().postDB.isEmpty());

        f.ws.show();
        QCOMPARE(f.ws.Command6->text(), QStringLiteral("&Cancel"));
        QCOMPARE(f.ws.List1->count(), 0);
        QCOMPARE(f.ws.session().postCount, 0);
        QVERIFY(!f.ws.isMaximized());
    }

    // However the work ends, the wizard window is shown again.
    void wizardShownAfterEveryEnd_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box during a run") << "closebox";
        QTest::newRow("cancel while connecting") << "connecting";
        QTest::newRow("server stops the run") << "refused";
        QTest::newRow("close box during a download") << "download";
        QTest::newRow("cancel during a delay") << "delay";
        QTest::newRow("close box while connecting") << "closeconnecting";
    }
    void wizardShownAfterEveryEnd()
    {
        QFETCH(QString, how);
        CatalogueFixture f;
        addListGroups(f, groupNames(5, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        if (how == "closebox")
            fake.onArticle = [&f](FakeNntpServer& s, const QByteArray&) {
                if (s.articles.size() == 2)
                    QTimer::singleShot(0, &f.ws, &QWidget::close);
                return false;
            };
        if (how == "connecting" || how == "closeconnecting") {
            fake.greeting.clear(); // connected, but the greeting never comes
            if (how == "connecting")
                QTimer::singleShot(200, f.ws.Command6, &QPushButton::click);
            else
                QTimer::singleShot(200, &f.ws, &QWidget::close);
        }
        // Cancel as soon as the countdown after the first post shows.
        QTimer countdownWatch;
        QObject::connect(&countdownWatch, &QTimer::timeout, [&] {
            if (!f.ws.Label1->text().startsWith(QStringLiteral("Countdown")))
                return;
            countdownWatch.stop();
            f.ws.Command6->click();
        });
        PostingSettings settings = settingsFor(fake.port());
        if (how == "delay") {
            settings.delaySeconds = 30;
            countdownWatch.start(1);
        }
        if (how == "refused")
            fake.onCommand = [](FakeNntpServer& s, const QByteArray& line) {
                if (!line.toUpper().startsWith("MODE"))
                    return false;
                s.send("502 go away\r\n");
                return true;
            };
        if (how == "download")
            fake.onCommand = [&f](FakeNntpServer&, const QByteArray& line) {
                if (!line.toUpper().startsWith("LIST"))
                    return false;
                QTimer::singleShot(0, &f.ws, &QWidget::close);
                return true;
            };
        f.ws.conversation().remotePort = fake.port();
        f.wizard.hide();
        ShowCounter counter;
        f.ws.installEventFilter(&counter);
        if (how == "download") {
            f.ws.show();
            f.ws.downloadGroups(QStringLiteral("127.0.0.1"), {}, {}, 1, 30);
        } else {
            f.ws.doPosts(settings);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.ws.isVisible(), 5000);
        QVERIFY(f.wizard.isVisible());
        QVERIFY(f.ws.session().aborted);
        QCOMPARE(counter.shows, 1); // once closed, the window stays closed
        if (how == "delay") {
            // The countdown ends at once and the loop stops before the next post.
            QCOMPARE(fake.articles.size(), 1);
            QVERIFY(f.ws.Label1->text().startsWith(QStringLiteral("Countdown... ")));
            QVERIFY(f.ws.Label1->text().mid(13).toInt() >= 29);
            QCOMPARE(f.prompter.texts(QStringLiteral("info")),
                     QStringList{"Posting Cancelled By User.  A total of  1 were posted."});
        }
    }
};

QTEST_MAIN(TestFrmWS)
#include "tst_frmws.moc"
