// The uuencoder: the encoded form of small files, byte for byte, as returned by the encoder and
// as it arrives on a socket through the article writer (dot-stuffed); streaming of a file larger
// than the encoder's read block; the name of the begin line.
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/ArticleWriter.h"
#include "engine/Attachments.h"
#include "engine/NntpConversation.h"
#include "engine/UuEncoder.h"

#include "ConversationFixture.h"
#include "LoopbackPeer.h"
#include "TestFiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// Runs one set of inputs through three routes and expects the same text from each: encoding in
// memory, encoding a file through a callback, and sending that file as an attachment over a
// socket, where only dot-stuffing may differ. Qt Test fills a table from each slot ending in
// _data, then calls the slot of the same name once per row. The fixed rows pin down the in-memory
// encoder, which then serves as the reference for the large streamed files. Fixtures are local to
// each row, so rows share no state.
class TstUuencode : public QObject {
    Q_OBJECT
private slots:
    void encodes_data();
    void encodes();
    void chunk();
    void streamsLargeFileInWholeLines_data();
    void streamsLargeFileInWholeLines();
    void unreadableFileSendsNothing();
    void name_data();
    void name();
};

void TstUuencode::encodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("wire"); // empty: the same as encoded

    // A full line: the length character is 45 + 32 = 77, "M", followed by 15 groups of 4
    // characters, one for each 3 bytes.
    const QByteArray m15 = "M0V%T0V%T0V%T0V%T0V%T0V%T0V%T0V%T0V%T0V%T0V%T0V%T0V%T0V%T0V%T\r\n";
    QTest::newRow("empty file: only the zero-length line")
        << QByteArray() << "empty.bin" << QByteArray("begin 644 empty.bin\r\n`\r\nend\r\n")
        << QByteArray();
    // "Cat" is 43 61 74 in hex; cut into 6-bit values it gives 16, 54, 5, 52, and adding 32 to
    // each yields "0V%T". The "#" in front is the length, 3 + 32.
    QTest::newRow("Cat gives 0V%T")
        << QByteArray("Cat") << "cat.txt"
        << QByteArray("begin 644 cat.txt\r\n#0V%T\r\n`\r\nend\r\n") << QByteArray();
    QTest::newRow("45 bytes: one M line, then the zero-length line")
        << QByteArray("Cat").repeated(15) << "c45.bin"
        << QByteArray("begin 644 c45.bin\r\n" + m15 + "`\r\nend\r\n") << QByteArray();
    // The lone "C" (hex 43) fills out to 16, 48, 0, 0, hence "0P``". The "!" (1 + 32) tells a
    // decoder that just one byte of that group counts.
    QTest::newRow("46 bytes: one M line and a 1-byte line padded with zero bits")
        << QByteArray("Cat").repeated(15) + "C" << "c46.bin"
        << QByteArray("begin 644 c46.bin\r\n" + m15 + "!0P``\r\n`\r\nend\r\n") << QByteArray();
    QTest::newRow("zero bytes are grave accents, not blanks")
        << QByteArray(47, '\0') << "zeros.bin"
        << QByteArray("begin 644 zeros.bin\r\nM" + QByteArray(60, '`')
                      + "\r\n\"````\r\n`\r\nend\r\n")
        << QByteArray();
    // The length 14 + 32 = 46 is the character ".". NNTP doubles a dot that starts a line, so this
    // row needs its own wire value.
    QTest::newRow("14-byte last line begins with a dot, stuffed on the wire")
        << QByteArray("Fourteen bytes") << "dot.bin"
        << QByteArray("begin 644 dot.bin\r\n.1F]U<G1E96X@8GET97,`\r\n`\r\nend\r\n")
        << QByteArray("begin 644 dot.bin\r\n..1F]U<G1E96X@8GET97,`\r\n`\r\nend\r\n");
    // Line ends in a file name would end the begin line early: the name goes on one line.
    QTest::newRow("line feed in the name")
        << QByteArray("Cat") << "line\nfeed.bin"
        << QByteArray("begin 644 line feed.bin\r\n#0V%T\r\n`\r\nend\r\n") << QByteArray();
    // CR LF together becomes a single blank, as a lone CR does.
    QTest::newRow("CR, and CR LF, in the name")
        << QByteArray("Cat") << "a\rb\r\nc.bin"
        << QByteArray("begin 644 a b c.bin\r\n#0V%T\r\n`\r\nend\r\n") << QByteArray();
}

