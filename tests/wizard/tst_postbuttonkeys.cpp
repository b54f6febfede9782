// The post button pressed with the keyboard, keys sent as a keyboard sends them: to the window
// that has the keyboard focus, and in it to the focused control. A second press of Space meant
// for the post button lands in the progress window the first one opened; it must not cancel
// the run that press started.
#include "../servers/PanelFixture.h"

#include "FakeNntpServer.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace {

QPushButton* postButton(frmMain& w)
{
    return w.findChild<QPushButton*>(QStringLiteral("cmdAction(1)"));
}

// Space pressed and let go in the window with the keyboard focus; `autoRepeat` as a key held
// down repeats.
void spaceInFocusWindow(bool autoRepeat)
{
    QWindow* target = QGuiApplication::focusWindow();
    QVERIFY(target);
    QTest::simulateEvent(target, true, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                         autoRepeat);
    QTest::simulateEvent(target, false, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                         autoRepeat);
}

} // namespace

class TestPostButtonKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startWithTemporarySettings(); }

    void spaceAgainDoesNotCancelTheRun_data()
    {
        QTest::addColumn<bool>("autoRepeat");
        QTest::newRow("pressed a second time") << false;
        QTest::newRow("held down") << true;
    }
    void spaceAgainDoesNotCancelTheRun()
    {
        QFETCH(bool, autoRepeat);
        FakeNntpServer fake;
        PanelFixture f;
        QVERIFY(f.startReadyToPost(fake.port()));
        QVERIFY(f.showActive());
        f.goToStep(7);
        QPushButton* post = postButton(*f.w);
        post->setFocus();
        QCOMPARE(QApplication::focusWidget(), post);

        // The second Space comes while the run is under way, after its first article.
        QWidget* focusedDuringRun = nullptr;
        fake.onArticle = [&](FakeNntpServer& s, const QByteArray&) {
            if (s.articles.size() == 1)
                QTimer::singleShot(0, [&] {
                    // As a user's key does, it comes once the window has the keyboard.
                    QVERIFY(QTest::qWaitForWindowActive(&f.ws));
                    focusedDuringRun = QApplication::focusWidget();
                    spaceInFocusWindow(autoRepeat);
                    spaceInFocusWindow(true);
                });
            return false;
        };
        spaceInFocusWindow(false);

        QCOMPARE(fake.articles.size(), 2);
        QCOMPARE(f.prompter.texts("info"),
                 QStringList{"Posting complete!  Articles posted to a total of  2 groups.\r\r"
                             "After viewing the summary information, press close button when "
                             "done"});
        QVERIFY(f.ws.isVisible());
        QCOMPARE(f.ws.windowTitle(), QStringLiteral("Posting Summary"));
        QVERIFY(!f.work.session().aborted);
        // The keys went to the progress window, to a control other than Cancel.
        QVERIFY(focusedDuringRun);
        QCOMPARE(focusedDuringRun->window(), &f.ws);
        QVERIFY(focusedDuringRun != f.ws.Command6);
    }
};

QTEST_MAIN(TestPostButtonKeys)
#include "tst_postbuttonkeys.moc"
