// The yEnc encoder: the encoded lines of small inputs byte for byte (every escaped character at
// the start, in the middle and at the end of a line, lines of exactly 128 and of 129
// characters) under every set of instructions the encoder may use, escapes at every place of
// long data, the parts of a file, their header and trailer lines and CRCs, streaming a part
// from a file in pieces, a part on a real socket through the article writer, Cancel during a
// large part, and real output decoded by Debian's sabyenc3.
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/ArticleWriter.h"
#include "engine/Attachments.h"
#include "engine/Crc32.h"
#include "engine/NntpConversation.h"
#include "engine/YencEncoder.h"

#include "ConversationFixture.h"
#include "LoopbackPeer.h"
#include "TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <zlib.h>

namespace {

// The input bytes whose encoded characters (byte + 42) are `chars`: the cases below are written
// as the characters a reader sees.
QByteArray fromChars(const QByteArray& chars)
{
    QByteArray in = chars;
    for (char& c : in)
        c = char(uchar(c) - 42);
    return in;
}

QByteArray xs(int n) { return QByteArray(n, 'x'); }

// Encoded characters (one character or an escape pair each) laid out in lines: a line ends once
// it holds 128 characters or more.
QByteArray inLines(const QByteArrayList& encoded)
{
    QByteArray text;
    qsizetype col = 0;
    for (const QByteArray& c : encoded) {
        text += c;
        col += c.size();
        if (col >= 128) {
            text += "\r\n";
            col = 0;
        }
    }
    return col > 0 ? text + "\r\n" : text;
}

QByteArrayList each(const QByteArray& chars)
{
    QByteArrayList list;
    for (char c : chars)
        list += QByteArray(1, c);
    return list;
}

// Every set of instructions the encoder can be limited to, with a name for messages.
const std::pair<YencInstructions, const char*> kInstructionLimits[] = {
    {YencInstructions::Widest, "the widest instructions"},
    {YencInstructions::Avx2, "at most AVX2"},
    {YencInstructions::Ssse3, "at most SSSE3"},
    {YencInstructions::Portable, "plain C++"},
};

quint32 crcOf(QByteArrayView b)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(b.data()), size_t(b.size())));
}

// A file of random bytes with every escaped byte at line starts, middles and ends as well.
QByteArray mixedFile(qsizetype n, quint32 seed)
{
    QByteArray b = randomBytes(n, seed);
    const QByteArray special = fromChars(QByteArray("\0\n\r=\t .", 7));
    for (qsizetype i = 0; i < n; i += 61)
        b[i] = special.at((i / 61) % special.size());
    return b;
}

} // namespace

class TstYenc : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void encodesLines_data();
    void encodesLines();
    void instructionLimitsAgree();
    void crcAgreesWithZlib();
    void parts_data();
    void parts();
    void headerAndTrailer();
    void streamsPartsInWholeLines_data();
    void streamsPartsInWholeLines();
    void trailerFileCrc();
    void unreadableOrShortFile();
    void sendsPartThroughWriter();
    void cancelStopsALargePart();
    void sabyencDecodesParts();
};

void TstYenc::cleanup() { setYencInstructions(YencInstructions::Widest); }