void TstUuencode::encodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, wire);
    if (wire.isEmpty())
        wire = encoded;

    QCOMPARE(uuencodeBytes(bytes, name), encoded);

    QTemporaryDir dir;
    // The row's name is also the name on disk, so the begin line made from the path has to match
    // the one made from the name, line ends included.
    const QString path = dir.path() + "/" + name;
    QVERIFY(writeFile(path, bytes));
    QByteArray streamed;
    QVERIFY(uuencodeFile(path, [&](QByteArrayView lines) {
        streamed += lines.toByteArray();
        return true;
    }));
    QCOMPARE(streamed, encoded);

    // The same file as an attachment article's content on a real socket.
    ConversationFixture fixture;
    NntpConversation& conv = fixture.conv;
    LoopbackPeer peer;
    QVERIFY(peer.connect(conv.ws()));
    // The empty first entry puts the file at index 1, the number passed to sendAttachment.
    conv.s.attachments.attachmentPaths = {QString(), path};
    conv.s.attachments.attachmentCount = 1;
    conv.s.attachments.encodeAttachments = true;
    ArticleWriter out(conv);
    out.beginArticle();
    sendAttachment(conv, out, 1);
    // Flush before disconnecting: Qt still sends what the socket has buffered, but knows nothing
    // of text held back in the writer.
    out.flush();
    conv.ws().disconnectFromHost();
    // Wait for the close before comparing, since until then the peer may have received only part
    // of the article.
    QTRY_VERIFY_WITH_TIMEOUT(peer.closed(), 10000);
    QCOMPARE(peer.received(), wire);
}

void TstUuencode::chunk()
{
    QCOMPARE(uuencodeChunk("Cat"), QByteArray("0V%T"));
    QCOMPARE(uuencodeChunk(QByteArray(1, '\0')), QByteArray("````"));
    // Two bytes of ones give 63, 63, 60, 0: the third value holds four data bits and two zero bits
    // of padding.
    QCOMPARE(uuencodeChunk("\xff\xff"), QByteArray("__\\`"));
    QCOMPARE(uuencodeChunk(QByteArray()), QByteArray());
    QCOMPARE(uuencodeChunk(QByteArray(45, 'x')).size(), 60);
}

void TstUuencode::streamsLargeFileInWholeLines_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<int>("linesPerPiece");
    // The encoder reads 45 * 4096 bytes at a time: sizes around and across that block.
    QTest::newRow("two blocks and a short line, 64 lines a piece") << qsizetype(45 * 4096 * 2 + 17) << 64;
    QTest::newRow("one block exactly, one line a piece") << qsizetype(45 * 4096) << 1;
    // 4096 full lines do not divide evenly by 1000, and the extra byte adds a short line after the
    // block.
    QTest::newRow("one byte over a block, 1000 lines a piece") << qsizetype(45 * 4096 + 1) << 1000;
}

void TstUuencode::streamsLargeFileInWholeLines()
{
    QFETCH(qsizetype, size);
    QFETCH(int, linesPerPiece);
    const QByteArray bytes = randomBytes(size, quint32(size));
    QTemporaryDir dir;
    const QString path = dir.path() + "/large.bin";
    QVERIFY(writeFile(path, bytes));

    QByteArray streamed;
    QList<qsizetype> linesOfPiece;
    bool wholeLines = true;
    QVERIFY(uuencodeFile(
        path,
        [&](QByteArrayView lines) {
            linesOfPiece.append(lines.count('\n'));
            // Checked on each piece, because a line split between two pieces would vanish once
            // they are joined in streamed.
            wholeLines = wholeLines && lines.endsWith("\r\n");
            streamed += lines.toByteArray();
            return true;
        },
        linesPerPiece));
    QVERIFY(wholeLines);
    // This also guards removeLast() below: had no piece arrived, the comparison would fail and
    // leave the test before the empty list is touched.
    QCOMPARE(streamed, uuencodeBytes(bytes, "large.bin"));
    // The last piece holds the tail lines; every other piece at most linesPerPiece lines.
    linesOfPiece.removeLast();
    for (qsizetype n : linesOfPiece)
        QVERIFY(n <= linesPerPiece);
}

void TstUuencode::unreadableFileSendsNothing()
{
    int calls = 0;
    // Failure must show in the return value before any output: not even the begin line may reach
    // the callback.
    QVERIFY(!uuencodeFile("/nonexistent/folder/file.bin", [&](QByteArrayView) {
        ++calls;
        return true;
    }));
    QCOMPARE(calls, 0);
}

void TstUuencode::name_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("after the last separator") << "/home/u/att/pic.jpg" << "pic.jpg";
    QTest::newRow("no separator: the path whole") << "pic.jpg" << "pic.jpg";
    // The name is never cut down to nothing: a closing separator stays part of it, so "/a/b/"
    // gives "b/" and "/" gives itself.
    QTest::newRow("a separator in the last place does not count") << "/a/b/" << "b/";
    QTest::newRow("a separator alone") << "/" << "/";
}

void TstUuencode::name()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(uuencodeName(path), name);
}

QTEST_MAIN(TstUuencode)
#include "tst_uuencode.moc"
