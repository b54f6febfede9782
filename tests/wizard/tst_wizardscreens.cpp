// Pictures of the main window on each of its eight steps, saved as PNG files for people to look
// at (RW_TEST_ARTIFACTS_DIR/screens/).
#include "WizardFixture.h"

#include "help/frmHelp.h"
#include "help/frmStatus.h"
#include "wizard/frmAttachmentPath.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

class TestWizardScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startWithTemporarySettings(); }

    void everyStep()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        // Something in the lists, so the pictures show filled controls too.
        f.w->lstSubjects->addItem(QStringLiteral("First subject"));
        f.w->lstSubjects->addItem(QStringLiteral("Second subject"));
        f.w->txtSubject->setText(QStringLiteral("Second subject"));
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));

        const QString folder = QStringLiteral(RW_TEST_ARTIFACTS_DIR "/screens");
        QVERIFY(QDir().mkpath(folder));
        for (int step = 0; step < 8; ++step) {
            QCOMPARE(f.w->CurrStep, step);
            QVERIFY(f.w->step[step]->isVisible());
            const QPixmap shot = f.w->grab();
            QCOMPARE(shot.size(), QSize(430, 294));
            const QString file = folder + QStringLiteral("/frmMain-step%1.png").arg(step);
            QVERIFY2(shot.save(file), qPrintable(file));
            if (step < 7)
                QTest::mouseClick(f.w->cmdNext, Qt::LeftButton);
        }
        f.w->close();
    }

    void helpAndChooser()
    {
        const QString folder = QStringLiteral(RW_TEST_ARTIFACTS_DIR "/screens");
        QVERIFY(QDir().mkpath(folder));
        frmHelp* help = frmHelp::open(5, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QVERIFY(help->grab().save(folder + QStringLiteral("/frmHelp-topic6.png")));
        delete help;

        frmAttachmentPath chooser;
        chooser.start(QDir::tempPath());
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QVERIFY(chooser.grab().save(folder + QStringLiteral("/frmAttachmentPath.png")));

        frmStatus status;
        status.lblStatus->setText(QStringLiteral("Please wait while Ravenwire compacts your "
                                                 "database..."));
        status.show();
        QVERIFY(QTest::qWaitForWindowExposed(&status));
        QVERIFY(status.grab().save(folder + QStringLiteral("/frmStatus.png")));
    }
};

QTEST_MAIN(TestWizardScreens)
#include "tst_wizardscreens.moc"