void TstYenc::encodesLines_data()
{
    QTest::addColumn<QByteArray>("chars");
    QTest::addColumn<QByteArray>("encoded");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one byte") << QByteArray("x") << QByteArray("x\r\n");
    QTest::newRow("a line of exactly 128") << xs(128) << QByteArray(xs(128) + "\r\n");
    QTest::newRow("129 bytes: a second line of one")
        << xs(129) << QByteArray(xs(128) + "\r\nx\r\n");
    QTest::newRow("three lines")
        << xs(300) << QByteArray(xs(128) + "\r\n" + xs(128) + "\r\n" + xs(44) + "\r\n");

    // Character, escaped form, escaped in the middle of a line, escaped at its end.
    struct Special {
        const char* name;
        QByteArray c;
        QByteArray escaped;
        bool middle;
        bool atEnd;
    };
    const Special specials[] = {
        {"NUL", QByteArray(1, '\0'), "=@", true, true},
        {"LF", "\n", "=J", true, true},
        {"CR", "\r", "=M", true, true},
        {"=", "=", "=}", true, true},
        {"TAB", "\t", "=I", false, true},
        {"blank", " ", "=`", false, true},
        {"dot", ".", "=n", false, false},
    };
    for (const Special& s : specials) {
        const QByteArray mid = s.middle ? s.escaped : s.c;
        const QByteArray end = s.atEnd ? s.escaped : s.c;
        QTest::addRow("%s at the start", s.name)
            << QByteArray(s.c + "xx") << QByteArray(s.escaped + "xx\r\n");
        QTest::addRow("%s alone", s.name) << s.c << QByteArray(s.escaped + "\r\n");
        QTest::addRow("%s in the middle", s.name)
            << QByteArray("x" + s.c + "x") << QByteArray("x" + mid + "x\r\n");
        QTest::addRow("%s deep in the middle", s.name)
            << QByteArray(xs(60) + s.c + xs(60)) << QByteArray(xs(60) + mid + xs(60) + "\r\n");
        QTest::addRow("%s at the end of the data", s.name)
            << QByteArray("xx" + s.c) << QByteArray("xx" + end + "\r\n");
        QTest::addRow("%s in the last place of a full line", s.name)
            << QByteArray(xs(127) + s.c + "y") << QByteArray(xs(127) + end + "\r\ny\r\n");
        QTest::addRow("%s just before the last place", s.name)
            << QByteArray(xs(126) + s.c + "yz")
            << QByteArray(xs(126) + mid + (s.middle ? "\r\nyz\r\n" : "y\r\nz\r\n"));
        QTest::addRow("%s at the start of the second line", s.name) << QByteArray(
            xs(128) + s.c + "y") << QByteArray(xs(128) + "\r\n" + s.escaped + "y\r\n");
    }

    // Around the places where the encoder takes eight bytes at once.
    QTest::newRow("= at column 1")
        << QByteArray("x=" + xs(20)) << QByteArray("x=}" + xs(20) + "\r\n");
    QTest::newRow("= at column 8")
        << QByteArray(xs(8) + "=" + xs(20)) << QByteArray(xs(8) + "=}" + xs(20) + "\r\n");
    QTest::newRow("= at column 119 fills the line to 128") << QByteArray(
        xs(119) + "=" + xs(10)) << QByteArray(xs(119) + "=}" + xs(7) + "\r\n" + xs(3) + "\r\n");
    QTest::newRow("= at column 120") << QByteArray(
        xs(120) + "=" + xs(10)) << QByteArray(xs(120) + "=}" + xs(6) + "\r\n" + xs(4) + "\r\n");
    QTest::newRow("two escapes side by side")
        << QByteArray(xs(10) + "==" + xs(10)) << QByteArray(xs(10) + "=}=}" + xs(10) + "\r\n");
    QTest::newRow("nine bytes before the end, the last a blank")
        << QByteArray(xs(8) + " ") << QByteArray(xs(8) + "=`\r\n");
    QTest::newRow("a line of escapes only: 64 pairs")
        << QByteArray(65, '=') << QByteArray(QByteArray("=}").repeated(64) + "\r\n=}\r\n");
    QTest::newRow("every byte value once") <<
        [] {
            QByteArray all(256, Qt::Uninitialized);
            for (int i = 0; i < 256; ++i)
                all[i] = char(i + 42); // the characters 42..255, 0..41
            return all;
        }() <<
        [] {
            // Characters in order from 42; the escaped ones are 61 "=", 0, 10, 13.
            QByteArray enc;
            for (int i = 0; i < 256; ++i) {
                const uchar c = uchar(i + 42);
                if (c == 0 || c == 10 || c == 13 || c == 61)
                    enc += '=' + QByteArray(1, char(uchar(c + 64)));
                else
                    enc += char(c);
            }
            // 260 characters: 128, 128, 4.
            return enc.left(128) + "\r\n" + enc.mid(128, 128) + "\r\n" + enc.mid(256) + "\r\n";
        }();

    // Long data, where the encoder takes 16, 32 or 64 bytes at once: every escaped character
    // at every place of the first lines, and so at every place of each block, at the first and
    // last place of a line and where a block reaches past the line's end.
    for (const Special& s : specials) {
        for (int at = 0; at <= 260; ++at) {
            const int col = at % 128;
            const bool escaped = col == 0 ? true : col == 127 ? s.atEnd : s.middle;
            QTest::addRow("%s at place %d of long data", s.name, at)
                << QByteArray(xs(at) + s.c + xs(300))
                << inLines(each(xs(at)) + QByteArrayList{escaped ? s.escaped : s.c}
                           + each(xs(300)));
        }
    }
    // Two escapes: the second at every place after the first, so blocks start at every place
    // behind an escape; and runs of escapes that push a line to 129 characters.
    for (int first : {1, 2, 7, 8, 31, 32, 33, 63, 64, 95, 96, 120}) {
        for (int gap = 0; gap <= 70; ++gap) {
            QTest::addRow("escapes at %d and %d places later", first, gap)
                << QByteArray(xs(first) + "=" + xs(gap) + "\r" + xs(200))
                << inLines(each(xs(first)) + QByteArrayList{"=}"} + each(xs(gap))
                           + QByteArrayList{"=M"} + each(xs(200)));
        }
    }
    for (int run = 1; run <= 70; ++run) {
        QTest::addRow("a run of %d escapes from place 60", run)
            << QByteArray(xs(60) + QByteArray(run, '=') + xs(200))
            << inLines(each(xs(60)) + QByteArrayList(run, "=}") + each(xs(200)));
    }
    QTest::newRow("escapes only, long")
        << QByteArray(1000, '\0') << inLines(QByteArrayList(1000, "=@"));
}

