// Attachments without a news server: finding the files of the attachment folder (and the
// message when it cannot be listed), text attachments on a real socket with their line ends made
// CR LF, and a large encoded file stopped by Cancel.
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/ArticleWriter.h"
#include "engine/Attachments.h"
#include "engine/NntpConversation.h"
#include "engine/PostingSettings.h"

#include "ConversationFixture.h"
#include "LoopbackPeer.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Checks the attachment setup and sending against real temporary folders and a loopback peer. Each
// test fills a folder, turns it into settings with attachSettings, and runs setupAttachments on a
// fresh ConversationFixture, whose session then holds the paths, count and flags. The setup tests
// compare that state and the prompts shown. The sending tests go on to sendAttachment, which takes
// its file from the same session, so setup has to run first and the peer has to be connected
// before anything is written.
const QString kSetupFailureTail = QStringLiteral(
    " in setupAttachments()  Please make sure you have enough disk space to encode attachments.");

// The defaults ask for two attachments per post, encoded. Passing false for binary selects the
// plain text path, where line ends are rewritten instead of the bytes being uuencoded.
PostingSettings attachSettings(const QString& dir, int perPost = 2, bool binary = true)
{
    PostingSettings s;
    s.attachFromDirectory = true;
    s.attachmentDirectory = dir;
    s.attachmentsPerPostChoice = qint16(perPost);
    s.binaryAttachments = binary;
    return s;
}

} // namespace

// A slot ending in _data supplies the rows for the test of the same name. Tests share no members,
// so they can run alone or in another order.
class TstAttachments : public QObject {
    Q_OBJECT
private slots:
    void setupFindsPlainFilesByName();
    void setupFindsNothing_data();
    void setupFindsNothing();
    void setupWithoutTheOption();
    void setupFailureMessage_data();
    void setupFailureMessage();
    void textLineEnds_data();
    void textLineEnds();
    void cancelStopsALargeFile();
};

// The files are created out of order, with a hidden file and a subfolder among them. Neither those
// two nor inner.bin may appear in the list, so the count is 3.
void TstAttachments::setupFindsPlainFilesByName()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + "/b.zip", "b"));
    QVERIFY(writeFile(dir.path() + "/A.jpg", "a"));
    QVERIFY(writeFile(dir.path() + "/noextension", "n"));
    QVERIFY(writeFile(dir.path() + "/.hidden", "h"));
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QVERIFY(writeFile(dir.path() + "/sub/inner.bin", "i"));

    ConversationFixture c;
    QVERIFY(setupAttachments(c.conv, attachSettings(dir.path(), 3, false)));
    const NntpSession& s = c.conv.s;
    QVERIFY(s.attachments.haveAttachments);
    QVERIFY(s.attachments.attachOptionSet);
    QVERIFY(!s.attachments.encodeAttachments);
    QCOMPARE(s.attachments.attachmentsPerPost, 3);
    QCOMPARE(s.attachments.attachmentCount, 3);
    const QString d = dir.path() + "/";
    // The list opens with an unused entry, so attachments are numbered from 1: three files give
    // four entries, and b.zip is number 2.
    QCOMPARE(s.attachments.attachmentPaths,
             QList<QString>({QString(), d + "A.jpg", d + "b.zip", d + "noextension"}));
    QCOMPARE(c.display.log, QStringList{"Verifying Attachments..."});
    QCOMPARE(c.display.status, QString("Verifying Attachments..."));
    QVERIFY(c.prompter.calls.isEmpty());
}

void TstAttachments::setupFindsNothing_data()
{
    QTest::addColumn<bool>("withSubfolder");
    QTest::newRow("empty folder") << false;
    QTest::newRow("a folder holding only a subfolder") << true;
}

void TstAttachments::setupFindsNothing()
{
    QFETCH(bool, withSubfolder);
    QTemporaryDir dir;
    if (withSubfolder) {
        QVERIFY(QDir(dir.path()).mkdir("only"));
        QVERIFY(writeFile(dir.path() + "/only/file.bin", "x"));
    }
    ConversationFixture c;
    // Set beforehand so that the false expected below proves setup clears the flag rather than
    // merely leaving it alone.
    c.conv.s.attachments.haveAttachments = true; // left over from an earlier run
    QVERIFY(setupAttachments(c.conv, attachSettings(dir.path())));
    QVERIFY(!c.conv.s.attachments.haveAttachments);
    // An empty result is still a success, and the option stays marked as set: "nothing found"
    // remains distinct from "not asked for".
    QVERIFY(c.conv.s.attachments.attachOptionSet);
    QCOMPARE(c.conv.s.attachments.attachmentCount, 0);
    QVERIFY(c.prompter.calls.isEmpty());
}

void TstAttachments::setupWithoutTheOption()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + "/a.bin", "a"));
    ConversationFixture c;
    PostingSettings off = attachSettings(dir.path(), 4);
    off.attachFromDirectory = false;
    QVERIFY(setupAttachments(c.conv, off));
    QVERIFY(!c.conv.s.attachments.haveAttachments);
    QVERIFY(!c.conv.s.attachments.attachOptionSet);
    // The number per post is taken over even when the folder option is off.
    QCOMPARE(c.conv.s.attachments.attachmentsPerPost, 4);

    // The option is on here but no folder is named, which counts as the option being off, with no
    // prompt.
    QVERIFY(setupAttachments(c.conv, attachSettings(QString())));
    QVERIFY(!c.conv.s.attachments.haveAttachments);
    QVERIFY(!c.conv.s.attachments.attachOptionSet);
    QVERIFY(c.prompter.calls.isEmpty());
}

void TstAttachments::setupFailureMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("missing folder") << "gone" << "No such file or directory";
    QTest::newRow("a file, not a folder") << "plain.txt" << "Not a directory";
}

