// The events of the subject, message, attachment and option steps.
#include "WizardFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

QStringList subjects(const frmMain& w)
{
    QStringList out;
    for (int i = 0; i < w.lstSubjects->count(); ++i)
        out << w.lstSubjects->item(i)->text();
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QColor background(const QWidget* box)
{
    return box->palette().color(QPalette::Disabled, QPalette::Base);
}

// Clicks the round or square box at the left of an option or check box.
void clickIndicator(QWidget* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
}

const QString kNoTxtFiles = QStringLiteral(
    "\r\rRavenwire will only load files with '.txt' extensions into the subjects list box.");

} // namespace

class TestWizardSteps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startWithTemporarySettings(); }

    void captionsAndToolTips()
    {
        WizardFixture f;
        QVERIFY(f.start());
        frmMain& w = *f.w;
        QCOMPARE(w.cmdAdd->text(), QStringLiteral("&Add"));
        QCOMPARE(w.Command3->text(), QStringLiteral("&Del"));
        QCOMPARE(w.cmdAttachmentPath[3]->text(), QStringLiteral("..."));
        QCOMPARE(w.lblSubjectFilesFrom->toolTip(),
                 QStringLiteral("Click on button to change/load subject files"));
        QCOMPARE(w.optBodyFrom[0]->text(),
                 QStringLiteral("Load messages from '.txt' files in this directory"));
        QCOMPARE(w.optBodyFrom[1]->text(), QStringLiteral(" or Use Message below"));
        QCOMPARE(w.Label1[4]->text(), QStringLiteral("messages"));
        QCOMPARE(w.Label1[5]->text(), QStringLiteral("message"));
        for (int i : {4, 5}) {
            QVERIFY(w.Label1[i]->font().bold());
            QCOMPARE(w.Label1[i]->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        }
        // each bold word lies over its own option's caption
        QCOMPARE(w.Label1[4]->parentWidget(), w.optBodyFrom[0]);
        QCOMPARE(w.Label1[5]->parentWidget(), w.optBodyFrom[1]);
        QCOMPARE(w.optAtt[0]->text(), QStringLiteral("I don't have any attachments to send"));
        QCOMPARE(w.optAtt[1]->text(), QStringLiteral("Please send attachments from directory"));
        QCOMPARE(w.chkScramble->text(), QStringLiteral("Scramble Email Username"));
        QCOMPARE(w.cmbCrossPost->toolTip(), QStringLiteral("Number of groups to Cross Post to"));
        for (const char* text :
             {"Enter a subject, then click on Add",
              "Load subjects (*.txt files only) from files in...",
              "Enter path where attachments are located.  ",
              "What type of attachment do you want to send?",
              "How many attachments do you want to send with each post?",
              "Use these options to help ensure that your posts make it to and stay on the news "
              "servers.",
              "1)", "2)", "Delay Between Postings",
              "With Ravenwire, you have the option of cross-posting (posting to more that one "
              "group at a time) to your news server.  This results in less actual sends "
              "(faster posting).",
              "Selected Groups:", "Cross Post:", "# Groups / Cross-Post = ",
              "Connection Timeout:"}) {
            bool found = false;
            for (const QLabel* label : w.findChildren<QLabel*>())
                found = found || label->text() == QLatin1String(text);
            QVERIFY2(found, text);
        }
    }

    void addTakesTheTypedSubject()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        w.cmdNext_Click();
        w.cmdNext_Click();
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        QCOMPARE(w.lstSubjects->count(), 0);
        w.txtSubject->setText("Same");
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        QCOMPARE(subjects(w), QStringList({"Same", "Same"}));
        QCOMPARE(w.txtSubject->text(), QStringLiteral("Same"));
        QTRY_VERIFY(w.txtSubject->hasFocus());
        // gaining the focus selects the whole text
        QCOMPARE(w.txtSubject->selectedText(), QStringLiteral("Same"));
    }

    void delAndDoubleClickRemoveTheSelectedSubject()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        w.cmdNext_Click();
        w.cmdNext_Click();
        w.lstSubjects->addItems({"a", "b", "c"});

        // nothing selected: nothing removed
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        QWidget* view = w.lstSubjects->viewport();
        // a double click as the user makes it: press, release, then the second press
        auto doubleClick = [view](QPoint at) {
            QTest::mousePress(view, Qt::LeftButton, {}, at);
            QTest::mouseRelease(view, Qt::LeftButton, {}, at);
            QTest::mouseDClick(view, Qt::LeftButton, {}, at);
        };
        doubleClick(QPoint(5, view->height() - 3));
        w.lstSubjects_DblClick();
        QCOMPARE(subjects(w), QStringList({"a", "b", "c"}));

        // a click selects and shows the whole subject as the tool tip
        const QRect second = w.lstSubjects->visualItemRect(w.lstSubjects->item(1));
        QTest::mouseClick(view, Qt::LeftButton, {}, second.center());
        QCOMPARE(w.lstSubjects->toolTip(), QStringLiteral("b"));
        // so does a selection moved with the keys
        QTest::keyClick(w.lstSubjects, Qt::Key_Down);
        QCOMPARE(w.lstSubjects->toolTip(), QStringLiteral("c"));
        QTest::keyClick(w.lstSubjects, Qt::Key_Up);
        QCOMPARE(w.lstSubjects->toolTip(), QStringLiteral("b"));
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        QCOMPARE(subjects(w), QStringList({"a", "c"}));
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        QCOMPARE(subjects(w), QStringList({"a", "c"}));

        const QRect first = w.lstSubjects->visualItemRect(w.lstSubjects->item(0));
        doubleClick(first.center());
        QCOMPARE(subjects(w), QStringList({"c"}));
    }

    void typedQuotesAreDiscardedPastedOnesKept()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        w.cmdNext_Click();
        w.cmdNext_Click();
        w.txtSubject->setFocus();
        QTest::keyClicks(w.txtSubject, "it's \"new\"");
        QCOMPARE(w.txtSubject->text(), QStringLiteral("its new"));
        QApplication::clipboard()->setText("don't \"quote\"");
        QTest::keyClick(w.txtSubject, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.txtSubject->text(), QStringLiteral("its newdon't \"quote\""));

        w.cmdNext_Click();
        w.txtMessage->setFocus();
        QTest::keyClicks(w.txtMessage, "Bob's \"best\"");
        QCOMPARE(w.txtMessage->toPlainText(), QStringLiteral("Bobs best"));
        QTest::keyClick(w.txtMessage, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.txtMessage->toPlainText(), QStringLiteral("Bobs bestdon't \"quote\""));

        // other boxes take them
        w.txtBodyFileAndPath->setEnabled(true);
        QTest::keyClicks(w.txtBodyFileAndPath, "a'b");
        QCOMPARE(w.txtBodyFileAndPath->text(), QStringLiteral("a'b"));
    }

    void messageSourceOptionsSwitchTheirControls()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(3);
        const QColor face = QApplication::palette().color(QPalette::Button);
        // the typed message at first
        QVERIFY(w.txtMessage->isEnabled());
        QVERIFY(!w.txtBodyFileAndPath->isEnabled());
        QVERIFY(!w.cmdAttachmentPath[4]->isEnabled());

        clickIndicator(w.optBodyFrom[0]);
        QVERIFY(w.optBodyFrom[0]->isChecked());
        QVERIFY(w.txtBodyFileAndPath->isEnabled());
        QVERIFY(w.cmdAttachmentPath[4]->isEnabled());
        QCOMPARE(background(w.txtBodyFileAndPath), QColor(Qt::white));
        QVERIFY(!w.txtMessage->isEnabled());
        QCOMPARE(background(w.txtMessage), face);

        clickIndicator(w.optBodyFrom[1]);
        QVERIFY(!w.txtBodyFileAndPath->isEnabled());
        QVERIFY(!w.cmdAttachmentPath[4]->isEnabled());
        QCOMPARE(background(w.txtBodyFileAndPath), face);
        QVERIFY(w.txtMessage->isEnabled());
        QCOMPARE(background(w.txtMessage), QColor(Qt::white));
        QTRY_VERIFY(w.txtMessage->hasFocus());

        // the bold words over the captions select their options
        QTest::mouseClick(w.Label1[4], Qt::LeftButton);
        QVERIFY(w.optBodyFrom[0]->isChecked());
        QTRY_VERIFY(w.optBodyFrom[0]->hasFocus());
        QTest::mouseClick(w.Label1[5], Qt::LeftButton);
        QVERIFY(w.optBodyFrom[1]->isChecked());
    }

    void messageDirectoryChooser()
    {
        WizardFixture f;
        QVERIFY(f.start());
        frmMain& w = *f.w;
        w.optBodyFrom[0]->setChecked(true);
        w.txtBodyFileAndPath->setText("/start/here");
        f.prompter.directories = {"/chosen"};
        w.cmdAttachmentPath[4]->click();
        QCOMPARE(f.prompter.calls.last().kind, QStringLiteral("chooseDirectory"));
        QCOMPARE(f.prompter.calls.last().text, QStringLiteral("/start/here"));
        QCOMPARE(w.txtBodyFileAndPath->text(), QStringLiteral("/chosen"));
        w.cmdAttachmentPath[4]->click(); // cancelled
        QCOMPARE(w.txtBodyFileAndPath->text(), QStringLiteral("/chosen"));
    }

    void attachmentOptionsSwitchTheirControls()
    {
        WizardFixture f;
        QVERIFY(f.start());
        frmMain& w = *f.w;
        const QList<QWidget*> controls = {w.txtAttachmentPath, w.cmdAttachmentPath[0],
                                          w.cmbAttachType, w.cmbHowManyAtt};
        for (QWidget* c : controls)
            QVERIFY(!c->isEnabled());
        QCOMPARE(background(w.txtAttachmentPath), QColor(224, 224, 224));

        w.optAtt[1]->click();
        for (QWidget* c : controls)
            QVERIFY(c->isEnabled());
        QCOMPARE(background(w.txtAttachmentPath), QColor(Qt::white));
        w.txtAttachmentPath->setText("/my/attachments");

        w.optAtt[0]->click();
        for (QWidget* c : controls)
            QVERIFY(!c->isEnabled());
        QCOMPARE(background(w.txtAttachmentPath), QColor(224, 224, 224));
        QCOMPARE(w.txtAttachmentPath->text(), QStringLiteral("/my/attachments"));
        w.optAtt[1]->click();
        QCOMPARE(w.txtAttachmentPath->text(), QStringLiteral("/my/attachments"));
    }

    void attachmentCountIsOfFilesOnly()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("a.jpg"), "x");
        writeFile(dir.filePath("no-extension"), "y");
        writeFile(dir.filePath(".hidden"), "z");
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY(QDir(dir.path()).mkdir("folder.zip"));

        WizardFixture f;
        QVERIFY(f.start());
        frmMain& w = *f.w;
        w.optAtt[1]->click();
        f.prompter.directories = {dir.path()};
        w.cmdAttachmentPath[0]->click();
        QCOMPARE(f.prompter.calls.last().text, QStringLiteral(" "));
        QCOMPARE(w.txtAttachmentPath->text(), dir.path());
        QCOMPARE(w.attachmentFileCount, qint16(2));

        // cancelled: nothing changes
        w.cmdAttachmentPath[0]->click();
        QCOMPARE(w.txtAttachmentPath->text(), dir.path());
        QCOMPARE(f.prompter.calls.last().text, dir.path());

        w.txtAttachmentPath->setText(dir.filePath("missing"));
        w.setAttachLabel();
        QCOMPARE(w.attachmentFileCount, qint16(0));
        w.txtAttachmentPath->setText(dir.path() + "/");
        w.setAttachLabel();
        QCOMPARE(w.attachmentFileCount, qint16(2));
    }

    void subjectsFromADirectory_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("after");
        const QString twoLines = QStringLiteral("line one\r\nline two");
        QTest::newRow("empty list") << QStringList() << QList<bool>() << false
                                    << QStringList({twoLines, "beta", ""});
        QTest::newRow("No keeps") << QStringList({"old 1", "old 2"}) << QList<bool>({false})
                                  << true << QStringList({"old 1", "old 2", twoLines, "beta", ""});
        QTest::newRow("Yes clears") << QStringList({"old 1", "old 2"}) << QList<bool>({true})
                                    << true << QStringList({twoLines, "beta", ""});
    }
    void subjectsFromADirectory()
    {
        QFETCH(QStringList, before);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, asked);
        QFETCH(QStringList, after);
        QTemporaryDir dir;
        writeFile(dir.filePath("a.txt"), "line one\nline two");
        writeFile(dir.filePath("b.TXT"), "beta");
        writeFile(dir.filePath("c.txt"), "");
        writeFile(dir.filePath("d.dat"), "not a subject");
        QVERIFY(QDir(dir.path()).mkdir("e.txt"));

        WizardFixture f;
        QVERIFY(f.start());
        frmMain& w = *f.w;
        w.lstSubjects->addItems(before);
        f.prompter.directories = {dir.path()};
        f.prompter.answers = answers;
        w.cmdAttachmentPath[3]->click();

        QCOMPARE(f.prompter.calls.first().kind, QStringLiteral("chooseDirectory"));
        QCOMPARE(f.prompter.calls.first().text, QString()); // opened at the label's directory
        QCOMPARE(w.lblSubjectFilesFrom->text(), dir.path());
        QCOMPARE(f.prompter.calls.size(), asked ? 2 : 1);
        if (asked) {
            QCOMPARE(f.prompter.calls[1].kind, QStringLiteral("ask"));
            QCOMPARE(f.prompter.calls[1].title, QStringLiteral("Quillet"));
            QCOMPARE(f.prompter.calls[1].text,
                     QStringLiteral("Do you want to clear the subjects listbox before loading "
                                    "subjects from ")
                         + dir.path() + "?");
        }
        QCOMPARE(subjects(w), after);

        // the next load opens at the directory shown
        w.cmdAttachmentPath[3]->click();
        QCOMPARE(f.prompter.calls.last().kind, QStringLiteral("chooseDirectory"));
        QCOMPARE(f.prompter.calls.last().text, dir.path());
    }

    void cancelledChooserChangesNothing()
    {
        WizardFixture f;
        QVERIFY(f.start());
        frmMain& w = *f.w;
        w.lstSubjects->addItems({"kept"});
        w.lblSubjectFilesFrom->setText("/before");
        w.cmdAttachmentPath[3]->click();
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(w.lblSubjectFilesFrom->text(), QStringLiteral("/before"));
        QCOMPARE(subjects(w), QStringList({"kept"}));
    }

    void directoryWithoutTxtFiles()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("notes.doc"), "x");
        WizardFixture f;
        QVERIFY(f.start());
        frmMain& w = *f.w;
        w.lstSubjects->addItems({"kept"});
        f.prompter.directories = {dir.path()};
        f.prompter.answers = {false};
        w.cmdAttachmentPath[3]->click();
        QCOMPARE(f.prompter.calls.size(), 3);
        QCOMPARE(f.prompter.calls[2].kind, QStringLiteral("info"));
        QCOMPARE(f.prompter.calls[2].title, QStringLiteral("Ravenwire"));
        QCOMPARE(f.prompter.calls[2].text,
                 QStringLiteral("There are no txt files in ") + dir.path() + kNoTxtFiles);
        QCOMPARE(w.lblSubjectFilesFrom->text(), QString());
        QCOMPARE(subjects(w), QStringList({"kept"}));
    }

    void optionsKeepTheirValues()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(5);
        clickIndicator(w.chkScramble);
        QVERIFY(w.chkScramble->isChecked());
        w.cmbWait->setCurrentIndex(3);
        w.cmdNext_Click();
        w.cmbCrossPost->setCurrentIndex(2);
        w.cmbTimeout2->setCurrentIndex(3);
        QCOMPARE(w.cmbTimeout2->currentData().toInt(), 180);
        // navigation never resets a step
        for (int i = 0; i < 6; ++i)
            w.cmdPrev_Click();
        for (int i = 0; i < 6; ++i)
            w.cmdNext_Click();
        QVERIFY(w.chkScramble->isChecked());
        QCOMPARE(w.cmbWait->currentIndex(), 3);
        QCOMPARE(w.cmbCrossPost->currentIndex(), 2);
        QCOMPARE(w.cmbTimeout2->currentIndex(), 3);
    }

    // The cross-post choice and a changed group count recompute the total sends at once; the
    // summary step then lists the choices as the controls hold them.
    void totalSendsAndSummaryFollowTheChoices()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(6);
        w.setPostTo(QStringLiteral("25"));
        QCOMPARE(w.lblTotalSends->text(), QStringLiteral("Total Sends: 25"));
        w.cmbCrossPost->setFocus();
        QTest::keyClick(w.cmbCrossPost, Qt::Key_Down); // " 2"
        QCOMPARE(w.cmbCrossPost->currentText(), QStringLiteral(" 2"));
        QCOMPARE(w.lblTotalSends->text(), QStringLiteral("Total Sends: 13"));
        w.setPostTo(QStringLiteral("24"));
        QCOMPARE(w.lblTotalSends->text(), QStringLiteral("Total Sends: 12"));

        QTest::mouseClick(w.cmdNext, Qt::LeftButton);
        QCOMPARE(w.CurrStep, qint16(7));
        QStringList lines;
        for (int i = 0; i < w.lstSummary->count(); ++i)
            lines << w.lstSummary->item(i)->text();
        QCOMPARE(lines.mid(lines.indexOf("Post to: ") + 1, 1), QStringList{"     24 groups"});
        QCOMPARE(lines.mid(lines.indexOf("Crosspost in lots of: ") + 1, 1),
                 QStringList{"      2"});
        QCOMPARE(lines.mid(lines.indexOf("Total Sends:") + 1, 1),
                 QStringList{"     Total Sends: 12"});
        QCOMPARE(lines.last(), QStringLiteral("         0 Seconds"));
    }
};

QTEST_MAIN(TestWizardSteps)
#include "tst_wizardsteps.moc"
