// The whole program as a user runs it: the real main window and every window it opens, driven
// by mouse and key events on the widgets found by name, the real progress window with the real
// steady clock, and a private INN on 127.0.0.1 that wants a log-on. From an empty database the
// user adds a server (its groups are downloaded and imported), adds a list and selects groups
// by keyword, fills every step, checks the summary and posts twice; INN then holds what each
// run should have sent. Pictures of every step go to RW_TEST_ARTIFACTS_DIR/endtoend/.
#include "../servers/PanelFixture.h"

#include "InnServer.h"
#include "SpoolArticle.h"
#include "TestFiles.h"
#include "common/modNP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QStringList kSelected{"rw.e2e.alpha.one", "rw.e2e.alpha.two", "rw.e2e.alpha.three",
                            "rw.e2e.alpha.four", "rw.e2e.alpha.five"};
const QStringList kOthers{"rw.e2e.beta.one", "rw.e2e.beta.two"};
const QStringList kSubjects{"First subject", "Second subject"};
// The attachment files in the order the run takes them (by name).
const QStringList kAttachments{"big.bin", "notes.txt", "small.bin"};

// The widget named `name` inside `root`; the test cannot go on without it.
template <typename W> W* find(QWidget* root, const char* name)
{
    W* w = root->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s in %s", name, qPrintable(root->objectName()));
    return w;
}

void click(QWidget* root, const char* name)
{
    QTest::mouseClick(find<QWidget>(root, name), Qt::LeftButton);
}

// Clicks the round or square box at the left of an option or check box.
void clickIndicator(QWidget* root, const char* name)
{
    QWidget* box = find<QWidget>(root, name);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
}

// Clicks into a text box and types `text` over whatever it held.
void typeInto(QWidget* root, const char* name, const QString& text)
{
    auto* box = find<QLineEdit>(root, name);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// Moves a drop-down list's selection `downs` entries down with the arrow key.
void chooseDown(QWidget* root, const char* name, int downs)
{
    auto* list = find<QComboBox>(root, name);
    list->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(list, Qt::Key_Down);
}

void shoot(QWidget* w, const QString& name)
{
    const QString folder = QStringLiteral(RW_TEST_ARTIFACTS_DIR "/endtoend");
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!w->grab().save(file))
        qWarning("could not save %s", qPrintable(file));
}

// The lines of a list box or of the progress window's log.
template <typename List> QStringList entries(const List* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

QString cut(const QString& text, int limit)
{
    return blanks(7) + (text.size() <= limit ? text : text.left(limit) + QStringLiteral("..."));
}

// The body as the user wrote it, without the line ends the run adds after it.
QByteArray withoutTrailingLineEnds(QByteArray text)
{
    while (text.endsWith("\r\n"))
        text.chop(2);
    return text;
}

// The figure after a summary line's heading in the progress window's log.
int summaryFigure(const QStringList& log, const QString& heading)
{
    for (const QString& line : log)
        if (line.startsWith(heading))
            return line.mid(heading.size()).trimmed().toInt();
    return -1;
}

// What one run should have sent, post by post: the groups it named (from the log's "Posting
// to : " lines), the subject and body it took, and the attachment files of its two
// attachment articles.
struct Post {
    QStringList groups;
    QString subject;
    int body = 0;
    int files[2] = {0, 0};
};

} // namespace

class TestEndToEndInn : public QObject {
    Q_OBJECT

    QTemporaryDir files_;
    QList<QByteArray> bodies_;      // as the run reads them (CR LF line ends)
    QList<QByteArray> attachments_; // the bytes of kAttachments

    QString bodyFolder() const { return files_.filePath(QStringLiteral("bodies")); }
    QString attachmentFolder() const { return files_.filePath(QStringLiteral("attachments")); }

