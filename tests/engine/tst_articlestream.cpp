// The article stream against the push path: for every kind of item and for articles that mix
// them, the bytes the stream gives out, piece by piece at several piece sizes, equal byte for
// byte what ArticleWriter puts on a real loopback socket when the same article is pushed
// through it (text, raw lines, sendAttachment, SendFile, sendYencPart), and written() equals
// the writer's count. A file is read as its pieces are given out, not ahead.
#include "engine/ArticleStream.h"
#include "engine/ArticleWriter.h"
#include "engine/Attachments.h"
#include "engine/NntpConversation.h"
#include "engine/YencEncoder.h"

#include "ConversationFixture.h"
#include "LoopbackPeer.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// One item of an article as a test case gives it. Files are named in the test's folder.
struct Item {
    enum Kind { Text, Raw, UuFile, TextFile, YencPart } kind = Text;
    QByteArray bytes; // Text, Raw
    QString file;     // the files
    int partNumber = 1;
    qint64 partSize = kYencPartSize;
    bool withFileCrc = false;
    qint64 claimedSize = -1; // a part longer than the file holds (the file shrank since)
};
using Article = QList<Item>;

Item bytesItem(Item::Kind kind, const QByteArray& bytes)
{
    Item item;
    item.kind = kind;
    item.bytes = bytes;
    return item;
}
Item fileItem(Item::Kind kind, const QString& file)
{
    Item item;
    item.kind = kind;
    item.file = file;
    return item;
}
Item text(const QByteArray& t) { return bytesItem(Item::Text, t); }
Item raw(const QByteArray& r) { return bytesItem(Item::Raw, r); }
Item uu(const QString& f) { return fileItem(Item::UuFile, f); }
Item textFile(const QString& f) { return fileItem(Item::TextFile, f); }
Item yenc(const QString& f, int number = 1, qint64 partSize = kYencPartSize, bool crc = false)
{
    Item item = fileItem(Item::YencPart, f);
    item.partNumber = number;
    item.partSize = partSize;
    item.withFileCrc = crc;
    return item;
}
Item yencClaiming(const QString& f, qint64 claimedSize)
{
    Item item = yenc(f);
    item.claimedSize = claimedSize;
    return item;
}

// The files the cases use, made once in the test's folder.
struct TestFile {
    const char* name;
    QByteArray bytes;
};
QList<TestFile> testFiles()
{
    QByteArray lineEnds;
    // Lone LFs, CR LF pairs, a lone CR, lines beginning with "." and a CR LF pair split at
    // 64 KiB, where the push path's reads are cut.
    lineEnds += "first\n.dot after a lone LF\r\n.dot after CR LF\rlone CR\n..two\n";
    lineEnds += QByteArray(64 * 1024 - 1 - lineEnds.size(), 'x') + "\r\n.after the cut\n";
    lineEnds += "last line without end";
    QByteArray dotLines;
    for (int i = 0; i < 200; ++i)
        dotLines += i % 3 ? "line " + QByteArray::number(i) + "\n" : ".\n";
    return {
        {"random.bin", randomBytes(100000, 1)},
        // 45 * 10 + 14 bytes: the last line's length character is "." and is stuffed.
        {"dotline.bin", randomBytes(45 * 10 + 14, 2)},
        {"lineends.txt", lineEnds},
        {"dotlines.txt", dotLines},
        {"empty.bin", {}},
        // More than two of the encoder's read windows in one part.
        {"large.bin", randomBytes(2500 * 1024, 3)},
        {"short.bin", randomBytes(1000, 4)},
        // Bytes that encode to "." (each line's first one escaped by the encoder).
        {"dots.bin", QByteArray(1000, 4)},
    };
}

std::optional<quint32> fileCrcOf(const Item& item, const QString& path)
{
    return item.withFileCrc ? yencFileCrc(path) : std::nullopt;
}

YencPart partOf(const Item& item, const QString& path)
{
    YencPart part = yencPart(QFileInfo(path).size(), item.partNumber, item.partSize);
    if (item.claimedSize >= 0)
        part.size = item.claimedSize;
    return part;
}

