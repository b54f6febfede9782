// The step checks in the real main window, as the user meets them by pressing Next: the box
// each shows, what Yes runs (the panel's flows open their windows), where No or an information
// box puts the focus, and that a failed check keeps the wizard on its step.
#include "../servers/PanelFixture.h"

#include "StepCheckTexts.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace StepCheckTexts;

namespace {

const QString kTitle = QStringLiteral("Ravenwire");

template <typename W> W* child(QWidget* root, const char* name)
{
    return root->findChild<W*>(QString::fromLatin1(name));
}

void pressNext(frmMain& w)
{
    QTest::mouseClick(child<QPushButton>(&w, "cmdNext"), Qt::LeftButton);
}

} // namespace

class TestWizardChecks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startWithTemporarySettings(); }

    // Without any server, No leaves the focus on the server Add button; Yes opens the server
    // editor in add mode, and the wizard stays on step 1 afterwards.
    void noServerOffersToAddOne()
    {
        PanelFixture f;
        QVERIFY(f.startOnPanel());
        frmMain& w = *f.w;
        pressNext(w);
        QCOMPARE(w.CurrStep, qint16(1));
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("ask"));
        QCOMPARE(f.prompter.calls[0].title, kTitle);
        QCOMPARE(f.prompter.calls[0].text, kNoServer);
        QTRY_VERIFY(child<QPushButton>(&w, "cmdServerAdd")->hasFocus());

        child<QPushButton>(&w, "cmdNext")->setFocus();
        f.prompter.answers = {true};
        bool addMode = false;
        ModalScript script;
        script.then([&](QWidget* editor) {
            auto* e = qobject_cast<frmUpdateServers*>(editor);
            QVERIFY(e);
            addMode = !e->isEditMode();
            PanelFixture::click(e->Command2);
        });
        pressNext(w);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QVERIFY(addMode);
        QCOMPARE(w.CurrStep, qint16(1));
        QCOMPARE(f.prompter.texts("ask"), QStringList({kNoServer, kNoServer}));
    }

    void serversButNoneSelected()
    {
        PanelFixture f;
        f.addServer(QStringLiteral("Alpha"));
        QVERIFY(f.startOnPanel());
        frmMain& w = *f.w;
        w.panel->lstServers->clearSelection();
        pressNext(w);
        QCOMPARE(w.CurrStep, qint16(1));
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(f.prompter.calls[0].title, kTitle);
        QCOMPARE(f.prompter.calls[0].text, QStringLiteral("You must first select a news server."));
        QTRY_VERIFY(child<QPushButton>(&w, "cmdServerAdd")->hasFocus());
    }

    // A server without lists: No puts the focus on the list Add button, Yes opens the list
    // editor in new mode.
    void noListOffersToAddOne()
    {
        PanelFixture f;
        const int id = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(id, {QStringLiteral("alt.one")});
        QVERIFY(f.startOnPanel());
        frmMain& w = *f.w;
        pressNext(w);
        QCOMPARE(f.prompter.texts("ask"), QStringList{kNoList});
        QCOMPARE(f.prompter.calls[0].title, kTitle);
        QTRY_VERIFY(child<QPushButton>(&w, "cmdNewList")->hasFocus());

        f.prompter.answers = {true};
        bool newMode = false;
        ModalScript script;
        script.then([&](QWidget* editor) {
            auto* e = qobject_cast<frmNewName*>(editor);
            QVERIFY(e);
            newMode = !e->isEditMode();
            PanelFixture::click(e->Command2);
        });
        pressNext(w);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QVERIFY(newMode);
        QCOMPARE(w.CurrStep, qint16(1));
    }

    // A list without groups: No puts the focus on the lists, Yes opens the list editor for the
    // selected list even though its Edit button is disabled until the user clicks a list.
    void emptyListOffersToEditIt()
    {
        PanelFixture f;
        const int id = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(id, {QStringLiteral("alt.one"), QStringLiteral("alt.two")});
        f.addList(id, 2, QStringLiteral("Empty"), QStringLiteral("you@example.org"), 0);
        QVERIFY(f.startOnPanel());
        frmMain& w = *f.w;
        ServerPanel& p = f.panel();
        // As the start-up leaves it: the list selected, its Edit button disabled.
        QCOMPARE(PanelFixture::selectedData(p.lstSelected), 2);
        QVERIFY(!p.Command1[1]->isEnabled());
        pressNext(w);
        QCOMPARE(w.CurrStep, qint16(1));
        QCOMPARE(f.prompter.texts("ask"), QStringList{kEmptyList});
        QCOMPARE(w.cmbPostTo->text(), QStringLiteral("0"));
        QTRY_VERIFY(child<QListWidget>(&w, "lstSelected")->hasFocus());

        f.prompter.answers = {true};
        QString opened;
        ModalScript script;
        script.then([&](QWidget* editor) {
            auto* e = qobject_cast<frmNewName*>(editor);
            QVERIFY(e);
            opened = e->windowTitle() + QStringLiteral(": ") + e->Text1->text();
            PanelFixture::click(e->Command2);
        });
        pressNext(w);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QCOMPARE(opened, QStringLiteral("Edit an Existing List: Empty"));
        QCOMPARE(w.CurrStep, qint16(1));
        // The list edited is selected again.
        QCOMPARE(PanelFixture::selectedData(p.lstSelected), 2);
    }

    // A list holding groups lets the user on, its count shown on the cross-posting step.
    void listWithGroupsPasses()
    {
        PanelFixture f;
        const int id = f.addServer(QStringLiteral("Alpha"));
        f.addGroups(id, {QStringLiteral("alt.one")});
        f.addList(id, 1, QStringLiteral("Sports"), QStringLiteral("me@example.org"), 25);
        QVERIFY(f.startOnPanel());
        pressNext(*f.w);
        QCOMPARE(f.w->CurrStep, qint16(2));
        QVERIFY(f.prompter.calls.isEmpty());
        QCOMPARE(f.w->cmbPostTo->text(), QStringLiteral("25"));
        QCOMPARE(f.w->lblTotalSends->text(), QStringLiteral("Total Sends: 25"));
    }

    // No subject: the box and the focus on the subject box; a typed subject is added and the
    // step passes.
    void subjectsStep()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(2);
        child<QPushButton>(&w, "cmdNext")->setFocus();
        pressNext(w);
        QCOMPARE(w.CurrStep, qint16(2));
        QCOMPARE(f.prompter.texts("info"), QStringList{"Please enter a Subject"});
        QCOMPARE(f.prompter.calls[0].title, kTitle);
        QTRY_VERIFY(w.txtSubject->hasFocus());
        QTest::keyClicks(w.txtSubject, QStringLiteral("Typed only"));
        pressNext(w);
        QCOMPARE(w.CurrStep, qint16(3));
        QCOMPARE(w.lstSubjects->count(), 1);
        QCOMPARE(w.lstSubjects->item(0)->text(), QStringLiteral("Typed only"));
        QCOMPARE(f.prompter.calls.size(), 1);
    }

    // Message files from a folder: a missing folder, then one without ".txt" files, then one
    // with a body file.
    void messageStep()
    {
        QTemporaryDir folders;
        const QString none = folders.filePath(QStringLiteral("none"));
        const QString other = folders.filePath(QStringLiteral("other"));
        const QString bodies = folders.filePath(QStringLiteral("bodies"));
        QVERIFY(QDir().mkpath(other + QStringLiteral("/folder.txt")));
        QVERIFY(writeFile(other + QStringLiteral("/notes.doc"), "x"));
        QVERIFY(QDir().mkpath(bodies));
        QVERIFY(writeFile(bodies + QStringLiteral("/Body.TXT"), "Hello"));

        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(3);
        QTest::mouseClick(w.optBodyFrom[0], Qt::LeftButton, {}, QPoint(7, 7));
        QVERIFY(w.optBodyFrom[0]->isChecked());
        const QStringList texts{
            QStringLiteral("Please enter a valid Message Body Path"),
            QStringLiteral("Please enter a valid Message Body Path"),
            QStringLiteral("There are no '.txt' files in your body directory.\r\rRavenwire can "
                           "only load body files that end with '.txt'.")};
        const QStringList folderTexts{QString(), none, other};
        for (int i = 0; i < texts.size(); ++i) {
            f.prompter.calls.clear();
            w.txtBodyFileAndPath->setText(folderTexts[i]);
            child<QPushButton>(&w, "cmdNext")->setFocus();
            pressNext(w);
            QCOMPARE(w.CurrStep, qint16(3));
            QCOMPARE(f.prompter.texts("info"), QStringList{texts[i]});
            QTRY_VERIFY(w.txtBodyFileAndPath->hasFocus());
        }
        f.prompter.calls.clear();
        w.txtBodyFileAndPath->setText(bodies);
        pressNext(w);
        QCOMPARE(w.CurrStep, qint16(4));
        QVERIFY(f.prompter.calls.isEmpty());
    }

    // Attachments: a blank folder text, a folder that is not there, then three per post from a
    // folder of two files (its subfolder does not count), then three files.
    void attachmentsStep()
    {
        QTemporaryDir att;
        QVERIFY(QDir().mkpath(att.filePath(QStringLiteral("sub"))));
        QVERIFY(writeFile(att.filePath(QStringLiteral("a.bin")), "a"));
        QVERIFY(writeFile(att.filePath(QStringLiteral("b.bin")), "b"));

        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(4);
        QTest::mouseClick(w.optAtt[1], Qt::LeftButton, {}, QPoint(7, 7));
        QVERIFY(w.optAtt[1]->isChecked());
        w.cmbHowManyAtt->setCurrentIndex(2); // "Three"
        struct Case {
            QString folder;
            QString text;
            QWidget* focus;
        };
        const QList<Case> cases{
            {QStringLiteral("  "),
             QStringLiteral("Please select the directory that contains your attachments"),
             w.txtAttachmentPath},
            {att.filePath(QStringLiteral("missing")),
             QStringLiteral("The Attachment Path you entered is not valid"), w.txtAttachmentPath},
            {att.path(),
             QStringLiteral("The number of attachments to batch is greater than then number of "
                            "attachments in the specified directory."),
             w.cmbHowManyAtt}};
        for (const Case& c : cases) {
            f.prompter.calls.clear();
            w.txtAttachmentPath->setText(c.folder);
            child<QPushButton>(&w, "cmdNext")->setFocus();
            pressNext(w);
            QCOMPARE(w.CurrStep, qint16(4));
            QCOMPARE(f.prompter.texts("info"), QStringList{c.text});
            QTRY_VERIFY(c.focus->hasFocus());
        }
        QCOMPARE(w.attachmentFileCount, qint16(2));
        QVERIFY(writeFile(att.filePath(QStringLiteral("c.bin")), "c"));
        f.prompter.calls.clear();
        pressNext(w);
        QCOMPARE(w.CurrStep, qint16(5));
        QVERIFY(f.prompter.calls.isEmpty());
        QCOMPARE(w.attachmentFileCount, qint16(3));
    }

    // With yEnc attachments the NZB folder cannot be the attachment folder (the next run would
    // post the NZB files); another folder, or none, passes. The summary then shows the part
    // size and the arrival check with its tries.
    void nzbFolderStepAndSummary()
    {
        QTemporaryDir att;
        QVERIFY(writeFile(att.filePath(QStringLiteral("a.bin")), "a"));
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(4);
        QTest::mouseClick(w.optAtt[1], Qt::LeftButton, {}, QPoint(7, 7));
        QVERIFY(w.optAtt[1]->isChecked());
        w.txtAttachmentPath->setText(att.path());
        w.cmbAttachType->setCurrentIndex(2);
        QVERIFY(w.txtNzbFolder->isEnabled());
        w.spnYencPartSize->setValue(500000);
        w.txtNzbFolder->setText(att.path() + QStringLiteral("/"));
        child<QPushButton>(&w, "cmdNext")->setFocus();
        pressNext(w);
        QCOMPARE(w.CurrStep, qint16(4));
        QCOMPARE(f.prompter.texts("info"),
                 QStringList{"The NZB folder cannot be the attachment folder: the next run would "
                             "post the NZB files written there.  Please choose another folder, "
                             "or leave it empty for an nzb folder beside the database."});
        QTRY_VERIFY(w.txtNzbFolder->hasFocus());

        f.prompter.calls.clear();
        w.txtNzbFolder->setText(att.filePath(QStringLiteral("nzbs")));
        pressNext(w);
        QCOMPARE(w.CurrStep, qint16(5));
        QVERIFY(f.prompter.calls.isEmpty());
        w.chkCheckArrival->setChecked(true);
        w.cmbCheckTries->setCurrentIndex(2);
        f.goToStep(7);
        QCOMPARE(w.CurrStep, qint16(7));
        QStringList lines;
        for (int i = 0; i < w.lstSummary->count(); ++i)
            lines << w.lstSummary->item(i)->text();
        QCOMPARE(lines.mid(lines.size() - 6),
                 (QStringList{"     ", "yEnc Part Size: ", "     500,000 bytes", "     ",
                              "Check Arrival: ", "     Yes, up to 3 tries"}));
    }
};

QTEST_MAIN(TestWizardChecks)
#include "tst_wizardchecks.moc"