void TstYenc::encodesLines()
{
    QFETCH(QByteArray, chars);
    QFETCH(QByteArray, encoded);
    for (const auto& [limit, name] : kInstructionLimits) {
        setYencInstructions(limit);
        const QByteArray got = yencEncodeLines(fromChars(chars));
        if (got != encoded)
            qWarning("with %s", name);
        QCOMPARE(got, encoded);
    }
}

void TstYenc::instructionLimitsAgree()
{
    // Random bytes (many escapes in every line), encoded in one call and in pieces of every
    // size up to 70 bytes and of a few sizes about one and two lines, carried from call to call:
    // the same lines whatever the instructions.
    const QByteArray bytes = mixedFile(200000, 7);
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    setYencInstructions(YencInstructions::Portable);
    const QByteArray expected = yencEncodeLines(bytes);
    for (const auto& [limit, name] : kInstructionLimits) {
        setYencInstructions(limit);
        QVERIFY2(yencEncodeLines(bytes) == expected, name);
        QList<qsizetype> pieces;
        for (qsizetype piece = 1; piece <= 70; ++piece)
            pieces += piece;
        pieces += {127, 128, 129, 130, 255, 256, 257, 1000, 4096};
        for (const qsizetype piece : pieces) {
            YencLineEncoder encoder;
            QByteArray text(YencLineEncoder::maxEncodedSize(bytes.size()), Qt::Uninitialized);
            char* out = text.data();
            for (qsizetype at = 0; at < bytes.size(); at += piece) {
                const qsizetype n = qMin(piece, bytes.size() - at);
                out = encoder.encode(in + at, n, out, at + n == bytes.size());
            }
            text.resize(out - text.constData());
            QVERIFY2(text == expected,
                     qPrintable(QStringLiteral("%1, pieces of %2").arg(name).arg(piece)));
        }
    }
}

void TstYenc::crcAgreesWithZlib()
{
    // Every length up to 300 bytes and a few large ones, at every alignment of 16 bytes,
    // continuing from several CRCs, with every set of instructions: what zlib works out.
    const QByteArray bytes = randomBytes(3 * 1024 * 1024 + 64, 11);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    QList<qsizetype> lengths;
    for (qsizetype n = 0; n <= 300; ++n)
        lengths += n;
    lengths += {1023, 4096, 65536 + 17, 3 * 1024 * 1024};
    for (const auto& [limit, name] : kInstructionLimits) {
        setYencInstructions(limit);
        for (const quint32 start : {0u, 0xffffffffu, 0x12345678u}) {
            for (const qsizetype n : lengths) {
                for (int offset = 0; offset < 16; ++offset) {
                    const auto zlib = quint32(crc32_z(start, data + offset, size_t(n)));
                    QVERIFY2(crc32Update(start, data + offset, size_t(n)) == zlib,
                             qPrintable(QStringLiteral("%1: %2 bytes at %3 after %4")
                                            .arg(QLatin1String(name))
                                            .arg(n)
                                            .arg(offset)
                                            .arg(start, 8, 16, QLatin1Char('0'))));
                }
            }
        }
    }
}

