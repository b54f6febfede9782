// Moving between the steps, the button states of every step, F1 and the help button, the
// default button and the about box.
#include "WizardFixture.h"

#include "help/frmHelp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Counts the F1 presses a control receives.
class F1Counter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1)
            ++count;
        return false;
    }
};

QString helpTopic()
{
    frmHelp* help = frmHelp::current();
    return help && help->List1->currentItem() ? help->List1->currentItem()->text() : QString();
}

} // namespace

class TestWizardNavigation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startWithTemporarySettings(); }
    void cleanup()
    {
        if (frmHelp::current())
            delete frmHelp::current();
    }

    void nextAndPrevShowEveryStepWithItsButtons()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        auto checkStep = [&w](int n) {
            QCOMPARE(w.CurrStep, qint16(n));
            for (int i = 0; i < 8; ++i)
                QCOMPARE(w.step[i]->isVisible(), i == n);
            QCOMPARE(w.cmdPrev->isEnabled(), n > 0);
            QCOMPARE(w.cmdNext->isEnabled(), n < 7);
            QCOMPARE(w.cmdAction[1]->isEnabled(), n == 7);
            QCOMPARE(w.cmdDummy->isVisible(), n < 7);
            QVERIFY(!w.cmdDummy->isEnabled());
            QVERIFY(w.cmdAction[0]->isEnabled());
            QVERIFY(w.cmdAction[2]->isEnabled());
        };
        checkStep(0);
        // The subject the subjects step asks for.
        w.txtSubject->setText(QStringLiteral("A subject"));
        for (int n = 1; n <= 7; ++n) {
            QTest::mouseClick(w.cmdNext, Qt::LeftButton);
            checkStep(n);
        }
        // a disabled Next on the last step does nothing
        QTest::mouseClick(w.cmdNext, Qt::LeftButton);
        checkStep(7);
        for (int n = 6; n >= 0; --n) {
            QTest::mouseClick(w.cmdPrev, Qt::LeftButton);
            checkStep(n);
        }
        QVERIFY(f.prompter.calls.isEmpty());
    }

    // Each step shown by Next or by Prev gives its first input the focus: what the user types
    // on arrival goes there.
    void arrivalFocusesTheStepsFirstInput_data()
    {
        QTest::addColumn<int>("stepNumber");
        QTest::addColumn<bool>("byPrev");
        QTest::addColumn<bool>("fromFolders"); // messages and attachments from folders
        QTest::addColumn<QString>("focused");  // the object name of the focused control
        QTest::newRow("0 by Prev") << 0 << true << false << "cmdNext";
        QTest::newRow("1 by Next") << 1 << false << false << "lstServers";
        QTest::newRow("1 by Prev") << 1 << true << false << "lstServers";
        QTest::newRow("2 by Next") << 2 << false << false << "txtSubject";
        QTest::newRow("2 by Prev") << 2 << true << false << "txtSubject";
        QTest::newRow("3 typed message") << 3 << false << false << "txtMessage";
        QTest::newRow("3 typed message by Prev") << 3 << true << false << "txtMessage";
        QTest::newRow("3 message folder") << 3 << false << true << "txtBodyFileAndPath";
        QTest::newRow("3 message folder by Prev") << 3 << true << true << "txtBodyFileAndPath";
        QTest::newRow("4 no attachments") << 4 << false << false << "optAtt(0)";
        QTest::newRow("4 attachment folder") << 4 << false << true << "optAtt(1)";
        QTest::newRow("4 attachment folder by Prev") << 4 << true << true << "optAtt(1)";
        QTest::newRow("5 by Next") << 5 << false << false << "chkScramble";
        QTest::newRow("5 by Prev") << 5 << true << true << "chkScramble";
        QTest::newRow("6 by Next") << 6 << false << false << "cmbCrossPost";
        QTest::newRow("6 by Prev") << 6 << true << false << "cmbCrossPost";
        QTest::newRow("7 by Next") << 7 << false << true << "cmdAction(1)";
    }
    void arrivalFocusesTheStepsFirstInput()
    {
        QFETCH(int, stepNumber);
        QFETCH(bool, byPrev);
        QFETCH(bool, fromFolders);
        QFETCH(QString, focused);
        QTemporaryDir folder;
        QFile file(folder.filePath("one.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("A body.\r\n") > 0);
        file.close();
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        if (fromFolders) {
            w.optBodyFrom[0]->setChecked(true);
            w.txtBodyFileAndPath->setText(folder.path());
            w.optAtt[1]->setChecked(true);
            w.txtAttachmentPath->setText(folder.path());
            w.setAttachLabel();
        }
        w.txtSubject->setText(QStringLiteral("A subject"));
        const int last = byPrev ? stepNumber + 1 : stepNumber;
        while (w.CurrStep < last)
            QTest::mouseClick(w.cmdNext, Qt::LeftButton);
        if (byPrev)
            QTest::mouseClick(w.cmdPrev, Qt::LeftButton);
        QCOMPARE(w.CurrStep, qint16(stepNumber));
        QVERIFY(f.prompter.calls.isEmpty());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), focused);
        QCOMPARE(focus->window(), &w);
        QVERIFY(focus->isVisible());
        QVERIFY(focus->isEnabled());
    }

    // What the user types on arriving at the subjects step goes into the subject box, and Enter
    // adds it.
    void typingOnArrivalAddsASubject()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        QTest::mouseClick(w.cmdNext, Qt::LeftButton);
        QTest::mouseClick(w.cmdNext, Qt::LeftButton);
        QCOMPARE(w.CurrStep, qint16(2));
        QTest::keyClicks(QApplication::focusWidget(), "typed on arrival");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.lstSubjects->count(), 1);
        QCOMPARE(w.lstSubjects->item(0)->text(), QStringLiteral("typed on arrival"));
    }

    // Tab and Shift+Tab leave the message box as they leave every other box; no tab is typed.
    void tabLeavesTheMessageBox()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(3);
        w.txtMessage->setFocus();
        QTest::keyClicks(w.txtMessage, "ab");
        QTest::keyClick(w.txtMessage, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != w.txtMessage);
        QCOMPARE(w.txtMessage->toPlainText(), QStringLiteral("ab"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), w.txtMessage);
        QTest::keyClick(w.txtMessage, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != w.txtMessage);
        QCOMPARE(w.txtMessage->toPlainText(), QStringLiteral("ab"));
        // A tab that arrives in a paste stays in the message.
        w.txtMessage->insertPlainText(QStringLiteral("\tc"));
        QCOMPARE(w.txtMessage->toPlainText(), QStringLiteral("ab\tc"));
    }

    void buttonCaptions()
    {
        WizardFixture f;
        QVERIFY(f.start());
        frmMain& w = *f.w;
        QCOMPARE(w.cmdAction[2]->text(), QStringLiteral("&Help"));
        QCOMPARE(w.cmdAction[0]->text(), QStringLiteral("&Close"));
        QCOMPARE(w.cmdPrev->text(), QStringLiteral("< &Prev"));
        QCOMPARE(w.cmdNext->text(), QStringLiteral("&Next >"));
        QCOMPARE(w.cmdDummy->text(), QStringLiteral("&Start"));
        QCOMPARE(w.cmdAction[1]->text(), QString());
        QVERIFY(!w.cmdAction[1]->icon().isNull());
        for (const char* name : {"cmdAction(0)", "cmdAction(1)", "cmdAction(2)", "cmdPrev",
                                 "cmdNext", "cmdDummy", "Picture1(0)", "Label6", "lstServers",
                                 "lstSelected", "Label3(1)", "Label3(4)", "lstSummary"})
            QVERIFY2(w.findChild<QWidget*>(name), name);
        QCOMPARE(w.panel->Label3[1]->text(), QStringLiteral("1) Select NEWS server to Post to"));
        QCOMPARE(w.panel->Label3[4]->text(), QStringLiteral("2) Select LIST of Groups to Post to"));
        // left to right: Help, Close, Prev, Next, and Start over the post button
        QVERIFY(w.cmdAction[2]->x() < w.cmdAction[0]->x());
        QVERIFY(w.cmdAction[0]->x() < w.cmdPrev->x());
        QVERIFY(w.cmdPrev->x() < w.cmdNext->x());
        QVERIFY(w.cmdNext->x() < w.cmdDummy->x());
    }

    void f1OpensHelpOnTheStepsTopic_data()
    {
        QTest::addColumn<int>("stepNumber");
        QTest::addColumn<QString>("topic");
        QTest::newRow("welcome") << 0 << " 1. Welcome to Ravenwire";
        QTest::newRow("attachments") << 4 << " 5. Posting Attachments to Messages";
        QTest::newRow("cross-posting") << 6 << " 7. Crossposting";
        QTest::newRow("summary") << 7 << " 7. Crossposting";
    }
    void f1OpensHelpOnTheStepsTopic()
    {
        QFETCH(int, stepNumber);
        QFETCH(QString, topic);
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(stepNumber);
        QVERIFY(!frmHelp::current());

        // F1 reaches the window first, then the control with the focus as usual
        QWidget* control = stepNumber == 4 ? static_cast<QWidget*>(w.optAtt[0]) : w.cmdNext;
        control->setFocus();
        F1Counter counter;
        control->installEventFilter(&counter);
        QTest::keyClick(control, Qt::Key_F1);
        QCOMPARE(counter.count, 1);
        QVERIFY(frmHelp::current());
        QVERIFY(frmHelp::current()->isVisible());
        QVERIFY(!frmHelp::current()->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(helpTopic(), topic);
    }

    void f1AgainKeepsTheChosenTopic()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        QTest::keyClick(w.cmdNext, Qt::Key_F1);
        frmHelp* help = frmHelp::current();
        QVERIFY(help);
        QCOMPARE(helpTopic(), QStringLiteral(" 1. Welcome to Ravenwire"));
        help->List1->setCurrentRow(2);
        f.goToStep(4);
        w.activateWindow();
        QTest::keyClick(w.cmdNext, Qt::Key_F1);
        QCOMPARE(frmHelp::current(), help);
        QCOMPARE(helpTopic(), QStringLiteral(" 3. Adding Subjects"));
        // the help button does the same
        QTest::mouseClick(w.cmdAction[2], Qt::LeftButton);
        QCOMPARE(frmHelp::current(), help);
        QCOMPARE(helpTopic(), QStringLiteral(" 3. Adding Subjects"));

        // once closed, help opens afresh on the current step
        help->Command1->click();
        QTRY_VERIFY(!frmHelp::current());
        QTest::mouseClick(w.cmdAction[2], Qt::LeftButton);
        QVERIFY(frmHelp::current());
        QCOMPARE(helpTopic(), QStringLiteral(" 5. Posting Attachments to Messages"));
    }

    void f1OpensHelpEvenWhenItsReleaseWentElsewhere()
    {
        WizardFixture f;
        QVERIFY(f.start());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        w.cmdNext->setFocus();
        // the release goes to the help window that the press brought forward
        QTest::keyPress(w.cmdNext, Qt::Key_F1);
        QVERIFY(frmHelp::current());
        delete frmHelp::current();
        QTest::qWait(10);
        QTest::keyPress(w.cmdNext, Qt::Key_F1);
        QVERIFY(frmHelp::current());
        QTest::keyRelease(w.cmdNext, Qt::Key_F1);
    }

    void f1InADroppedDownListOpensHelp()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(5);
        w.cmbWait->showPopup();
        QWidget* popup = w.cmbWait->view();
        QTRY_VERIFY(popup->isVisible());
        QVERIFY(popup->window() != &w);
        QTest::keyClick(popup, Qt::Key_F1);
        QVERIFY(frmHelp::current());
        QCOMPARE(helpTopic(), QStringLiteral(" 6. Scrambling Email Addresses/Wait Time"));
        w.cmbWait->hidePopup();
    }

    void summaryIsRefilledOnArrivalAtTheLastStep()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        frmMain& w = *f.w;
        f.goToStep(6);
        w.lstSummary->addItem(QStringLiteral("left from an earlier visit"));
        w.cmdNext_Click();
        QCOMPARE(w.CurrStep, qint16(7));
        // Emptied, then filled with the summary of the choices.
        QVERIFY(w.lstSummary->findItems(QStringLiteral("left from an earlier visit"),
                                        Qt::MatchExactly)
                    .isEmpty());
        QCOMPARE(w.lstSummary->item(0)->text(), QStringLiteral("Ravenwire Summary:"));
        // Next called on the last step changes nothing
        w.cmdNext_Click();
        QCOMPARE(w.CurrStep, qint16(7));
        QVERIFY(w.step[7]->isVisibleTo(&w));
        QVERIFY(!w.cmdNext->isEnabled());
    }

    void f1InAnotherWindowIsNotTheWizards()
    {
        WizardFixture f;
        QVERIFY(f.start());
        QWidget other;
        QLineEdit box(&other);
        other.show();
        QTest::keyClick(&box, Qt::Key_F1);
        QVERIFY(!frmHelp::current());
    }

    void enterPressesTheDefaultButtonAdd()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        w.cmdNext_Click();
        w.cmdNext_Click();
        QVERIFY(w.cmdAdd->isDefault());
        w.txtSubject->setFocus();
        QTest::keyClicks(w.txtSubject, "typed subject");
        QTest::keyClick(w.txtSubject, Qt::Key_Return);
        QCOMPARE(w.lstSubjects->count(), 1);
        QCOMPARE(w.lstSubjects->item(0)->text(), QStringLiteral("typed subject"));
        // Enter in the message box is a new line, not Add
        w.cmdNext_Click();
        QTest::keyClicks(w.txtMessage, "a");
        QTest::keyClick(w.txtMessage, Qt::Key_Return);
        QCOMPARE(w.txtMessage->toPlainText(), QStringLiteral("a\n"));
        QCOMPARE(w.lstSubjects->count(), 1);
    }

    void logoShowsTheAboutBox()
    {
        WizardFixture f;
        QVERIFY(f.start());
        QVERIFY(f.showActive());
        QTest::mouseClick(f.w->Picture1[0], Qt::LeftButton);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("About Ravenwire"));
        QCOMPARE(f.prompter.calls[0].text, QStringLiteral("Ravenwire Version 3.20"));
    }
};

QTEST_MAIN(TestWizardNavigation)
#include "tst_wizardnavigation.moc"
