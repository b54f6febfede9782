// Attachment articles posted by whole runs to a real INN on 127.0.0.1 and read back from its
// spool: uuencoded files of many sizes decoded by GNU uudecode and by Python's binascii give the
// original bytes; files rotate across posts with numbered subjects; text attachments arrive with
// CR LF line ends; no files means no numbering; a missing folder ends the run with its message;
// links in the folders are not followed.
#include "engine/PostingRun.h"

#include "InnServer.h"
#include "PostingFixture.h"
#include "SpoolArticle.h"
#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kPostDB = QStringLiteral("rwPostDB");

// Python's strict decoder, line by line from "begin" to "end", each line with its CR LF.
const char* kPythonDecoder = R"(
import binascii, sys
lines = open(sys.argv[1], 'rb').read().splitlines(keepends=True)
i = 0
while not lines[i].startswith(b'begin 644 '):
    i += 1
out = bytearray()
for line in lines[i + 1:]:
    if line.rstrip(b'\r\n') == b'end':
        break
    out += binascii.a2b_uu(line)
else:
    sys.exit('no end line')
open(sys.argv[2], 'wb').write(out)
)";

} // namespace

class TstAttachmentsInn : public QObject {
    Q_OBJECT
    InnServer inn_;

    // One run of doPosts over `groups` with the attachment folder `dir`.
    void run(PostingFixture& f, const QStringList& groups, const QString& dir, int perPost, bool binary)
    {
        QVERIFY(f.makeDatabase(groups));
        f.settings.subjectList = {"Files"};
        f.settings.attachFromDirectory = true;
        f.settings.attachmentDirectory = dir;
        f.settings.attachmentsPerPostChoice = qint16(perPost);
        f.settings.binaryAttachments = binary;
        f.settings.connection.port = inn_.port();
        doPosts(f.conv, f.settings, f.dir.paths());
    }

private slots:
    void initTestCase()
    {
        QStringList groups = {"rw.att.rotation.g1", "rw.att.rotation.g2", "rw.att.text",
                              "rw.att.empty", "rw.att.subfolder", "rw.att.fewer", "rw.att.missing",
                              "rw.att.links"};
        for (int i = 0; i < 9; ++i)
            groups << "rw.att.size" + QString::number(i);
        QVERIFY2(inn_.start(InnServer::Mode::Open, groups), qPrintable(inn_.error()));
    }
    void cleanupTestCase() { inn_.stop(); }
    void cleanup() { closeConnection(kPostDB); }