    // Checks what INN holds for one run, from the article with number `first` of each group
    // on; the run's posts, as the progress window's log names them, come back.
    QList<Post> checkRun(const InnServer& inn, const frmWS& ws, int first, int firstSubject,
                         int firstBody)
    {
        QList<Post> posts;
        const QStringList log = entries(ws.List1);
        int subject = firstSubject;
        int body = firstBody;
        int attachment = 0;
        for (const QString& line : log) {
            if (!line.startsWith(QStringLiteral("Posting to : ")))
                continue;
            Post p;
            p.groups = line.mid(13).split(QLatin1Char(','));
            p.subject = kSubjects[subject++ % kSubjects.size()];
            p.body = body++ % bodies_.size();
            for (int& file : p.files) {
                file = attachment;
                attachment = (attachment + 1) % kAttachments.size();
            }
            posts << p;
        }
        // Five groups in lots of two: three posts; every selected group named once.
        QStringList named;
        for (const Post& p : posts)
            named += p.groups;
        std::sort(named.begin(), named.end());
        QStringList selected = kSelected;
        std::sort(selected.begin(), selected.end());
        if (named != selected || posts.size() != 3 || posts[0].groups.size() != 2) {
            qWarning("posts named %s", qPrintable(named.join(QLatin1Char(' '))));
            return {};
        }

        static const QRegularExpression scrambled(QStringLiteral("^[b-z]{6}@example\\.org$"));
        QTemporaryDir work;
        int stored = 0;
        for (const Post& p : posts) {
            for (const QString& group : p.groups) {
                const QList<QByteArray> articles = inn.articles(group);
                if (articles.size() != first + 3) {
                    qWarning("%s holds %lld articles", qPrintable(group),
                             qlonglong(articles.size()));
                    return {};
                }
                ++stored;
                for (int k = 0; k < 3; ++k) {
                    const QByteArray& a = articles[first + k];
                    const QString from = QString::fromLatin1(headerOf(a, "From"));
                    if (!scrambled.match(from).hasMatch()) {
                        qWarning("From: %s", qPrintable(from));
                        return {};
                    }
                    const QByteArray wanted =
                        (p.subject + QStringLiteral("   [%1/3]").arg(k + 1)).toUtf8();
                    if (subjectOf(a) != wanted) {
                        qWarning("Subject: %s", subjectOf(a).constData());
                        return {};
                    }
                }
                if (withoutTrailingLineEnds(bodyOf(articles[first]))
                    != withoutTrailingLineEnds(bodies_[p.body])) {
                    qWarning("body in %s: %s", qPrintable(group), bodyOf(articles[first]).constData());
                    return {};
                }
                for (int k = 0; k < 2; ++k) {
                    const QByteArray text = bodyOf(articles[first + 1 + k]);
                    const QString name = kAttachments[p.files[k]];
                    if (!text.startsWith("begin 644 " + name.toUtf8() + "\r\n")) {
                        qWarning("attachment %s: %s", qPrintable(name), text.left(40).constData());
                        return {};
                    }
                    QByteArray decoded;
                    QString why;
                    if (!gnuUudecode(text, work.path(), decoded, why)
                        || decoded != attachments_[p.files[k]]) {
                        qWarning("%s does not decode to %s %s", qPrintable(group),
                                 qPrintable(name), qPrintable(why));
                        return {};
                    }
                }
            }
        }
        for (const QString& group : kOthers) {
            if (!inn.articles(group).isEmpty()) {
                qWarning("%s holds articles", qPrintable(group));
                return {};
            }
        }
        // The progress window's figures are what INN stored.
        const int attempts = summaryFigure(log, QStringLiteral("   Total Posting Attempts  :"));
        const int successes = summaryFigure(log, QStringLiteral("   Total Posting Successes :"));
        const int failures = summaryFigure(log, QStringLiteral("   Total Posting Failures  :"));
        if (attempts != kSelected.size() || successes != stored
            || failures != attempts - stored) {
            qWarning("attempts %d, successes %d, failures %d; %d stored", attempts, successes,
                     failures, stored);
            return {};
        }
        return posts;
    }

private slots:
    void initTestCase()
    {
        startWithTemporarySettings();
        QVERIFY(QDir().mkpath(bodyFolder()));
        QVERIFY(QDir().mkpath(attachmentFolder()));
        const QList<QByteArray> bodyTexts{"First body\nwith two lines\n",
                                          ".A line that starts with a dot\nSecond body\n"};
        for (int i = 0; i < bodyTexts.size(); ++i) {
            const QString path = bodyFolder() + QStringLiteral("/body%1.txt").arg(i + 1);
            QVERIFY(writeFile(path, bodyTexts[i]));
            QByteArray text;
            QVERIFY(readTextFile(text, path));
            bodies_ << text;
        }
        QVERIFY(writeFile(bodyFolder() + QStringLiteral("/notes.doc"), "not a body"));
        attachments_ = {randomBytes(1024 * 1024, 7), "Plain notes\nin two lines\n",
                        randomBytes(3000, 8)};
        for (int i = 0; i < kAttachments.size(); ++i)
            QVERIFY(writeFile(attachmentFolder() + QLatin1Char('/') + kAttachments[i],
                              attachments_[i]));
    }

