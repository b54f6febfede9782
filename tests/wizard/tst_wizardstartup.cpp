// Start-up of the main window on an empty and on a saved settings store (the saved place kept
// only on a screen), help opened beside the window, the store after a close, and the start-up
// refusal of a missing database.
#include "TestScreens.h"
#include "WizardFixture.h"

#include "engine/PostingSettings.h"
#include "help/frmHelp.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QWindow>

namespace {

QStringList entries(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

QList<int> itemData(const QComboBox* list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemData(i).toInt();
    return out;
}

QStringList subjects(const frmMain& w)
{
    QStringList out;
    for (int i = 0; i < w.lstSubjects->count(); ++i)
        out << w.lstSubjects->item(i)->text();
    return out;
}

void writeSettings(const QList<QPair<QString, QString>>& values)
{
    SettingsStore store;
    for (const auto& [key, value] : values)
        store.write(key, value);
    store.sync();
}

// True when the screens are the test screens (the offscreen platform as ctest runs it).
bool onTestScreens()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    return screens == TestScreens::geometries();
}

const QStringList kSavedKeys = {"MainTop", "MainLeft", "UseBodyFile", "SubjectCount",
                                 "AttachmentPath", "CossPort", "ScrambleHeader",
                                 "cmbHowManyAtt.ListIndex", "cmbWait", "optAtt(0).Value",
                                 "cmbAttachType.listIndex"};

} // namespace

class TestWizardStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTemporarySettings(); }
    void init() { clearSettings(); }

    void emptyStoreShowsTheStartUpState()
    {
        WizardFixture f;
        QVERIFY(f.start());
        frmMain& w = *f.w;
        QVERIFY(f.prompter.calls.isEmpty());
        QVERIFY(w.db.isOpen());
        QCOMPARE(w.db.connectionName(), frmMain::kConnectionName);
        QCOMPARE(w.windowTitle(), QStringLiteral("Ravenwire 3.20"));
        QCOMPARE(w.size(), QSize(430, 294));
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w.CurrStep, qint16(0));
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(w.step[i]->objectName(), QStringLiteral("step(%1)").arg(i));
            QCOMPARE(w.step[i]->isHidden(), i != 0);
            QCOMPARE(w.step[i]->geometry(), w.step[0]->geometry());
        }
        QCOMPARE(w.Label6->text(),
                 QStringLiteral("Ravenwire will guide you through a series of steps.\n\n"
                                "If at any time you don't understand what you need to do, simply "
                                "press the F1 key or click on the Help button.\n\n"
                                "When you are ready to begin, click on next."));
        QVERIFY(!w.cmdPrev->isEnabled());
        QVERIFY(w.cmdNext->isEnabled());
        QVERIFY(!w.cmdAction[1]->isEnabled());
        QVERIFY(!w.cmdDummy->isHidden());
        QVERIFY(!w.cmdDummy->isEnabled());
        QCOMPARE(w.cmdDummy->geometry(), w.cmdAction[1]->geometry());

        // every choice in its start-up state
        QCOMPARE(w.lstSubjects->count(), 0);
        QVERIFY(w.optBodyFrom[1]->isChecked());
        QVERIFY(w.optAtt[0]->isChecked());
        QCOMPARE(w.txtAttachmentPath->text(), QStringLiteral(" "));
        QVERIFY(!w.txtAttachmentPath->isEnabled());
        QVERIFY(!w.cmdAttachmentPath[0]->isEnabled());
        QVERIFY(!w.cmbAttachType->isEnabled());
        QVERIFY(!w.cmbHowManyAtt->isEnabled());
        QCOMPARE(w.txtBodyFileAndPath->text(), QString());
        QVERIFY(!w.chkScramble->isChecked());
        QCOMPARE(w.cmbPostTo->text(), QStringLiteral("0"));
        QCOMPARE(w.lblTotalSends->text(), QStringLiteral("Total Sends 0"));
        QCOMPARE(w.lblSubjectFilesFrom->text(), QString());
        QCOMPARE(w.txtMessage->toPlainText(), QString());
        QCOMPARE(w.attachmentFileCount, qint16(0));
    }

    void dropDownListsHoldTheirEntries()
    {
        WizardFixture f;
        QVERIFY(f.start());
        frmMain& w = *f.w;
        QCOMPARE(entries(w.cmbTimeout2),
                 QStringList({" 30 Sec", "  1 Min", "  2 Min", "  3 Min"}));
        QCOMPARE(itemData(w.cmbTimeout2), QList<int>({30, 60, 120, 180}));
        QCOMPARE(entries(w.cmbWait),
                 QStringList({"   0 Seconds", "   5 Seconds", "  10 Seconds", "  15 Seconds",
                              "  20 Seconds", "  25 Seconds", "  30 Seconds", "  35 Seconds",
                              "  40 Seconds", "  45 Seconds", "  50 Seconds", "  55 Seconds",
                              "  60 Seconds"}));
        QCOMPARE(itemData(w.cmbWait),
                 QList<int>({0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}));
        QCOMPARE(entries(w.cmbCrossPost),
                 QStringList({"<None>", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10",
                              "15", "20"}));
        QCOMPARE(itemData(w.cmbCrossPost), QList<int>({0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20}));
        QCOMPARE(entries(w.cmbHowManyAtt),
                 QStringList({"One", "Two", "Three", "Four", "Five", "Six (max)"}));
        for (int i = 0; i < w.cmbHowManyAtt->count(); ++i)
            QVERIFY(!w.cmbHowManyAtt->itemData(i).isValid());
        QCOMPARE(entries(w.cmbAttachType), QStringList({"Binary (Images, Programs, Zip Files)",
                                                        "Text (Any Text Based File)",
                                                        "Binary, yEnc (Usenet standard)"}));
        QCOMPARE(entries(w.cmbCheckTries), QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(w.cmbCheckTries->currentIndex(), 1);
        QCOMPARE(w.spnYencPartSize->value(), 716800);
        QCOMPARE(w.spnYencPartSize->text(), QLocale().toString(716800));
        QVERIFY(!w.chkCheckArrival->isChecked());
        for (QComboBox* list :
             {w.cmbTimeout2, w.cmbWait, w.cmbCrossPost, w.cmbHowManyAtt, w.cmbAttachType})
            QCOMPARE(list->currentIndex(), 0);
    }

    void firstCloseWritesExactlyTheKeys()
    {
        {
            WizardFixture f;
            QVERIFY(f.start());
            f.w->close();
        }
        SettingsStore store;
        const QStringList keys = store.keys();
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
                 QSet<QString>(kSavedKeys.begin(), kSavedKeys.end()));
        QCOMPARE(store.read("SubjectCount"), QStringLiteral(" 0"));
        QCOMPARE(store.read("UseBodyFile"), QStringLiteral("NO"));
        QCOMPARE(store.read("AttachmentPath"), QStringLiteral(" "));
        QCOMPARE(store.read("CossPort"), QStringLiteral(" 0"));
        QCOMPARE(store.read("ScrambleHeader"), QStringLiteral(" 0"));
        QCOMPARE(store.read("cmbHowManyAtt.ListIndex"), QStringLiteral("0"));
        QCOMPARE(store.read("cmbWait"), QStringLiteral(" 0"));
        QCOMPARE(store.read("optAtt(0).Value"), QStringLiteral("NO"));
        QCOMPARE(store.read("cmbAttachType.listIndex"), QStringLiteral("0"));
        QVERIFY(store.read("MainTop").startsWith(' '));
        QVERIFY(store.read("MainLeft").startsWith(' '));
    }

    void choicesSurviveARestart()
    {
        QTemporaryDir attachments;
        for (const char* name : {"one.jpg", "two"}) {
            QFile file(attachments.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString multiLine = QStringLiteral("first line\r\nsecond, \"line\" 'x'\r\n");
        {
            WizardFixture f;
            QVERIFY(f.start());
            frmMain& w = *f.w;
            w.lstSubjects->addItems({"Alpha", multiLine, "Gamma"});
            w.optBodyFrom[0]->setChecked(true);
            w.txtBodyFileAndPath->setText("/some/bodies");
            w.optAtt[1]->setChecked(true);
            w.txtAttachmentPath->setText(attachments.path());
            w.cmbHowManyAtt->setCurrentIndex(2);
            w.cmbCrossPost->setCurrentIndex(3);
            w.chkScramble->setChecked(true);
            w.cmbWait->setCurrentIndex(4);
            w.cmbAttachType->setCurrentIndex(1);
            w.move(40, 60);
            w.close();
        }
        SettingsStore store;
        QCOMPARE(store.read("SubjectCount"), QStringLiteral(" 3"));
        QCOMPARE(store.read("Subject1"), QStringLiteral("Alpha"));
        QCOMPARE(store.read("Subject2"), multiLine);
        QCOMPARE(store.read("Subject3"), QStringLiteral("Gamma"));
        QCOMPARE(store.read("UseBodyFile"), QStringLiteral("YES"));
        QCOMPARE(store.read("BodyPathAndFile"), QStringLiteral("/some/bodies"));
        QCOMPARE(store.read("cmbHowManyAtt.ListIndex"), QStringLiteral("2"));
        QCOMPARE(store.read("CossPort"), QStringLiteral(" 3"));
        QCOMPARE(store.read("ScrambleHeader"), QStringLiteral(" 1"));
        QCOMPARE(store.read("cmbWait"), QStringLiteral(" 4"));
        QCOMPARE(store.read("optAtt(0).Value"), QStringLiteral("YES"));
        QCOMPARE(store.read("cmbAttachType.listIndex"), QStringLiteral("1"));
        QCOMPARE(store.read("MainTop"), QStringLiteral(" 900"));
        QCOMPARE(store.read("MainLeft"), QStringLiteral(" 600"));

        WizardFixture f;
        QVERIFY(f.start());
        frmMain& w = *f.w;
        QCOMPARE(w.CurrStep, qint16(0));
        QCOMPARE(subjects(w), QStringList({"Alpha", multiLine, "Gamma"}));
        QCOMPARE(w.txtBodyFileAndPath->text(), QStringLiteral("/some/bodies"));
        // the message source comes back with its folder, its box enabled
        QVERIFY(w.optBodyFrom[0]->isChecked());
        QVERIFY(w.txtBodyFileAndPath->isEnabled());
        QVERIFY(w.cmdAttachmentPath[4]->isEnabled());
        QVERIFY(!w.txtMessage->isEnabled());
        QVERIFY(w.optAtt[1]->isChecked());
        QVERIFY(w.txtAttachmentPath->isEnabled());
        QVERIFY(w.cmbHowManyAtt->isEnabled());
        QCOMPARE(w.txtAttachmentPath->text(), attachments.path());
        QCOMPARE(w.attachmentFileCount, qint16(2));
        QCOMPARE(w.cmbHowManyAtt->currentText(), QStringLiteral("Three"));
        QCOMPARE(w.cmbCrossPost->currentIndex(), 3);
        QVERIFY(w.chkScramble->isChecked());
        QCOMPARE(w.cmbWait->currentIndex(), 4);
        QCOMPARE(w.cmbAttachType->currentIndex(), 1);
        QCOMPARE(w.pos(), QPoint(40, 60));

        // and the next close keeps them: the folder is not lost after a second restart
        w.close();
        QCOMPARE(SettingsStore().read("UseBodyFile"), QStringLiteral("YES"));
        QCOMPARE(SettingsStore().read("BodyPathAndFile"), QStringLiteral("/some/bodies"));
    }

    // The yEnc and arrival-check choices are keys of their own, written only when chosen, and
    // come back after a restart; the part size and folder boxes follow the attachment type.
    void yencChoicesSurviveARestart()
    {
        QTemporaryDir attachments;
        {
            WizardFixture f;
            QVERIFY(f.start());
            frmMain& w = *f.w;
            QVERIFY(!w.spnYencPartSize->isEnabled());
            w.optAtt[1]->setChecked(true);
            w.txtAttachmentPath->setText(attachments.path());
            QVERIFY(!w.spnYencPartSize->isEnabled());
            w.cmbAttachType->setCurrentIndex(2);
            QVERIFY(w.spnYencPartSize->isEnabled());
            QVERIFY(w.txtNzbFolder->isEnabled());
            w.spnYencPartSize->setValue(500000);
            w.txtNzbFolder->setText("/some/nzbs");
            QVERIFY(!w.cmbCheckTries->isEnabled());
            w.chkCheckArrival->setChecked(true);
            QVERIFY(w.cmbCheckTries->isEnabled());
            w.cmbCheckTries->setCurrentIndex(3);
            const PostingSettings p = w.postingSettings();
            QVERIFY(p.binaryAttachments);
            QVERIFY(p.yencAttachments);
            QCOMPARE(p.yencPartSize, 500000);
            QCOMPARE(p.nzbFolder, QStringLiteral("/some/nzbs"));
            QVERIFY(p.checkArrival);
            QCOMPARE(p.checkTries, 4);
            w.close();
        }
        SettingsStore store;
        QCOMPARE(store.read("cmbAttachType.listIndex"), QStringLiteral("2"));
        QCOMPARE(store.read("YencPartSize"), QStringLiteral("500000"));
        QCOMPARE(store.read("NzbFolder"), QStringLiteral("/some/nzbs"));
        QCOMPARE(store.read("CheckArrival"), QStringLiteral("YES"));
        QCOMPARE(store.read("CheckTries"), QStringLiteral("4"));
        {
            WizardFixture f;
            QVERIFY(f.start());
            frmMain& w = *f.w;
            QCOMPARE(w.cmbAttachType->currentIndex(), 2);
            QCOMPARE(w.spnYencPartSize->value(), 500000);
            QVERIFY(w.spnYencPartSize->isEnabled());
            QCOMPARE(w.txtNzbFolder->text(), QStringLiteral("/some/nzbs"));
            QVERIFY(w.chkCheckArrival->isChecked());
            QCOMPARE(w.cmbCheckTries->currentIndex(), 3);
            // Back to uuencode and no check: none of the keys is written again.
            w.cmbAttachType->setCurrentIndex(0);
            QVERIFY(!w.spnYencPartSize->isEnabled());
            w.chkCheckArrival->setChecked(false);
            QVERIFY(!w.postingSettings().yencAttachments);
            QVERIFY(!w.postingSettings().withMessageIds());
            w.close();
        }
        const QStringList keys = SettingsStore().keys();
        for (const char* key : {"YencPartSize", "NzbFolder", "CheckArrival", "CheckTries"})
            QVERIFY2(!keys.contains(key), key);
    }

    // A window hidden and shown again (as a run does) comes back where it was, whether its
    // place was saved or left to the window manager, and that place is the one saved.
    void placeKeptWhenShownAgain_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::newRow("no saved place") << "" << "";
        QTest::newRow("a saved place") << " 1500" << " 3000";
    }
    void placeKeptWhenShownAgain()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        if (!left.isEmpty())
            writeSettings({{"MainLeft", left}, {"MainTop", top}});
        QPoint before;
        {
            WizardFixture f;
            QVERIFY(f.start());
            QVERIFY(f.showActive());
            before = f.w->pos();
            const QRect frame = f.w->frameGeometry();
            f.w->hide();
            // A window manager places a window anew when it is shown again unless the window
            // names its own place; the offscreen platform has none, so there the test sees that
            // the window names it. Under a real X server with a window manager (run by hand),
            // another window open meanwhile makes the manager choose a different place.
            QVERIFY(f.w->testAttribute(Qt::WA_Moved));
            QWidget other;
            other.resize(900, 700);
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            QVERIFY(f.showActive());
            if (QGuiApplication::platformName() != QLatin1String("offscreen"))
                QTest::qWait(300); // the window manager's place arrives after the window shows
            QCOMPARE(f.w->pos(), before);
            QCOMPARE(f.w->frameGeometry(), frame);
            f.w->close();
        }
        SettingsStore store;
        QCOMPARE(store.read("MainLeft"), SettingsStore::blankNumber(pixelsToTwips(before.x())));
        QCOMPARE(store.read("MainTop"), SettingsStore::blankNumber(pixelsToTwips(before.y())));
    }

    // Saved values, and what start-up makes of them.
    void savedValuesAreAppliedOrIgnored_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cmbWait 99 ignored") << "cmbWait" << " 99" << "cmbWait" << "0";
        QTest::newRow("cmbWait 3") << "cmbWait" << " 3" << "cmbWait" << "3";
        QTest::newRow("cmbWait -1 ignored") << "cmbWait" << "-1" << "cmbWait" << "0";
        QTest::newRow("cmbWait text ignored") << "cmbWait" << "soon" << "cmbWait" << "0";
        QTest::newRow("key case ignored") << "CMBWAIT" << " 2" << "cmbWait" << "2";
        QTest::newRow("how many Four") << "cmbHowManyAtt.ListIndex" << "3" << "cmbHowManyAtt"
                                       << "3";
        QTest::newRow("how many 6 ignored") << "cmbHowManyAtt.ListIndex" << "6"
                                            << "cmbHowManyAtt" << "0";
        QTest::newRow("attach type 1") << "cmbAttachType.listIndex" << "1" << "cmbAttachType"
                                       << "1";
        QTest::newRow("attach type empty ignored") << "cmbAttachType.listIndex" << ""
                                                   << "cmbAttachType" << "0";
        QTest::newRow("attach type yEnc") << "cmbAttachType.listIndex" << "2"
                                          << "cmbAttachType" << "2";
        QTest::newRow("attach type 3 ignored") << "cmbAttachType.listIndex" << "3"
                                               << "cmbAttachType" << "0";
        QTest::newRow("tries 3") << "CheckTries" << "3" << "cmbCheckTries" << "2";
        QTest::newRow("tries 0 ignored") << "CheckTries" << "0" << "cmbCheckTries" << "1";
        QTest::newRow("tries 6 ignored") << "CheckTries" << "6" << "cmbCheckTries" << "1";
        QTest::newRow("cross post 11") << "CossPort" << " 11" << "cmbCrossPost" << "11";
        QTest::newRow("cross post 12 ignored") << "CossPort" << " 12" << "cmbCrossPost" << "0";
        QTest::newRow("scramble 1") << "ScrambleHeader" << " 1" << "chkScramble" << "1";
        QTest::newRow("scramble 7 ignored") << "ScrambleHeader" << " 7" << "chkScramble" << "0";
        QTest::newRow("attachments YES") << "optAtt(0).Value" << "YES" << "optAtt" << "1";
        QTest::newRow("attachments yes ignored") << "optAtt(0).Value" << "yes" << "optAtt"
                                                 << "0";
        QTest::newRow("attachments NO") << "optAtt(0).Value" << "NO" << "optAtt" << "0";
    }
    void savedValuesAreAppliedOrIgnored()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, control);
        QFETCH(QString, expected);
        writeSettings({{key, value}});
        WizardFixture f;
        QVERIFY(f.start());
        frmMain& w = *f.w;
        int got = -1;
        if (control == "optAtt") {
            got = w.optAtt[1]->isChecked() ? 1 : 0;
            QCOMPARE(w.optAtt[0]->isChecked(), got == 0);
            // the attachment controls follow the option
            for (QWidget* c : {static_cast<QWidget*>(w.txtAttachmentPath),
                               static_cast<QWidget*>(w.cmdAttachmentPath[0]),
                               static_cast<QWidget*>(w.cmbAttachType),
                               static_cast<QWidget*>(w.cmbHowManyAtt)})
                QCOMPARE(c->isEnabled(), got == 1);
        } else if (control == "chkScramble") {
            got = w.chkScramble->isChecked() ? 1 : 0;
        } else {
            got = w.findChild<QComboBox*>(control)->currentIndex();
        }
        QCOMPARE(QString::number(got), expected);
    }

    void topEdgeZeroKeepsTheDefaultPlace()
    {
        int defaultTop = 0;
        {
            WizardFixture f;
            QVERIFY(f.start());
            defaultTop = f.w->y();
        }
        writeSettings({{"MainTop", " 0"}, {"MainLeft", " 1500"}});
        WizardFixture f;
        QVERIFY(f.start());
        QCOMPARE(f.w->y(), defaultTop);
        QCOMPARE(f.w->x(), 100);
    }

    // A saved place is kept when the whole window is on the screens there; else the window
    // opens centred on the primary screen, not with only its title bar in view.
    void savedPlaceKeptOnlyOnAScreen_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QPoint>("place");
        // the test screens: 1280 x 1024 (primary), and 1024 x 768 to its right
        const QPoint centred((1280 - 430) / 2, (1024 - 294) / 2);
        QTest::newRow("on the primary screen") << " 1500" << " 3000" << QPoint(100, 200);
        QTest::newRow("on the second screen") << " 21000" << " 1500" << QPoint(1400, 100);
        QTest::newRow("across both screens") << " 18000" << " 1500" << QPoint(1200, 100);
        QTest::newRow("right of every screen") << " 45000" << " 1500" << centred;
        QTest::newRow("below the smaller screen") << " 21000" << " 12000" << centred;
        QTest::newRow("only the title bar on screen") << " 1500" << " 15000" << centred;
        QTest::newRow("above the screens") << " 1500" << "-3000" << centred;
        QTest::newRow("damaged, huge") << " 1500" << " 2147483647" << centred;
        QTest::newRow("left only, off the screens") << " 45000" << " 0" << centred;
    }
    void savedPlaceKeptOnlyOnAScreen()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QPoint, place);
        if (!onTestScreens())
            QSKIP("needs the test screens of the offscreen platform");
        writeSettings({{"MainLeft", left}, {"MainTop", top}});
        WizardFixture f;
        QVERIFY(f.start());
        QVERIFY(f.showActive());
        QCOMPARE(f.w->frameGeometry().topLeft(), place);
        QVERIFY(f.w->screen()->geometry().intersects(f.w->frameGeometry()));
    }

    // F1 opens help beside the wizard, as a window of its own.
    void helpOpensBesideTheWizard()
    {
        if (!onTestScreens())
            QSKIP("needs the test screens of the offscreen platform");
        writeSettings({{"MainLeft", " 600"}, {"MainTop", " 3000"}});
        WizardFixture f;
        QVERIFY(f.start());
        QVERIFY(f.showActive());
        QTest::keyClick(f.w->cmdNext, Qt::Key_F1);
        frmHelp* help = frmHelp::current();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QCOMPARE(help->List1->currentRow(), 0);
        const QRect wizard = f.w->frameGeometry();
        QCOMPARE(help->frameGeometry().topLeft(), QPoint(wizard.right() + 1, wizard.top()));
        QVERIFY(!help->windowHandle()->transientParent());
    }

    void savedSubjectsSkipTheMissingOnes()
    {
        writeSettings({{"SubjectCount", " 4"},
                       {"Subject1", "one"},
                       {"Subject2", "two"},
                       {"Subject4", "four"},
                       {"Subject5", "beyond the count"},
                       {"Subject07", "not in plain digits"}});
        WizardFixture f;
        QVERIFY(f.start());
        QCOMPARE(subjects(*f.w), QStringList({"one", "two", "four"}));
    }

    void hugeSubjectCountIsCheap()
    {
        writeSettings({{"SubjectCount", " 2000000000"}, {"Subject2", "two"}, {"Subject1", "one"}});
        WizardFixture f;
        QVERIFY(f.start());
        QCOMPARE(subjects(*f.w), QStringList({"one", "two"}));
    }

    void bodyPathNeedsUseBodyFileYes()
    {
        writeSettings({{"UseBodyFile", "NO"}, {"BodyPathAndFile", "/stored/bodies"}});
        {
            WizardFixture f;
            QVERIFY(f.start());
            QCOMPARE(f.w->txtBodyFileAndPath->text(), QString());
            f.w->close();
        }
        QCOMPARE(SettingsStore().read("BodyPathAndFile"), QString());
        QVERIFY(!SettingsStore().keys().contains("BodyPathAndFile"));
    }

    void keysOfEarlierVersionsDoNotSurviveASave()
    {
        writeSettings({{"OldKey", "x"}, {"maintop", " 0"}});
        {
            WizardFixture f;
            QVERIFY(f.start());
            f.w->close();
        }
        const QStringList keys = SettingsStore().keys();
        QVERIFY(!keys.contains("OldKey"));
        QVERIFY(!keys.contains("maintop"));
        QCOMPARE(keys.size(), kSavedKeys.size());
    }

    void closingEndsTheProgramWithItsWindows()
    {
        WizardFixture f;
        QVERIFY(f.start());
        QVERIFY(f.showActive());
        f.w->showHelp();
        QVERIFY(frmHelp::current());
        QVERIFY(frmHelp::current()->isVisible());
        QTest::mouseClick(f.w->cmdAction[0], Qt::LeftButton);
        QVERIFY(!f.w->isVisible());
        QTRY_VERIFY(!frmHelp::current());
        QCOMPARE(SettingsStore().keys().size(), kSavedKeys.size());
    }

    void missingDatabaseEndsStartUpWithItsMessage()
    {
        writeSettings({{"Marker", "kept"}});
        WizardFixture f;
        f.build();
        QVERIFY(!f.w->Form_Load());
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Ravenwire"));
        QCOMPARE(f.prompter.calls[0].text,
                 QStringLiteral("Unable to locate the Ravenwire database.   Please reinstall "
                                "Ravenwire."));
        QVERIFY(!f.w->isVisible());
        QVERIFY(!f.w->db.isValid());
        f.w.reset();
        // nothing is saved when start-up ends the program
        QCOMPARE(SettingsStore().read("Marker"), QStringLiteral("kept"));
        QCOMPARE(SettingsStore().keys(), QStringList({"Marker"}));
    }
};

RW_TEST_MAIN_WITH_TEST_SCREENS(TestWizardStartup)
#include "tst_wizardstartup.moc"