// The article pushed through ArticleWriter to a real socket: the bytes the peer received and
// the writer's count.
QByteArray pushed(const Article& article, const QString& dir, qint64* written)
{
    ConversationFixture fixture;
    NntpConversation& conv = fixture.conv;
    LoopbackPeer peer;
    if (!peer.connect(conv.ws()))
        return "not connected";
    ArticleWriter out(conv);
    out.beginArticle();
    for (const Item& item : article) {
        const QString path = dir + "/" + item.file;
        switch (item.kind) {
        case Item::Text:
            out.write(item.bytes);
            break;
        case Item::Raw:
            out.sendRaw(item.bytes);
            break;
        case Item::UuFile:
            conv.s.attachments.attachmentPaths = {QString(), path};
            conv.s.attachments.encodeAttachments = true;
            sendAttachment(conv, out, 1);
            break;
        case Item::TextFile:
            SendFile(conv, out, path);
            break;
        case Item::YencPart:
            sendYencPart(conv, out, path, partOf(item, path), fileCrcOf(item, path));
            break;
        }
    }
    out.flush();
    *written = out.written();
    // The end of the bytes: the socket closes once everything has gone out.
    conv.ws().disconnectFromHost();
    for (int i = 0; i < 1000 && !peer.closed(); ++i)
        QTest::qWait(10);
    return peer.closed() ? peer.received() : QByteArray("not closed");
}

void addTo(ArticleStream& stream, const Article& article, const QString& dir)
{
    for (const Item& item : article) {
        const QString path = dir + "/" + item.file;
        switch (item.kind) {
        case Item::Text:
            stream.addText(item.bytes);
            break;
        case Item::Raw:
            stream.addRaw(item.bytes);
            break;
        case Item::UuFile:
            stream.addUuencodedFile(path);
            break;
        case Item::TextFile:
            stream.addTextFile(path);
            break;
        case Item::YencPart:
            stream.addYencPart(path, partOf(item, path), fileCrcOf(item, path));
            break;
        }
    }
}

// With 1 and 7 bytes every place of the text is a piece's first or last byte.
constexpr int kPieceSizes[] = {1, 7, 64 * 1024};

} // namespace

Q_DECLARE_METATYPE(Article)

