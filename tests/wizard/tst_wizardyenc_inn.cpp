// A yEnc run as the user starts it: step 4's yEnc choice and part size and step 5's arrival
// check chosen in the real window, the post button pressed, the real progress window and the
// real steady clock, into a private INN. The parts arrive, the check finds them all, and the
// NZB file goes into the nzb folder beside the database.
#include "WizardFixture.h"

#include "InnServer.h"
#include "SpoolArticle.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

class TestWizardYencInn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTemporarySettings(); }
    void init() { clearSettings(); }

    void postButtonSendsYencParts()
    {
        InnServer inn;
        QVERIFY2(inn.start(InnServer::Mode::Open, {"rw.test.one", "rw.test.two"}),
                 qPrintable(inn.error()));
        QTemporaryDir att;
        const QByteArray original = randomBytes(2500, 9);
        QVERIFY(writeFile(att.path() + "/picture.jpg", original));
        WizardFixture f;
        QVERIFY(f.startReadyToPost(inn.port()));
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(4);
        QTest::mouseClick(w.optAtt[1], Qt::LeftButton, {}, QPoint(7, w.optAtt[1]->height() / 2));
        QVERIFY(w.optAtt[1]->isChecked());
        w.txtAttachmentPath->setText(att.path());
        w.cmbAttachType->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.cmbAttachType, Qt::Key_End);
        QCOMPARE(w.cmbAttachType->currentText(), QStringLiteral("Binary, yEnc (Usenet standard)"));
        QVERIFY(w.spnYencPartSize->isEnabled());
        w.spnYencPartSize->setFocus(Qt::TabFocusReason);
        w.spnYencPartSize->selectAll();
        QTest::keyClicks(w.spnYencPartSize, "1000");
        QCOMPARE(w.spnYencPartSize->value(), 1000);
        w.cmdNext_Click();
        QCOMPARE(w.CurrStep, qint16(5));
        QTest::mouseClick(w.chkCheckArrival, Qt::LeftButton, {},
                          QPoint(7, w.chkCheckArrival->height() / 2));
        QVERIFY(w.chkCheckArrival->isChecked());
        f.goToStep(7);
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdAction(1)")),
                          Qt::LeftButton);

        for (const QString& group : {QStringLiteral("rw.test.one"), QStringLiteral("rw.test.two")}) {
            const QList<QByteArray> stored = inn.articles(group);
            QCOMPARE(stored.size(), 4);
            QVERIFY(subjectOf(stored[0]).endsWith("   [1/2]"));
            QVERIFY(subjectOf(stored[3]).endsWith("   [2/2] - \"picture.jpg\" yEnc (3/3)"));
            QVERIFY(bodyOf(stored[1]).startsWith("=ybegin part=1 total=3 line=128 size=2500 "
                                                 "name=picture.jpg\r\n=ypart begin=1 end=1000\r\n"));
        }
        QStringList log;
        for (int i = 0; i < f.ws.List1->count(); ++i)
            log << f.ws.List1->item(i)->text();
        QCOMPARE(log.count("The server holds 8 of 8 articles."), 1);
        QVERIFY(log.contains("   Re-posted: 0"));
        QVERIFY(log.contains("   Still missing: 0"));
        const QDir nzbDir(QFileInfo(f.dir.paths().databaseFile()).absolutePath() + "/nzb");
        const QStringList nzbs = nzbDir.entryList({"*.nzb"}, QDir::Files);
        QCOMPARE(nzbs.size(), 1);
        QVERIFY(log.contains("NZB file: " + QDir::toNativeSeparators(nzbDir.filePath(nzbs[0]))));
        QCOMPARE(readFile(nzbDir.filePath(nzbs[0])).count("<segment "), 6);
        QTest::mouseClick(f.ws.Command6, Qt::LeftButton);
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TestWizardYencInn)
#include "tst_wizardyenc_inn.moc"