    void aUserPostsTwice()
    {
        InnServer inn;
        QVERIFY2(inn.start(InnServer::Mode::Auth, kSelected + kOthers,
                           QStringLiteral("tester:secret")),
                 qPrintable(inn.error()));
        PanelFixture f; // an empty rw.mdb
        QVERIFY(f.start());
        QVERIFY(f.showActive());
        frmMain& w = *f.w;
        frmWS& ws = f.ws;
        ServerWork& work = f.work;
        shoot(&w, QStringLiteral("01-welcome"));

        // Step 1, with no server yet: Next offers to add one.
        click(&w, "cmdNext");
        QCOMPARE(w.CurrStep, qint16(1));
        f.prompter.answers = {true};
        {
            ModalScript script;
            script.then([port = inn.port()](QWidget* editor) {
                typeInto(editor, "txtServer", QStringLiteral("Local INN"));
                typeInto(editor, "txtAddress", QStringLiteral("127.0.0.1"));
                typeInto(editor, "txtPort", QString::number(port));
                typeInto(editor, "txtUserName", QStringLiteral("tester"));
                typeInto(editor, "txtPassword", QStringLiteral("secret"));
                typeInto(editor, "txtVerify", QStringLiteral("secret"));
                shoot(editor, QStringLiteral("02-server-editor"));
                click(editor, "Command1");
            });
            click(&w, "cmdNext");
            QVERIFY(script.done() && script.unexpected.isEmpty());
        }
        QCOMPARE(f.prompter.calls.value(0).text,
                 QStringLiteral("You must first Add a news server to post to before you begin "
                                "posting.  To add a news server now, click YES.  Otherwise, click "
                                "NO."));
        // The groups come in and are stored in the progress window.
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.texts("info").isEmpty(), 60000);
        QVERIFY(f.prompter.texts("info")
                    .value(0)
                    .startsWith(QStringLiteral("Done updating the RW Database with ")));
        QVERIFY(!work.hasWorkInProgress());
        QCOMPARE(w.CurrStep, qint16(1));
        QCOMPARE(entries(find<QListWidget>(&w, "lstServers")), QStringList{"Local INN"});