// A failed setup returns false and prompts exactly once, with the system's error text followed by
// the fixed tail. The second row shows that a path which exists but is no folder gets its own
// error text.
void TstAttachments::setupFailureMessage()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + "/plain.txt", "x"));
    ConversationFixture c;
    QVERIFY(!setupAttachments(c.conv, attachSettings(dir.path() + "/" + name)));
    QCOMPARE(c.prompter.calls.size(), 1);
    QCOMPARE(c.prompter.calls[0].kind, QString("info"));
    QCOMPARE(c.prompter.calls[0].title, QString("Ravenwire"));
    QCOMPARE(c.prompter.calls[0].text, description + kSetupFailureTail);
    QVERIFY(!c.conv.s.attachments.haveAttachments);
}

void TstAttachments::textLineEnds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("LF") << QByteArray("one\ntwo\n") << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("CR LF stays CR LF") << QByteArray("one\r\ntwo\r\n") << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("mixed, lone CR kept, no end")
        << QByteArray("a\r\nb\nc\rd") << QByteArray("a\r\nb\r\nc\rd");
    QTest::newRow("dot lines stuffed")
        << QByteArray(".first\n.\nx.y\n") << QByteArray("..first\r\n..\r\nx.y\r\n");
    // A CR LF pair split by the 64 KiB read block, and many 801-character pieces.
    const QByteArray longLine = QByteArray(65535, 'x');
    // The 65535 bytes before it make the CR the last byte of the first 65536-byte block and the LF
    // the first of the next. Converting each block on its own would take that LF for a lone one
    // and send CR CR LF.
    QTest::newRow("CR LF across a read block")
        << QByteArray(longLine + "\r\n.z\n") << QByteArray(longLine + "\r\n..z\r\n");
    QByteArray lines, crlf;
    // A line ends after 0, 7, 14 and so on, and the text stops at "2999 " without a line end. Both
    // strings grow together, so they differ only in the CRs.
    for (int i = 0; i < 3000; ++i) {
        lines += QByteArray::number(i) + (i % 7 == 0 ? "\n" : " ");
        crlf += QByteArray::number(i) + (i % 7 == 0 ? "\r\n" : " ");
    }
    QTest::newRow("many pieces") << lines << crlf;
    // Text goes to the writer in pieces of 801 characters: one piece ends with a line end and
    // the next begins with a dot.
    const QByteArray piece = QByteArray(799, 'x');
    // 799 characters plus the CR LF made from the LF fill one piece of 801 exactly, so the dot is
    // stuffed only if the line start is remembered between pieces.
    QTest::newRow("dot line after a piece's last line end")
        << QByteArray(piece + "\n.dot\n") << QByteArray(piece + "\r\n..dot\r\n");
    // And the file is read in blocks of 64 KiB: one block ends with a line end and the next
    // begins with a dot.
    const QByteArray block = QByteArray(64 * 1024 - 1, 'y');
    // Here 65535 characters and the LF fill the 65536-byte block.
    QTest::newRow("dot line after a read block's last line end")
        << QByteArray(block + "\n.z\n") << QByteArray(block + "\r\n..z\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray();
}

void TstAttachments::textLineEnds()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, wire);
    QTemporaryDir dir;
    const QString path = dir.path() + "/text.txt";
    QVERIFY(writeFile(path, file));

    ConversationFixture c;
    LoopbackPeer peer;
    QVERIFY(peer.connect(c.conv.ws()));
    QVERIFY(setupAttachments(c.conv, attachSettings(dir.path(), 1, false)));
    QCOMPARE(c.conv.s.attachments.attachmentCount, 1);
    ArticleWriter out(c.conv);
    out.beginArticle();
    sendAttachment(c.conv, out, 1);
    out.flush();
    // The socket sends what it still holds before it closes, so once the peer sees the close, the
    // comparison covers the whole output, including any surplus bytes at the end.
    c.conv.ws().disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(peer.closed(), 10000);
    QCOMPARE(peer.received(), wire);
}

void TstAttachments::cancelStopsALargeFile()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/large.bin";
    const qint64 size = 64 * 1024 * 1024;
    QVERIFY(makeLargeFile(path, size));
    ConversationFixture c;
    LoopbackPeer peer;
    QVERIFY(peer.connect(c.conv.ws()));
    QVERIFY(setupAttachments(c.conv, attachSettings(dir.path(), 1, true)));
    // Cancel as the progress window does it, once the first MiB has arrived.
    QTimer cancel;
    // Armed before sending starts, because sendAttachment returns only when it is finished or
    // stopped; the timer can fire only while events are processed inside that call.
    c.cancelOnceArrived(cancel, peer, 1024 * 1024);
    ArticleWriter out(c.conv);
    out.beginArticle();
    sendAttachment(c.conv, out, 1);
    QVERIFY(c.conv.s.aborted);
    // The test never disconnects the socket itself, so the close seen here comes from the
    // cancelling.
    QTRY_VERIFY_WITH_TIMEOUT(peer.closed(), 10000);
    // The whole file encoded would be about 86 MB; only the lines before Cancel went out.
    const qsizetype got = peer.received().size();
    // The lower bound is the amount that triggers Cancel; the upper one leaves room for data
    // already buffered on the way.
    QVERIFY2(got >= 1024 * 1024 && got < 16 * 1024 * 1024, qPrintable(QString::number(got)));
    // "M" is the length character of a full line (32 + 45 bytes = 77), and each backtick stands
    // for six zero bits.
    QVERIFY(peer.received().startsWith("begin 644 large.bin\r\nM````"));
}

QTEST_MAIN(TstAttachments)
#include "tst_attachments.moc"
