// The step checks as tables of cases: what each check lets through, the box it shows with its
// exact text, what Yes runs and where the focus goes. Steps 3 and 4 look at real folders, and
// judge them as the run that follows reads them.
#include "wizard/StepChecks.h"

#include "ConversationFixture.h"
#include "StepCheckTexts.h"
#include "TestFiles.h"
#include "engine/ArticleContent.h"
#include "engine/Attachments.h"
#include "engine/PostingSettings.h"

#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace StepChecks;
using Box = Result::Box;

Q_DECLARE_METATYPE(StepChecks::Control)
Q_DECLARE_METATYPE(StepChecks::Fix)
Q_DECLARE_METATYPE(StepChecks::Result::Box)

using namespace StepCheckTexts;

class TestStepChecks : public QObject {
    Q_OBJECT

    QTemporaryDir root;

    // A folder under the test's root holding these files (and a subfolder "sub").
    QString folder(const QString& name, const QStringList& files)
    {
        QDir(root.path()).mkpath(name + QStringLiteral("/sub"));
        const QString dir = root.filePath(name);
        for (const QString& f : files)
            writeFile(dir + QLatin1Char('/') + f, "x");
        return dir;
    }

    static void compareResult(const Result& r, bool pass, Box box, const QString& text,
                              Control focus, Fix onYes)
    {
        QCOMPARE(r.pass, pass);
        QCOMPARE(r.box, box);
        QCOMPARE(r.text, text);
        QCOMPARE(r.focus, focus);
        QCOMPARE(r.onYes, onYes);
    }

private slots:
    void serverAndList_data()
    {
        QTest::addColumn<bool>("serverSelected");
        QTest::addColumn<int>("serverCount");
        QTest::addColumn<bool>("listSelected");
        QTest::addColumn<double>("groups");
        QTest::addColumn<bool>("pass");
        QTest::addColumn<Box>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Control>("focus");
        QTest::addColumn<Fix>("onYes");
        QTest::newRow("no server at all") << false << 0 << false << 0.0 << false << Box::Question
                                          << kNoServer << Control::cmdServerAdd << Fix::AddServer;
        QTest::newRow("servers, none selected") << false << 2 << false << 0.0 << false << Box::Info
                                                << kSelectServer << Control::cmdServerAdd
                                                << Fix::None;
        QTest::newRow("no list selected") << true << 1 << false << 0.0 << false << Box::Question
                                          << kNoList << Control::cmdNewList << Fix::AddList;
        QTest::newRow("an empty list") << true << 1 << true << 0.0 << false << Box::Question
                                       << kEmptyList << Control::lstSelected << Fix::EditList;
        QTest::newRow("a list with groups")
            << true << 1 << true << 25.0 << true << Box::None << QString() << Control::None
            << Fix::None;
    }
    void serverAndList()
    {
        QFETCH(bool, serverSelected);
        QFETCH(int, serverCount);
        QFETCH(bool, listSelected);
        QFETCH(double, groups);
        QFETCH(bool, pass);
        QFETCH(Box, box);
        QFETCH(QString, text);
        QFETCH(Control, focus);
        QFETCH(Fix, onYes);
        compareResult(StepChecks::serverAndList(serverSelected, serverCount, listSelected, groups),
                      pass, box, text, focus, onYes);
    }

    void subjectsCheck()
    {
        compareResult(subjects(2, QString()), true, Box::None, {}, Control::None, Fix::None);
        compareResult(subjects(0, QString()), false, Box::Info,
                      QStringLiteral("Please enter a Subject"), Control::txtSubject, Fix::None);
        // A subject typed but not added goes into the list, and the step passes.
        const Result typed = subjects(0, QStringLiteral("typed"));
        QVERIFY(typed.pass);
        QVERIFY(typed.addTypedSubject);
        QVERIFY(!subjects(1, QStringLiteral("typed")).addTypedSubject);
    }

    void messageCheck()
    {
        const QString invalid = QStringLiteral("Please enter a valid Message Body Path");
        const QString noTxt = QStringLiteral(
            "There are no '.txt' files in your body directory.\r\rRavenwire can only load body "
            "files that end with '.txt'.");
        // The typed message passes, even empty, whatever the folder box holds.
        compareResult(message(false, QString()), true, Box::None, {}, Control::None, Fix::None);
        compareResult(message(true, QString()), false, Box::Info, invalid,
                      Control::txtBodyFileAndPath, Fix::None);
        compareResult(message(true, root.filePath(QStringLiteral("missing"))), false, Box::Info,
                      invalid, Control::txtBodyFileAndPath, Fix::None);
        compareResult(message(true, folder(QStringLiteral("other"), {"a.doc", "b.txt.bak"})),
                      false, Box::Info, noTxt, Control::txtBodyFileAndPath, Fix::None);
        // A folder named "x.txt" is no body file: the run would find none.
        QDir(root.path()).mkpath(QStringLiteral("dironly/folder.txt"));
        compareResult(message(true, root.filePath(QStringLiteral("dironly"))), false, Box::Info,
                      noTxt, Control::txtBodyFileAndPath, Fix::None);
        // The extension is matched without regard to case, as the run does.
        QVERIFY(message(true, folder(QStringLiteral("upper"), {"BODY.TXT"})).pass);
        QVERIFY(message(true, folder(QStringLiteral("bodies"), {"one.txt"}) + "/").pass);
    }