void TstYenc::parts_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<qint64>("partSize");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("total");
    QTest::addColumn<qint64>("begin");
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty file: one empty part")
        << qint64(0) << kYencPartSize << 1 << 1 << qint64(0) << qint64(0);
    QTest::newRow("one byte") << qint64(1) << kYencPartSize << 1 << 1 << qint64(0) << qint64(1);
    QTest::newRow("exactly one part")
        << kYencPartSize << kYencPartSize << 1 << 1 << qint64(0) << kYencPartSize;
    QTest::newRow("one byte over: second part")
        << kYencPartSize + 1 << kYencPartSize << 2 << 2 << kYencPartSize << qint64(1);
    QTest::newRow("5 MiB in 8 parts, the last")
        << qint64(5 << 20) << kYencPartSize << 8 << 8 << 7 * kYencPartSize
        << qint64((5 << 20) - 7 * kYencPartSize);
    QTest::newRow("a middle part")
        << qint64(300000) << qint64(100000) << 2 << 3 << qint64(100000) << qint64(100000);
}

void TstYenc::parts()
{
    QFETCH(qint64, fileSize);
    QFETCH(qint64, partSize);
    QFETCH(int, number);
    QFETCH(int, total);
    QFETCH(qint64, begin);
    QFETCH(qint64, size);
    QCOMPARE(yencPartCount(fileSize, partSize), total);
    QCOMPARE(yencPart(fileSize, number, partSize), (YencPart{number, total, begin, size}));
}

void TstYenc::headerAndTrailer()
{
    // CRC32 of "123456789" is the check value cbf43926.
    const QByteArray file = "123456789";
    QCOMPARE(yencPartBytes(file, yencPart(9, 1), "check.txt"),
        QByteArray("=ybegin part=1 total=1 line=128 size=9 name=check.txt\r\n"
                   "=ypart begin=1 end=9\r\n"
                   "[\\]^_`abc\r\n"
                   "=yend size=9 part=1 pcrc32=cbf43926 crc32=cbf43926\r\n"));
    const YencPart second = yencPart(9, 2, 4);
    QCOMPARE(yencPartBytes(file, second, "check.txt"),
        QByteArray("=ybegin part=2 total=3 line=128 size=9 name=check.txt\r\n"
                   "=ypart begin=5 end=8\r\n"
                   "_`ab\r\n"
                   "=yend size=4 part=2 pcrc32="
                   + QByteArray::number(crcOf("5678"), 16).rightJustified(8, '0')
                   + " crc32=cbf43926\r\n"));
    // A CRC with leading zeros keeps its eight digits; a name with a line end stays on one line.
    QCOMPARE(yencTrailer(second, 0x00ab, 0x0),
        QByteArray("=yend size=4 part=2 pcrc32=000000ab crc32=00000000\r\n"));
    QCOMPARE(yencTrailer(second, 0x00ab, std::nullopt),
        QByteArray("=yend size=4 part=2 pcrc32=000000ab\r\n"));
    QCOMPARE(yencHeader(yencPart(0, 1), 0, "two\nlines"),
        QByteArray("=ybegin part=1 total=1 line=128 size=0 name=two lines\r\n"
                   "=ypart begin=1 end=0\r\n"));
}

void TstYenc::streamsPartsInWholeLines_data()
{
    QTest::addColumn<qsizetype>("fileSize");
    QTest::addColumn<qint64>("partSize");
    QTest::addColumn<qsizetype>("pieceBytes");
    QTest::newRow("three parts, default pieces")
        << qsizetype(300000) << qint64(100000) << qsizetype(128 * 1024);
    QTest::newRow("one part, pieces of one byte")
        << qsizetype(3000) << kYencPartSize << qsizetype(1);
    QTest::newRow("pieces of 127 bytes") << qsizetype(70000) << qint64(30000) << qsizetype(127);
    QTest::newRow("pieces larger than the read block")
        << qsizetype(3 << 20) << qint64(2 << 20) << qsizetype(8 << 20);
    QTest::newRow("a part read in several windows, the last one small")
        << qsizetype((9 << 20) + 5000) << qint64((8 << 20) + 1000) << qsizetype(100000);
    QTest::newRow("empty file") << qsizetype(0) << kYencPartSize << qsizetype(4096);
}