        // Next again: no list yet; Yes names one and selects its groups by keyword.
        f.prompter.calls.clear();
        f.prompter.answers = {true};
        {
            ModalScript script;
            script
                .then([](QWidget* editor) {
                    typeInto(editor, "Text1", QStringLiteral("Alpha groups"));
                    typeInto(editor, "txtEmail", QStringLiteral("poster@example.org"));
                    shoot(editor, QStringLiteral("03-list-editor"));
                    click(editor, "Command1");
                })
                .then([](QWidget* select) {
                    QLineEdit* keyword = find<QComboBox>(select, "cmbSelect(0)")->lineEdit();
                    QTest::mouseClick(keyword, Qt::LeftButton);
                    QTest::keyClick(keyword, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(keyword, QStringLiteral("alpha"));
                    click(select, "cmdAction(4)"); // Select
                    shoot(select, QStringLiteral("04-group-selection"));
                    click(select, "cmdAction(3)"); // Close
                });
            click(&w, "cmdNext");
            QVERIFY(script.done() && script.unexpected.isEmpty());
        }
        QCOMPARE(f.prompter.texts("ask").size(), 1);
        QCOMPARE(entries(find<QListWidget>(&w, "lstSelected")),
                 QStringList{"Alpha groups  (5)"});
        shoot(&w, QStringLiteral("05-server-and-list"));
        f.prompter.calls.clear();
        click(&w, "cmdNext");
        QCOMPARE(w.CurrStep, qint16(2));

        // Step 2: two subjects.
        for (const QString& subject : kSubjects) {
            typeInto(&w, "txtSubject", subject);
            click(&w, "cmdAdd");
        }
        QCOMPARE(entries(w.lstSubjects), kSubjects);
        shoot(&w, QStringLiteral("06-subjects"));
        click(&w, "cmdNext");
        QCOMPARE(w.CurrStep, qint16(3));

        // Step 3: the messages from the ".txt" files of a folder.
        clickIndicator(&w, "optBodyFrom(0)");
        f.prompter.directories = {bodyFolder()};
        click(&w, "cmdAttachmentPath(4)");
        QCOMPARE(w.txtBodyFileAndPath->text(), bodyFolder());
        shoot(&w, QStringLiteral("07-message"));
        click(&w, "cmdNext");
        QCOMPARE(w.CurrStep, qint16(4));

        // Step 4: three attachment files, two with each post.
        clickIndicator(&w, "optAtt(1)");
        f.prompter.directories = {attachmentFolder()};
        click(&w, "cmdAttachmentPath(0)");
        QCOMPARE(w.txtAttachmentPath->text(), attachmentFolder());
        chooseDown(&w, "cmbHowManyAtt", 1);
        QCOMPARE(w.cmbHowManyAtt->currentText(), QStringLiteral("Two"));
        shoot(&w, QStringLiteral("08-attachments"));
        click(&w, "cmdNext");
        QCOMPARE(w.CurrStep, qint16(5));
        QCOMPARE(w.attachmentFileCount, qint16(3));

        // Step 5: a random user name in every From address.
        clickIndicator(&w, "chkScramble");
        QVERIFY(w.chkScramble->isChecked());
        shoot(&w, QStringLiteral("09-options"));
        click(&w, "cmdNext");
        QCOMPARE(w.CurrStep, qint16(6));

        // Step 6: two groups in every article.
        QCOMPARE(w.cmbPostTo->text(), QStringLiteral("5"));
        chooseDown(&w, "cmbCrossPost", 1);
        QCOMPARE(w.cmbCrossPost->currentText(), QStringLiteral(" 2"));
        QCOMPARE(w.lblTotalSends->text(), QStringLiteral("Total Sends: 3"));
        shoot(&w, QStringLiteral("10-cross-posting"));
        click(&w, "cmdNext");
        QCOMPARE(w.CurrStep, qint16(7));
        // Every check passed without a word; the prompter only chose the two folders.
        QCOMPARE(f.prompter.calls.size(), 2);
        QCOMPARE(f.prompter.texts("chooseDirectory").size(), 2);

        // Step 7: the summary of every choice.
        const QStringList summary{"Ravenwire Summary:",
                                  " ",
                                  "News Server:",
                                  blanks(7) + "Local INN",
                                  " ",
                                  "News Group List:",
                                  blanks(7) + "Alpha groups  (5)",
                                  " ",
                                  "Subject(s): ",
                                  blanks(7) + kSubjects[0],
                                  blanks(7) + kSubjects[1],
                                  blanks(7),
                                  "Message Directory: ",
                                  cut(bodyFolder(), 45),
                                  blanks(5),
                                  "Attachment File Path: ",
                                  cut(attachmentFolder(), 35),
                                  blanks(5),
                                  "Post to: ",
                                  blanks(5) + "5 groups",
                                  blanks(5),
                                  "Crosspost in lots of: ",
                                  blanks(5) + " 2",
                                  blanks(5),
                                  "Total Sends:",
                                  blanks(5) + "Total Sends: 3",
                                  blanks(5),
                                  "Scramble Email Address: ",
                                  "     Yes",
                                  blanks(5),
                                  "Wait Time: ",
                                  blanks(6) + "   0 Seconds"};
        QCOMPARE(entries(find<QListWidget>(&w, "lstSummary")), summary);
        shoot(&w, QStringLiteral("11-summary"));

        // The first run.
        click(&w, "cmdAction(1)");
        QVERIFY(!w.isVisible());
        QVERIFY(ws.isVisible());
        QCOMPARE(ws.windowTitle(), QStringLiteral("Posting Summary"));
        shoot(&ws, QStringLiteral("12-progress-summary-first-run"));
        QCOMPARE(f.prompter.texts("info"),
                 QStringList{"Posting complete!  Articles posted to a total of  5 groups.\r\r"
                             "After viewing the summary information, press close button when "
                             "done"});
        const QList<Post> first = checkRun(inn, ws, 0, 0, 0);
        QCOMPARE(first.size(), 3);
        // Attachments: files 1 and 2, then 3 and 1, then 2 and 3.
        QCOMPARE(first[1].files[0], 2);
        QCOMPARE(first[1].files[1], 0);

        // Close shows the wizard again on its summary step.
        click(&ws, "Command6");
        QVERIFY(!ws.isVisible());
        QVERIFY(w.isVisible());
        QCOMPARE(w.CurrStep, qint16(7));
        shoot(&w, QStringLiteral("13-back-on-the-summary"));

        // The second run goes on with the subjects and bodies where the first left them.
        f.prompter.calls.clear();
        click(&w, "cmdAction(1)");
        QVERIFY(ws.isVisible());
        shoot(&ws, QStringLiteral("14-progress-summary-second-run"));
        const QList<Post> second = checkRun(inn, ws, 3, 3, 3);
        QCOMPARE(second.size(), 3);
        QCOMPARE(second[0].subject, kSubjects[1]);
        QCOMPARE(second[0].body, 1);
        click(&ws, "Command6");
        QVERIFY(w.isVisible());
        QCOMPARE(w.CurrStep, qint16(7));
        w.close();
    }
};

QTEST_MAIN(TestEndToEndInn)
#include "tst_endtoend_inn.moc"