    void attachmentsCheck()
    {
        const QString dir = folder(QStringLiteral("three"), {"a.bin", "b", ".hidden", "c.jpg"});
        int count = -1;
        compareResult(attachments(false, QStringLiteral(" "), 6, count), true, Box::None, {},
                      Control::None, Fix::None);
        QCOMPARE(count, -1);
        compareResult(attachments(true, QStringLiteral("  "), 1, count), false, Box::Info,
                      QStringLiteral("Please select the directory that contains your attachments"),
                      Control::txtAttachmentPath, Fix::None);
        compareResult(attachments(true, root.filePath(QStringLiteral("nowhere")), 1, count), false,
                      Box::Info, QStringLiteral("The Attachment Path you entered is not valid"),
                      Control::txtAttachmentPath, Fix::None);
        QCOMPARE(count, -1);
        // Three files the run would send (no folder, no hidden file): four per post is too many.
        compareResult(attachments(true, dir, 4, count), false, Box::Info,
                      QStringLiteral("The number of attachments to batch is greater than then "
                                     "number of attachments in the specified directory."),
                      Control::cmbHowManyAtt, Fix::None);
        QCOMPARE(count, 3);
        QVERIFY(attachments(true, dir, 3, count).pass);
    }

    // Whatever a folder holds, the message check passes exactly when the run finds a body
    // file there, and the attachment check counts the files the run sends.
    void checksJudgeTheFilesTheRunReads_data()
    {
        QTest::addColumn<QStringList>("files");   // plain files
        QTest::addColumn<QStringList>("folders"); // subfolders
        QTest::addColumn<QStringList>("special"); // named pipes
        QTest::addColumn<QStringList>("links");   // symbolic links to a file outside the folder
        QTest::addColumn<int>("bodies");
        QTest::addColumn<int>("sent");
        QTest::newRow("bodies and others") << QStringList{"a.txt", "B.TXT", "c.doc", "noext"}
                                           << QStringList{} << QStringList{} << QStringList{} << 2 << 4;
        QTest::newRow("a folder named like a body")
            << QStringList{"c.doc"} << QStringList{"folder.txt"} << QStringList{} << QStringList{}
            << 0 << 1;
        QTest::newRow("hidden files")
            << QStringList{".hidden.txt", ".profile"} << QStringList{} << QStringList{}
            << QStringList{} << 0 << 0;
        QTest::newRow("a named pipe") << QStringList{"one.txt"} << QStringList{}
                                      << QStringList{"pipe.txt"} << QStringList{} << 1 << 1;
        QTest::newRow("links to a file elsewhere")
            << QStringList{"one.txt"} << QStringList{} << QStringList{}
            << QStringList{"holiday.txt", "key"} << 1 << 1;
        QTest::newRow("only links") << QStringList{} << QStringList{} << QStringList{}
                                    << QStringList{"holiday.txt"} << 0 << 0;
        QTest::newRow("empty") << QStringList{} << QStringList{"sub"} << QStringList{}
                               << QStringList{} << 0 << 0;
    }
    void checksJudgeTheFilesTheRunReads()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, special);
        QFETCH(QStringList, links);
        QFETCH(int, bodies);
        QFETCH(int, sent);
        QTemporaryDir dir;
        for (const QString& name : files)
            QVERIFY(writeFile(dir.filePath(name), "text\n"));
        for (const QString& name : folders)
            QVERIFY(QDir(dir.path()).mkdir(name));
        for (const QString& name : special)
            QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(name)).constData(), 0600), 0);
        QTemporaryDir elsewhere;
        QVERIFY(writeFile(elsewhere.filePath("private"), "secret\n"));
        for (const QString& name : links)
            QVERIFY(QFile::link(elsewhere.filePath("private"), dir.filePath(name)));

        ConversationFixture f;
        PostingSettings settings;
        settings.bodiesFromFiles = true;
        settings.bodyDirectory = dir.path();
        settings.attachFromDirectory = true;
        settings.attachmentDirectory = dir.path();
        setupBody(f.conv.s, f.display, settings);
        QCOMPARE(f.conv.s.content.lastBody + 1, bodies);
        QCOMPARE(message(true, dir.path()).pass, bodies > 0);
        QVERIFY(setupAttachments(f.conv, settings));
        QCOMPARE(int(f.conv.s.attachments.attachmentCount), sent);
        int counted = -1;
        StepChecks::attachments(true, dir.path(), 1, counted);
        QCOMPARE(counted, sent);
    }

    void leadingNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "25" << 25.0;
        QTest::newRow("leading blanks") << "  7" << 7.0;
        QTest::newRow("followed by text") << "12 groups" << 12.0;
        QTest::newRow("none") << "groups" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void leadingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(leadingNumber(text), value);
    }
};

QTEST_GUILESS_MAIN(TestStepChecks)
#include "tst_stepchecks.moc"