    void decodesToTheOriginal_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<qsizetype>("size");
        const qsizetype sizes[] = {0, 1, 2, 14, 44, 45, 46, 1000, 1024 * 1024};
        for (int i = 0; i < 9; ++i)
            QTest::addRow("%lld bytes", qlonglong(sizes[i])) << i << sizes[i];
    }
    void decodesToTheOriginal()
    {
        QFETCH(int, group);
        QFETCH(qsizetype, size);
        QTemporaryDir att;
        const QByteArray original = randomBytes(size, quint32(size) + 7);
        QVERIFY(writeFile(att.path() + "/data.bin", original));

        PostingFixture f(100);
        const QString name = "rw.att.size" + QString::number(group);
        run(f, {name}, att.path(), 1, true);
        QCOMPARE(f.conv.s.failCount, 0);

        const QList<QByteArray> stored = inn_.articles(name);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(subjectOf(stored[0]), QByteArray("Files   [1/2]"));
        QCOMPARE(subjectOf(stored[1]), QByteArray("Files   [2/2]"));
        const QByteArray text = bodyOf(stored[1]);
        QVERIFY(text.startsWith("begin 644 data.bin\r\n"));
        QVERIFY(text.endsWith("`\r\nend\r\n\r\n\r\n"));

        QTemporaryDir work;
        const QString uu = work.path() + "/in.uu";
        QByteArray decoded;
        QString why;
        QVERIFY2(gnuUudecode(text, work.path(), decoded, why), qPrintable(why));
        QVERIFY(decoded == original);
        QVERIFY2(decodeWith("python3", {"-c", kPythonDecoder, uu, work.path() + "/py.bin"},
                        work.path() + "/py.bin", decoded, why),
                 qPrintable(why));
        QVERIFY(decoded == original);
    }

    // Three files, two per post: every post is numbered out of 3 and the files go in turn.
    void filesRotateAcrossPosts()
    {
        QTemporaryDir att;
        for (const char* n : {"1.bin", "2.bin", "3.bin"})
            QVERIFY(writeFile(att.path() + "/" + n, QByteArray("content of ") + n));
        PostingFixture f(100);
        run(f, {"rw.att.rotation.g1", "rw.att.rotation.g2"}, att.path(), 2, true);
        QCOMPARE(f.conv.s.postCount, 2);
        QCOMPARE(f.conv.s.failCount, 0);

        const QList<QList<QByteArray>> expectedFiles = {{"1.bin", "2.bin"}, {"3.bin", "1.bin"}};
        for (int post = 0; post < 2; ++post) {
            const QList<QByteArray> stored = inn_.articles("rw.att.rotation.g" + QString::number(post + 1));
            QCOMPARE(stored.size(), 3);
            QCOMPARE(subjectOf(stored[0]), QByteArray("Files   [1/3]"));
            QCOMPARE(subjectOf(stored[1]), QByteArray("Files   [2/3]"));
            QCOMPARE(subjectOf(stored[2]), QByteArray("Files   [3/3]"));
            for (int k = 0; k < 2; ++k)
                QVERIFY(bodyOf(stored[k + 1]).startsWith("begin 644 " + expectedFiles[post][k] + "\r\n"));
        }
        QCOMPARE(f.display.log.filter(" > Posting Attachment: ").size(), 4);
    }

    void textAttachmentsArriveWithCrLf()
    {
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/a-lf.txt", "first line\n.dot line\nlast line\n"));
        QVERIFY(writeFile(att.path() + "/b-crlf.txt", "first line\r\n.dot line\r\nlast line\r\n"));
        PostingFixture f(100);
        run(f, {"rw.att.text"}, att.path(), 2, false);
        QCOMPARE(f.conv.s.failCount, 0);

        const QList<QByteArray> stored = inn_.articles("rw.att.text");
        QCOMPARE(stored.size(), 3);
        // The wire form: CR LF line ends, the dot line doubled, then the article's end lines.
        const QByteArray wire = "first line\r\n..dot line\r\nlast line\r\n\r\n\r\n.\r\n";
        for (int k = 1; k <= 2; ++k)
            QCOMPARE(stored[k].mid(stored[k].indexOf("\r\n\r\n") + 4), wire);
    }

    void folderThatNoLongerServesEndsTheRun_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("files"); // in the folder, at the run's start
        QTest::addColumn<int>("perPost");
        QTest::newRow("emptied") << "rw.att.empty" << QStringList{} << 3;
        QTest::newRow("only a subfolder") << "rw.att.subfolder" << QStringList{"inner/file.bin"}
                                          << 1;
        QTest::newRow("fewer files than a post carries")
            << "rw.att.fewer" << QStringList{"a.bin", "b.bin"} << 3;
    }
    void folderThatNoLongerServesEndsTheRun()
    {
        // The folder passed its check at Next and changed before the post button: the run
        // refuses in the check's words before its first post, and nothing reaches the server
        // (no posts without their attachments, no file twice in one post).
        QFETCH(QString, group);
        QFETCH(QStringList, files);
        QFETCH(int, perPost);
        QTemporaryDir att;
        QVERIFY(QDir(att.path()).mkdir("inner"));
        for (const QString& name : files)
            QVERIFY(writeFile(att.path() + "/" + name, "x"));
        PostingFixture f(100);
        run(f, {group}, att.path(), perPost, true);
        QVERIFY(inn_.articles(group).isEmpty());
        QCOMPARE(f.prompter.texts("info"),
                 QStringList{"The number of attachments to batch is greater than then number of "
                             "attachments in the specified directory."});
        QVERIFY(!f.display.log.contains("POSTING COMPLETE"));
        QCOMPARE(f.display.wizardShown, 1);
        QCOMPARE(f.display.windowClosed, 1);
    }

    // Symbolic links in the message and attachment folders lead elsewhere (a private key named
    // holiday.txt): a run posts only the files the folders themselves hold.
    void linksInTheFoldersAreNotPosted()
    {
        QTemporaryDir elsewhere, bodies, att;
        const QByteArray secret = "-----BEGIN PRIVATE KEY----- not for posting";
        QVERIFY(writeFile(elsewhere.filePath("id_rsa"), secret));
        QVERIFY(writeFile(bodies.filePath("one.txt"), "the message"));
        QVERIFY(writeFile(att.filePath("a.txt"), "the attachment"));
        QVERIFY(QFile::link(elsewhere.filePath("id_rsa"), bodies.filePath("holiday.txt")));
        QVERIFY(QFile::link(elsewhere.filePath("id_rsa"), att.filePath("key.txt")));
        PostingFixture f(100);
        f.settings.bodiesFromFiles = true;
        f.settings.bodyDirectory = bodies.path();
        run(f, {"rw.att.links"}, att.path(), 1, false);
        QCOMPARE(f.conv.s.failCount, 0);

        const QList<QByteArray> stored = inn_.articles("rw.att.links");
        QCOMPARE(stored.size(), 2);
        QCOMPARE(bodyOf(stored[0]), QByteArray("the message\r\n\r\n"));
        QCOMPARE(bodyOf(stored[1]), QByteArray("the attachment\r\n\r\n"));
        for (const QByteArray& article : stored)
            QVERIFY(!article.contains("PRIVATE KEY"));
    }

    void missingFolderEndsTheRun()
    {
        QTemporaryDir att;
        PostingFixture f(100);
        run(f, {"rw.att.missing"}, att.path() + "/gone", 1, true);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QString("info"));
        QCOMPARE(f.prompter.calls[0].title, QString("Ravenwire"));
        QCOMPARE(f.prompter.calls[0].text,
                 QString("No such file or directory in setupAttachments()  Please make sure you "
                         "have enough disk space to encode attachments."));
        QVERIFY(inn_.articles("rw.att.missing").isEmpty());
        QCOMPARE(f.display.wizardShown, 1);
        QCOMPARE(f.display.windowClosed, 1);
    }
};

QTEST_MAIN(TstAttachmentsInn)
#include "tst_attachments_inn.moc"