void TstYenc::streamsPartsInWholeLines()
{
    QFETCH(qsizetype, fileSize);
    QFETCH(qint64, partSize);
    QFETCH(qsizetype, pieceBytes);
    const QByteArray bytes = mixedFile(fileSize, quint32(fileSize));
    QTemporaryDir dir;
    const QString path = dir.path() + "/data.bin";
    QVERIFY(writeFile(path, bytes));
    const std::optional<quint32> fileCrc = yencFileCrc(path);
    QCOMPARE(fileCrc, std::optional(crcOf(bytes)));

    for (int n = 1; n <= yencPartCount(fileSize, partSize); ++n) {
        const YencPart part = yencPart(fileSize, n, partSize);
        QByteArray streamed;
        bool wholeLines = true;
        QVERIFY(yencEncodePart(
            path, part, fileCrc,
            [&](QByteArrayView lines) {
                wholeLines = wholeLines && lines.endsWith("\r\n");
                streamed += lines.toByteArray();
                return true;
            },
            pieceBytes));
        QVERIFY(wholeLines);
        QCOMPARE(streamed, yencPartBytes(bytes, part, "data.bin"));
    }
}

void TstYenc::trailerFileCrc()
{
    const QByteArray bytes = mixedFile(5000, 7);
    QTemporaryDir dir;
    const QString path = dir.path() + "/f.bin";
    QVERIFY(writeFile(path, bytes));
    auto trailerOf = [&](const YencPart& part) {
        QByteArray all;
        yencEncodePart(path, part, std::nullopt, [&](QByteArrayView lines) {
            all += lines.toByteArray();
            return true;
        });
        return all.mid(all.lastIndexOf("=yend"));
    };
    // One part: its CRC is the file's. Several parts, none given: crc32= is left out.
    QCOMPARE(
        trailerOf(yencPart(5000, 1)), yencTrailer(yencPart(5000, 1), crcOf(bytes), crcOf(bytes)));
    const YencPart first = yencPart(5000, 1, 3000);
    QCOMPARE(trailerOf(first), yencTrailer(first, crcOf(bytes.left(3000)), std::nullopt));
}

void TstYenc::unreadableOrShortFile()
{
    int calls = 0;
    const YencSink count = [&](QByteArrayView) {
        ++calls;
        return true;
    };
    QVERIFY(!yencEncodePart("/nonexistent/folder/file.bin", yencPart(10, 1), std::nullopt, count));
    QCOMPARE(calls, 0);
    QVERIFY(!yencFileCrc("/nonexistent/folder/file.bin"));

    // The file became shorter than the part after the parts were worked out: no trailer.
    QTemporaryDir dir;
    const QString path = dir.path() + "/short.bin";
    QVERIFY(writeFile(path, xs(100)));
    QByteArray all;
    QVERIFY(!yencEncodePart(path, yencPart(1000, 1), std::nullopt, [&](QByteArrayView lines) {
        all += lines.toByteArray();
        return true;
    }));
    QVERIFY(all.startsWith("=ybegin"));
    QVERIFY(!all.contains("=yend"));

    // A sink that stops is asked nothing more.
    calls = 0;
    QVERIFY(!yencEncodePart(path, yencPart(100, 1), std::nullopt, [&](QByteArrayView) {
        ++calls;
        return false;
    }));
    QCOMPARE(calls, 1);
}

