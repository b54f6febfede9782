// The yEnc encoder: whatever the bytes of a file, its part size and however the output is cut
// into pieces, every part streamed from the file equals the part encoded from a whole buffer,
// the same whatever instructions the encoder may use, and a strict decoder reads the parts back to exactly the file: header and trailer lines as
// they must be, lines of 128 characters (129 when an escape ends them) but for the last, no
// character left unescaped where it must be escaped, no escape that is not needed, and the CRCs.
#include "engine/YencEncoder.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> workDir;

[[noreturn]] void fail(const char* why)
{
    fprintf(stderr, "yEnc invariant broken: %s\n", why);
    std::abort();
}

quint32 crcOf(QByteArrayView b)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(b.data()), size_t(b.size())));
}

QByteArray hex8(quint32 v) { return QByteArray::number(v, 16).rightJustified(8, '0'); }

bool alwaysEscaped(uchar c) { return c == 0 || c == '\n' || c == '\r' || c == '='; }

// Decodes one line's characters; `last` says it is the part's last line.
QByteArray decodeLine(const QByteArray& line, bool last)
{
    if (line.isEmpty())
        fail("an empty data line");
    QByteArray out;
    qsizetype col = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = uchar(line[i]);
        const bool atStart = i == 0;
        if (c == '=') {
            if (i + 1 >= line.size())
                fail("an escape character ending a line");
            const auto e = uchar(uchar(line[++i]) - 64);
            const bool atEnd = i + 1 == line.size();
            const bool needed = alwaysEscaped(e) || ((atStart || atEnd) && (e == '\t' || e == ' '))
                                || (atStart && e == '.');
            if (!needed)
                fail("an escape that is not needed");
            out += char(uchar(e - 42));
            col += 2;
        } else {
            if (alwaysEscaped(c))
                fail("NUL, CR or LF left in a line");
            if (atStart && (c == '\t' || c == ' ' || c == '.'))
                fail("a TAB, blank or dot unescaped at the start of a line");
            if (i + 1 == line.size() && (c == '\t' || c == ' '))
                fail("a TAB or blank unescaped at the end of a line");
            out += char(uchar(c - 42));
            ++col;
        }
        if (col >= kYencLineLength && i + 1 != line.size())
            fail("a line that goes on past 128 characters");
    }
    if (!last && col < kYencLineLength)
        fail("a short line before the last");
    return out;
}

// Decodes one part's body strictly and checks its lines around the data.
QByteArray strictDecode(const QByteArray& text, const YencPart& part, qint64 fileSize,
                        quint32 fileCrc)
{
    QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || !lines.last().isEmpty())
        fail("text does not end in a line end");
    lines.removeLast();
    for (QByteArray& line : lines) {
        if (!line.endsWith('\r'))
            fail("a line end that is not CR LF");
        line.chop(1);
    }
    if (lines.size() < 3)
        fail("no header and trailer");
    const QByteArray begin = "=ybegin part=" + QByteArray::number(part.number)
                             + " total=" + QByteArray::number(part.total)
                             + " line=128 size=" + QByteArray::number(fileSize) + " name=input.bin";
    if (lines[0] != begin)
        fail("a wrong =ybegin line");
    if (lines[1] != "=ypart begin=" + QByteArray::number(part.begin + 1)
                        + " end=" + QByteArray::number(part.begin + part.size))
        fail("a wrong =ypart line");
    QByteArray out;
    for (qsizetype i = 2; i + 1 < lines.size(); ++i)
        out += decodeLine(lines[i], i + 2 == lines.size());
    if (lines.last() != "=yend size=" + QByteArray::number(part.size)
                            + " part=" + QByteArray::number(part.number) + " pcrc32="
                            + hex8(crcOf(out)) + " crc32=" + hex8(fileCrc))
        fail("a wrong =yend line");
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    workDir = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte chooses the piece size, the second the part size; the rest is the file.
    const qsizetype pieceBytes = 1 + data[0] * 37;
    const qint64 partSize = 1 + qint64(data[1]) * 13;
    const QByteArray input(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    const QString path = workDir->filePath(QStringLiteral("input.bin"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(input) != input.size())
            fail("cannot write the input file");
    }
    const quint32 fileCrc = crcOf(input);
    if (yencFileCrc(path) != fileCrc)
        fail("yencFileCrc differs from the CRC of the bytes");
    QByteArray decoded;
    for (int n = 1; n <= yencPartCount(input.size(), partSize); ++n) {
        const YencPart part = yencPart(input.size(), n, partSize);
        QByteArray streamed;
        const bool ok = yencEncodePart(
            path, part, fileCrc,
            [&](QByteArrayView lines) {
                if (lines.isEmpty() || !lines.endsWith('\n'))
                    fail("a piece that does not end at a line end");
                streamed.append(lines.data(), lines.size());
                return true;
            },
            pieceBytes);
        if (!ok)
            fail("yencEncodePart failed on a readable file");
        if (streamed != yencPartBytes(input, part, QStringLiteral("input.bin")))
            fail("the streamed part differs from the part of the whole buffer");
        decoded += strictDecode(streamed, part, input.size(), fileCrc);
    }
    if (decoded != input)
        fail("the parts do not decode to the input");
    // Whatever instructions the encoder may use, it writes the same lines.
    const QByteArray widest = yencEncodeLines(input);
    for (YencInstructions limit :
         {YencInstructions::Avx2, YencInstructions::Ssse3, YencInstructions::Portable}) {
        setYencInstructions(limit);
        const bool same = yencEncodeLines(input) == widest;
        setYencInstructions(YencInstructions::Widest);
        if (!same)
            fail("the encoder writes other lines when limited to fewer instructions");
    }
    return 0;
}
