// Outside words shown in the program's windows appear as they are, never as markup: a folder's
// name and a subject on the subjects step, a stored fingerprint in the server editor, a name in
// the status box. (The message boxes and the progress window have tests of their own.)
#include "../servers/PanelFixture.h"

#include "ModalScript.h"
#include "TestFiles.h"

#include "help/frmStatus.h"
#include "servers/frmUpdateServers.h"

#include <QDir>
#include <QLabel>
#include <QTextDocument>

namespace {
const QString kMarkup = QStringLiteral("<b>x</b> <a href=\"http://phish.example/\">y</a>");

// The words a tool tip shows: markup is read as markup, plain text as it stands.
QString shownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}
} // namespace

class TestOutsideText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startWithTemporarySettings(); }

    // The chosen folder's name in its box and a subject in the list's tool tip.
    void subjectsStepShowsFolderAndSubjectAsTheyAre()
    {
        QTemporaryDir root;
        const QString folder = root.path() + QStringLiteral("/<b>subjects</b>");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + QStringLiteral("/one.txt"), kMarkup.toUtf8()));
        PanelFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        f.goToStep(2);
        QCOMPARE(f.w->CurrStep, qint16(2));
        f.prompter.directories << folder;
        PanelFixture::click(f.w->cmdAttachmentPath[3]);
        QCOMPARE(f.w->lblSubjectFilesFrom->text(), folder);
        QCOMPARE(f.w->lblSubjectFilesFrom->textFormat(), Qt::PlainText);

        f.w->txtSubject->setText(QStringLiteral("A  subject ") + kMarkup);
        PanelFixture::click(f.w->cmdAdd);
        QListWidget* list = f.w->lstSubjects;
        QListWidgetItem* added = nullptr;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(QStringLiteral("A  subject")))
                added = list->item(i);
        QVERIFY(added);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(added).center());
        QCOMPARE(shownToolTip(list->toolTip()), QStringLiteral("A  subject ") + kMarkup);
    }

    // A stored fingerprint that is not hex (a damaged row) is shown as it is.
    void editorShowsTheStoredFingerprintAsItIs()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"), QStringLiteral("news.example"));
        f.sql(QStringLiteral("UPDATE tblServers SET Port = 563, Security = 'TLS', "
                             "TrustedCertificate = ? WHERE ServerID = ?"),
              {kMarkup, a});
        QVERIFY(f.startOnPanel());
        PanelFixture::click(f.panel().cmdEditServer);
        auto* e = openWindow<frmUpdateServers>(QStringLiteral("frmUpdateServers"));
        QVERIFY(e);
        QCOMPARE(e->lblCertificate->textFormat(), Qt::PlainText);
        QVERIFY(e->lblCertificate->text().contains(kMarkup.left(47)));
        e->close();
    }

    // The status box names lists and servers.
    void statusBoxShowsNamesAsTheyAre()
    {
        frmStatus status(nullptr);
        status.lblStatus->setText(QStringLiteral("Loading groups for ") + kMarkup);
        QCOMPARE(status.lblStatus->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