void TstYenc::sendsPartThroughWriter()
{
    // Lines that begin with an escaped "." never need the writer's dot-stuffing.
    const QByteArray bytes = mixedFile(3 * 128 * 1024 + 5, 3) + fromChars("." + xs(127) + ".x");
    QTemporaryDir dir;
    const QString path = dir.path() + "/sent.bin";
    QVERIFY(writeFile(path, bytes));
    const YencPart part = yencPart(bytes.size(), 1);

    ConversationFixture c;
    LoopbackPeer peer;
    QVERIFY(peer.connect(c.conv.ws()));
    ArticleWriter out(c.conv);
    out.beginArticle();
    QVERIFY(sendYencPart(c.conv, out, path, part, crcOf(bytes)));
    out.flush();
    c.conv.ws().disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(peer.closed(), 10000);
    QCOMPARE(peer.received(), yencPartBytes(bytes, part, "sent.bin"));
    QVERIFY(!peer.received().contains("\n."));
}

void TstYenc::cancelStopsALargePart()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/large.bin";
    const qint64 size = 64 * 1024 * 1024;
    QVERIFY(makeLargeFile(path, size));
    ConversationFixture c;
    LoopbackPeer peer;
    QVERIFY(peer.connect(c.conv.ws()));
    // Cancel as the progress window does it, once the first MiB has arrived.
    QTimer cancel;
    c.cancelOnceArrived(cancel, peer, 1024 * 1024);
    ArticleWriter out(c.conv);
    out.beginArticle();
    QVERIFY(!sendYencPart(c.conv, out, path, yencPart(size, 1, size), std::nullopt));
    QVERIFY(c.conv.s.aborted);
    QTRY_VERIFY_WITH_TIMEOUT(peer.closed(), 10000);
    // The whole part encoded would be about 67 MB; only the lines before Cancel went out.
    const qsizetype got = peer.received().size();
    QVERIFY2(got >= 1024 * 1024 && got < 16 * 1024 * 1024, qPrintable(QString::number(got)));
    QVERIFY(peer.received().startsWith(
        "=ybegin part=1 total=1 line=128 size=67108864 name=large.bin\r\n"));
}

void TstYenc::sabyencDecodesParts()
{
    // Debian's python3-sabyenc under Debian's own interpreter (another python3 on PATH may not
    // see it). It does not decode an empty file at all, so the files here hold bytes.
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    probe.start(python, {"-c", "import sabyenc3"});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        QSKIP("Debian's python3-sabyenc is not installed (scripts/setup.sh installs it)");

    QTemporaryDir dir;
    // A file of one byte, one of one part, and one of three parts with a short last one.
    const QList<QPair<qsizetype, qint64>> files = {
        {1, kYencPartSize}, {10000, kYencPartSize}, {250007, 100000}};
    for (const auto& [fileSize, partSize] : files) {
        const QByteArray bytes = mixedFile(fileSize, quint32(fileSize) + 11);
        const QString path = dir.filePath(QString("file%1.bin").arg(fileSize));
        QVERIFY(writeFile(path, bytes));
        QStringList articles;
        for (int n = 1; n <= yencPartCount(fileSize, partSize); ++n) {
            QByteArray body;
            QVERIFY(yencEncodePart(
                path, yencPart(fileSize, n, partSize), crcOf(bytes), [&](QByteArrayView l) {
                    body += l.toByteArray();
                    return true;
                }));
            const QString article = path + QString(".part%1").arg(n);
            QVERIFY(writeFile(article, body));
            articles << article;
        }
        // Each part decoded on its own, its CRC checked by the decoder; the parts joined and
        // their CRC32 printed beside the file's name.
        const char* script = R"(
import sabyenc3, sys, zlib
out = b""
for path in sys.argv[2:]:
    data, name, crc_ok = sabyenc3.decode_usenet_chunks([open(path, "rb").read()])
    if not crc_ok:
        sys.exit("part CRC wrong: " + path)
    out += data
open(sys.argv[1], "wb").write(out)
print(name, "%08x" % zlib.crc32(out))
)";
        const QString decoded = path + ".decoded";
        QProcess p;
        p.start(python, QStringList{"-c", script, decoded} + articles);
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QByteArray crcHex = QByteArray::number(crcOf(bytes), 16).rightJustified(8, '0');
        QCOMPARE(p.readAllStandardOutput().trimmed(),
            QString("file%1.bin ").arg(fileSize).toUtf8() + crcHex);
        QCOMPARE(readFile(decoded), bytes);
    }
}

QTEST_MAIN(TstYenc)
#include "tst_yenc.moc"
