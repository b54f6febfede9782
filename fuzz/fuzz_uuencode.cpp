// The uuencoder: whatever the bytes of a file and however the output is cut into pieces, the
// encoded form decodes back to exactly those bytes with a strict decoder, and no encoded line is
// longer than 62 characters before its CR LF.
#include "engine/UuEncoder.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> workDir;

[[noreturn]] void fail(const char* why)
{
    fprintf(stderr, "uuencode invariant broken: %s\n", why);
    std::abort();
}

int sixBits(char c)
{
    if (c < 32 || c > 96)
        fail("character outside ' '..'`'");
    return (c - 32) & 63;
}

// Decodes a whole encoded file strictly: the begin line, data lines whose length character
// matches the number of characters exactly, the zero-length line, "end" and nothing after it.
QByteArray strictDecode(const QByteArray& text, const QByteArray& name)
{
    QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || !lines.last().isEmpty())
        fail("text does not end in a line end");
    lines.removeLast();
    for (QByteArray& line : lines) {
        if (!line.endsWith('\r'))
            fail("a line end that is not CR LF");
        line.chop(1);
        if (line.contains('\r'))
            fail("a bare CR inside a line");
        if (line.size() > 62)
            fail("a line longer than 62 characters");
    }
    if (lines.size() < 3 || lines.first() != "begin 644 " + name)
        fail("no begin line");
    if (lines.last() != "end" || lines.at(lines.size() - 2) != "`")
        fail("no zero-length line and end line");
    QByteArray out;
    for (qsizetype i = 1; i + 2 < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.isEmpty())
            fail("an empty data line");
        const int n = sixBits(line.at(0));
        if (n == 0 || n > 45)
            fail("a data line with a bad length character");
        if (n < 45 && i + 3 != lines.size())
            fail("a short line before the last data line");
        if (line.size() != 1 + 4 * ((n + 2) / 3))
            fail("a data line whose length does not match its length character");
        QByteArray bytes;
        for (qsizetype at = 1; at < line.size(); at += 4) {
            const int a = sixBits(line[at]), b = sixBits(line[at + 1]), c = sixBits(line[at + 2]),
                      d = sixBits(line[at + 3]);
            bytes += char((a << 2) | (b >> 4));
            bytes += char(((b & 15) << 4) | (c >> 2));
            bytes += char(((c & 3) << 6) | d);
        }
        out += bytes.left(n);
    }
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
    if (size < 1)
        return 0;
    // The first byte chooses how many lines go to the sink at once; the rest is the file.
    const int linesPerPiece = 1 + data[0] % 64;
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString path = workDir->filePath(QStringLiteral("input.bin"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(input) != input.size())
            fail("cannot write the input file");
    }
    QByteArray streamed;
    QList<qsizetype> pieceEnds;
    const bool ok = uuencodeFile(
        path,
        [&](QByteArrayView lines) {
            if (lines.isEmpty() || !lines.endsWith('\n'))
                fail("a piece that does not end at a line end");
            streamed.append(lines.data(), lines.size());
            pieceEnds << streamed.size();
            return true;
        },
        linesPerPiece);
    if (!ok)
        fail("uuencodeFile failed on a readable file");
    if (streamed != uuencodeBytes(input, QStringLiteral("input.bin")))
        fail("the streamed form differs from the form of the whole buffer");
    if (strictDecode(streamed, "input.bin") != input)
        fail("the encoded form does not decode to the input");
    return 0;
}