class TestArticleStream : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        for (const TestFile& f : testFiles())
            QVERIFY(writeFile(dir_.path() + "/" + f.name, f.bytes));
    }

    void sameBytesAsThePushPath_data()
    {
        QTest::addColumn<Article>("article");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<int>("maxBytes");
        const QByteArray headers = "From: a@b.c\r\nSubject: s\r\n\r\n";
        const QList<std::pair<const char*, std::pair<Article, bool>>> cases = {
            {"text with dot lines",
             {{text(".first\r\nmiddle\r\n.\r\n..two\r\nend.\r\n"), raw(".\r\n")}, false}},
            {"text, uuencoded file, raw end",
             {{text(headers), text("body\r\n"), uu("random.bin"), raw(".\r\n")}, false}},
            {"uuencoded last line beginning with a dot",
             {{text(headers), uu("dotline.bin"), raw(".\r\n")}, false}},
            {"yEnc part 1 of 3 without the file's CRC",
             {{text(headers), yenc("random.bin", 1, 40000), raw(".\r\n")}, false}},
            {"yEnc middle part with the file's CRC",
             {{text(headers), yenc("random.bin", 2, 40000, true), raw(".\r\n")}, false}},
            {"yEnc of bytes encoded as dots",
             {{text("x"), yenc("dots.bin"), raw("\r\n.\r\n")}, false}},
            {"yEnc file of one part", {{text(headers), yenc("short.bin"), raw(".\r\n")}, false}},
            {"yEnc part over several read windows",
             {{text(headers), yenc("large.bin", 1, 2200 * 1024, true), raw(".\r\n")}, false}},
            {"text file with lone LFs and CR LF",
             {{text(headers), textFile("lineends.txt"), raw("\r\n.\r\n")}, false}},
            {"text file of dot lines after text without line end",
             {{text("no line end"), textFile("dotlines.txt"), raw("\r\n.\r\n")}, false}},
            {"dots at the start of items",
             {{text("a\r\n"), text(".b"), text(".c\r\n"), raw("\r\n"), text(".d\r\n"),
               raw("x"), text(".e\r\n"), text("."), text(".\r\n")},
              false}},
            {"empty items", {{text(""), raw(""), text(".a\r\n")}, false}},
            {"empty files",
             {{text(headers), uu("empty.bin"), textFile("empty.bin"), yenc("empty.bin"),
               raw(".\r\n")},
              false}},
            {"missing uuencoded file",
             {{text(headers), uu("missing.bin"), text(".after\r\n"), raw(".\r\n")}, true}},
            {"missing text file",
             {{text(headers), textFile("missing.txt"), raw(".\r\n")}, true}},
            {"missing yEnc file", {{text(headers), yenc("missing.bin"), raw(".\r\n")}, true}},
            {"file shorter than its yEnc part",
             {{text(headers), yencClaiming("short.bin", 2000), raw(".\r\n")}, true}},
        };
        for (const int maxBytes : kPieceSizes) {
            for (const auto& [name, c] : cases) {
                QTest::addRow("%s, pieces of %d", name, maxBytes)
                    << c.first << c.second << maxBytes;
            }
        }
    }
    void sameBytesAsThePushPath()
    {
        QFETCH(Article, article);
        QFETCH(bool, readFails);
        QFETCH(int, maxBytes);
        qint64 pushedCount = -1;
        const QByteArray wire = pushed(article, dir_.path(), &pushedCount);

        ArticleStream stream;
        addTo(stream, article, dir_.path());
        QByteArray given = "before";
        qsizetype pieces = 0;
        for (qsizetype before = given.size(); stream.next(given, maxBytes);
             before = given.size()) {
            const QByteArrayView piece = QByteArrayView(given).sliced(before);
            // At least one byte, and no more than the limit and the dots stuffed.
            QVERIFY(!piece.isEmpty());
            QVERIFY(piece.size() <= maxBytes + piece.count('.'));
            ++pieces;
        }
        const qsizetype end = given.size();
        QVERIFY(!stream.next(given, maxBytes));
        QCOMPARE(given.size(), end);
        QVERIFY(given.startsWith("before"));
        given.remove(0, 6);
        QCOMPARE(given.size(), wire.size());
        QVERIFY(given == wire);
        QCOMPARE(stream.written(), pushedCount);
        QCOMPARE(stream.readFailed(), readFails);
        if (maxBytes == 1)
            QVERIFY(pieces >= stream.written());
    }

    void dotStuffing_data()
    {
        QTest::addColumn<Article>("article");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<int>("maxBytes");
        const QList<std::tuple<const char*, Article, QByteArray>> cases = {
            {"dot at the start", {text(".a\r\n")}, "..a\r\n"},
            {"dot lines", {text("a\r\n.\r\n..b\nc.d\r\n")}, "a\r\n..\r\n...b\nc.d\r\n"},
            {"dot after a line end in the text before", {text("a\r\n"), text(".b")},
             "a\r\n..b"},
            {"dot after text without line end", {text("a"), text(".b")}, "a.b"},
            {"dot after a raw line end", {text("a"), raw("\r\n"), text(".b")}, "a\r\n..b"},
            {"dot after raw bytes without line end", {raw("a\r\n"), raw("x"), text(".b")},
             "a\r\nx.b"},
            {"raw dots as they stand", {text("a\r\n"), raw(".\r\n"), raw(".")}, "a\r\n.\r\n."},
        };
        for (const int maxBytes : kPieceSizes) {
            for (const auto& [name, article, wire] : cases)
                QTest::addRow("%s, pieces of %d", name, maxBytes) << article << wire << maxBytes;
        }
    }
    void dotStuffing()
    {
        QFETCH(Article, article);
        QFETCH(QByteArray, wire);
        QFETCH(int, maxBytes);
        ArticleStream stream;
        addTo(stream, article, dir_.path());
        QByteArray given;
        while (stream.next(given, maxBytes)) {
        }
        QCOMPARE(given, wire);
    }

    void readsTheFileAsItGivesOut_data()
    {
        QTest::addColumn<Article>("article");
        QTest::newRow("uuencoded") << Article{uu("changing.bin")};
        QTest::newRow("text") << Article{textFile("changing.bin")};
        QTest::newRow("yEnc part") << Article{yenc("changing.bin", 1, 3 << 20)};
    }
    void readsTheFileAsItGivesOut()
    {
        // The file's last bytes change after the first pieces were given out: a stream that
        // had read the file ahead would give out the old bytes.
        QFETCH(Article, article);
        const QString path = dir_.path() + "/changing.bin";
        QVERIFY(writeFile(path, randomBytes(3 << 20, 5)));
        ArticleStream stream;
        addTo(stream, article, dir_.path());
        QByteArray given;
        for (int i = 0; i < 3; ++i)
            QVERIFY(stream.next(given));
        QVERIFY(given.size() < 256 * 1024);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek((3 << 20) - 1000));
        QCOMPARE(file.write(randomBytes(1000, 6)), 1000);
        file.close();
        while (stream.next(given)) {
        }
        qint64 written = 0;
        QVERIFY(given == pushed(article, dir_.path(), &written));
        QVERIFY(!stream.readFailed());
    }

    void pulledAsTheSocketTakesBytes()
    {
        // As a connection of a pool uses it: the next piece is pulled whenever the socket has
        // taken what it held, on the one thread, without waiting anywhere.
        const Article article{text("Subject: s\r\n\r\n"),
                              yenc("large.bin", 1, 2200 * 1024, true), raw(".\r\n")};
        qint64 written = 0;
        const QByteArray wire = pushed(article, dir_.path(), &written);

        LoopbackPeer peer;
        QTcpSocket socket;
        QVERIFY(peer.connect(socket));
        ArticleStream stream;
        addTo(stream, article, dir_.path());
        QByteArray piece;
        qint64 mostUnsent = 0;
        const auto pull = [&] {
            while (socket.bytesToWrite() < 256 * 1024) {
                piece.clear();
                if (!stream.next(piece))
                    return;
                socket.write(piece);
                mostUnsent = qMax(mostUnsent, socket.bytesToWrite());
            }
        };
        connect(&socket, &QTcpSocket::bytesWritten, this, pull);
        pull();
        QTRY_COMPARE_WITH_TIMEOUT(peer.received().size(), wire.size(), 10000);
        QVERIFY(peer.received() == wire);
        QCOMPARE(stream.written(), written);
        QVERIFY(mostUnsent < 256 * 1024 + 128 * 1024);
        socket.disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(peer.closed(), 5000);
    }

    void movedInTheMiddle()
    {
        // A stream moved after some pieces goes on where it was, stuffing state and part CRC
        // included.
        const Article article{text("a\r\n"), text(".b\r\n"), yenc("random.bin", 2, 40000, true),
                              raw(".\r\n")};
        qint64 written = 0;
        const QByteArray wire = pushed(article, dir_.path(), &written);
        ArticleStream first;
        addTo(first, article, dir_.path());
        QByteArray given;
        // Past the header, into the lines.
        for (int i = 0; i < 40; ++i)
            QVERIFY(first.next(given, 5));
        QVERIFY(given.contains("=ypart"));
        ArticleStream second = std::move(first);
        ArticleStream third;
        third = std::move(second);
        while (third.next(given, 1000)) {
        }
        QVERIFY(given == wire);
        QCOMPARE(third.written(), written);
    }

    void droppedInTheMiddleOfAPart()
    {
        // A connection lost in the middle of a part drops its stream while the part's CRC is
        // being worked out on the pool.
        for (int pieces = 0; pieces < 3; ++pieces) {
            auto stream = std::make_unique<ArticleStream>();
            addTo(*stream, {yenc("large.bin", 1, 2200 * 1024)}, dir_.path());
            QByteArray given;
            for (int i = 0; i < pieces; ++i)
                QVERIFY(stream->next(given));
            stream.reset();
        }
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestArticleStream)
#include "tst_articlestream.moc"
