// Marking character sets from the wizard: the step 3 check box and the long-line choice, their
// saved keys, the summary line, and a run started by the post button of the real window (real
// progress window, real steady clock) into a private INN, read back with Python's nntplib and
// e-mail parser.
#include "WizardFixture.h"

#include "InnServer.h"
#include "PythonEmail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Clicks the square box at the left of a check box.
void clickIndicator(QWidget* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
}

// Types `text` into `box` one key at a time, each key carrying its letter as a keyboard layout
// of that script would send it.
void typeLetters(QWidget* box, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QStringList summaryLines(const frmMain& w)
{
    QStringList out;
    for (int i = 0; i < w.lstSummary->count(); ++i)
        out << w.lstSummary->item(i)->text();
    return out;
}

} // namespace

class TestWizardMimeInn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTemporarySettings(); }
    void init() { clearSettings(); }

    void step3Controls()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(3);
        QCOMPARE(w.chkMime->text(),
                 QStringLiteral("Mark the character set of non-ASCII text (MIME)"));
        QVERIFY(w.chkMime->isVisible());
        QVERIFY(!w.chkMime->isChecked());
        QCOMPARE(w.cmbLongLines->count(), 2);
        QCOMPARE(w.cmbLongLines->itemText(0), QStringLiteral("Send as they are"));
        QCOMPARE(w.cmbLongLines->itemText(1), QStringLiteral("Send as quoted-printable"));
        QCOMPARE(w.cmbLongLines->currentIndex(), 0);
        QVERIFY(!w.cmbLongLines->isEnabled());
        QVERIFY(!w.postingSettings().markCharset);

        clickIndicator(w.chkMime);
        QVERIFY(w.chkMime->isChecked());
        QVERIFY(w.cmbLongLines->isEnabled());
        QVERIFY(w.postingSettings().markCharset);
        QVERIFY(!w.postingSettings().longLinesQuotedPrintable);
        w.cmbLongLines->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.cmbLongLines, Qt::Key_Down);
        QVERIFY(w.postingSettings().longLinesQuotedPrintable);
        clickIndicator(w.chkMime);
        QVERIFY(!w.cmbLongLines->isEnabled());
        QVERIFY(!w.postingSettings().markCharset);
    }

    void choicesAreSavedAsKeysOfTheirOwn()
    {
        {
            WizardFixture f;
            QVERIFY(f.start());
            f.w->chkMime->setChecked(true);
            f.w->cmbLongLines->setCurrentIndex(1);
            f.w->close();
        }
        {
            SettingsStore store;
            QCOMPARE(store.read("MarkCharset"), QStringLiteral("YES"));
            QCOMPARE(store.read("LongLines"), QStringLiteral("1"));
        }
        {
            WizardFixture f;
            QVERIFY(f.start());
            QVERIFY(f.w->chkMime->isChecked());
            QVERIFY(f.w->cmbLongLines->isEnabled());
            QCOMPARE(f.w->cmbLongLines->currentIndex(), 1);
            // Off again: the store holds neither key, as before the choice existed.
            f.w->chkMime->setChecked(false);
            f.w->cmbLongLines->setCurrentIndex(0);
            f.w->close();
        }
        SettingsStore store;
        QVERIFY(!store.keys().contains("MarkCharset", Qt::CaseInsensitive));
        QVERIFY(!store.keys().contains("LongLines", Qt::CaseInsensitive));
        WizardFixture f;
        QVERIFY(f.start());
        QVERIFY(!f.w->chkMime->isChecked());
        QCOMPARE(f.w->cmbLongLines->currentIndex(), 0);
    }

    void savedValuesOtherThanTheirsAreIgnored()
    {
        {
            SettingsStore store;
            store.write("MarkCharset", "yes");
            store.write("LongLines", "2");
            store.sync();
        }
        WizardFixture f;
        QVERIFY(f.start());
        QVERIFY(!f.w->chkMime->isChecked());
        QCOMPARE(f.w->cmbLongLines->currentIndex(), 0);
    }

    void summaryShowsTheChoice()
    {
        WizardFixture f;
        QVERIFY(f.startReadyToPost());
        frmMain& w = *f.w;
        f.goToStep(7);
        QVERIFY(!summaryLines(w).contains("Character Sets (MIME): "));
        w.cmdPrev_Click();
        w.chkMime->setChecked(true);
        w.cmdNext_Click();
        QStringList lines = summaryLines(w);
        QCOMPARE(lines.mid(lines.size() - 3),
                 (QStringList{"     ", "Character Sets (MIME): ",
                              "     Marked; long lines as they are"}));
        w.cmdPrev_Click();
        w.cmbLongLines->setCurrentIndex(1);
        w.cmdNext_Click();
        QCOMPARE(summaryLines(w).last(), QStringLiteral("     Marked; long lines as quoted-printable"));
    }

    void postButtonSendsMarkedArticles()
    {
        InnServer inn;
        QVERIFY2(inn.start(InnServer::Mode::Open, {"rw.test.one", "rw.test.two"}),
                 qPrintable(inn.error()));
        WizardFixture f;
        QVERIFY(f.startReadyToPost(inn.port()));
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        f.goToStep(2);
        const QString subject = QStringLiteral("Καλημέρα από την Αθήνα και 日本語の件名");
        w.txtSubject->setFocus(Qt::MouseFocusReason);
        typeLetters(w.txtSubject, subject);
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        QCOMPARE(w.lstSubjects->count(), 1);
        w.cmdNext_Click();
        const QString message = QStringLiteral("Grüße aus München");
        w.txtMessage->setFocus(Qt::MouseFocusReason);
        typeLetters(w.txtMessage, message);
        clickIndicator(w.chkMime);
        f.goToStep(7);
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdAction(1)")),
                          Qt::LeftButton);
        for (const QString& group : {QStringLiteral("rw.test.one"), QStringLiteral("rw.test.two")}) {
            QString why;
            const QList<ReadArticle> read = pythonReadGroup(inn.port(), group, why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QCOMPARE(read.size(), 1);
            QCOMPARE(read[0].subject, subject);
            QCOMPARE(read[0].charset, QStringLiteral("utf-8"));
            QCOMPARE(read[0].body.left(message.size()), message);
        }
        QTest::mouseClick(f.ws.Command6, Qt::LeftButton);
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TestWizardMimeInn)
#include "tst_wizardmime_inn.moc"
