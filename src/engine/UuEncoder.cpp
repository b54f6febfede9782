#include "engine/UuEncoder.h"

#include "engine/ArticleContent.h"

#include <QDir>
#include <QFile>
#include <array>
#include <cstring>

namespace {

// 6-bit value -> character: 0 is the grave accent, every other value is value + 32.
constexpr std::array<char, 64> makeTable()
{
    std::array<char, 64> t{};
    t[0] = '`';
    for (int v = 1; v < 64; ++v)
        t[v] = char(v + 32);
    return t;
}
constexpr std::array<char, 64> kTable = makeTable();

// 12-bit value -> its two characters, so a group of three bytes takes two look-ups.
struct PairTable {
    std::array<char, 2 * 4096> chars{};
    constexpr PairTable()
    {
        for (int v = 0; v < 4096; ++v) {
            chars[2 * v] = kTable[v >> 6];
            chars[2 * v + 1] = kTable[v & 63];
        }
    }
};
constexpr PairTable kPairs;

char lengthChar(int n) { return kTable[n & 63]; }

// Writes the groups of `n` bytes (a last group of one or two bytes padded with zero bits) and
// returns the position after them.
char* encodeGroups(const uchar* in, int n, char* out)
{
    int i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint g = (uint(in[i]) << 16) | (uint(in[i + 1]) << 8) | uint(in[i + 2]);
        memcpy(out, &kPairs.chars[2 * (g >> 12)], 2);
        memcpy(out + 2, &kPairs.chars[2 * (g & 4095)], 2);
        out += 4;
    }
    if (i < n) {
        const uint b = (i + 1 < n) ? in[i + 1] : 0;
        const uint g = (uint(in[i]) << 16) | (b << 8);
        *out++ = kTable[(g >> 18) & 63];
        *out++ = kTable[(g >> 12) & 63];
        *out++ = kTable[(g >> 6) & 63];
        *out++ = kTable[g & 63];
    }
    return out;
}

// One encoded line of up to 45 bytes: length character, groups, CR LF.
char* encodeLine(const uchar* in, int n, char* out)
{
    *out++ = lengthChar(n);
    out = encodeGroups(in, n, out);
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// The longest encoded line: length character, 60 characters, CR LF.
constexpr int kMaxLineChars = 1 + 60 + 2;

// A line end in the file's name would end the begin line early: the name goes on one line.
QByteArray beginLine(const QString& name)
{
    return QByteArrayLiteral("begin 644 ") + QFile::encodeName(oneLine(name))
           + QByteArrayLiteral("\r\n");
}

// The shorter last line (when there is one), the zero-length line and the end line.
void appendTail(const uchar* rest, int n, QByteArray& out)
{
    const qsizetype at = out.size();
    out.resize(at + kMaxLineChars);
    char* p = out.data() + at;
    if (n > 0)
        p = encodeLine(rest, n, p);
    out.resize(p - out.constData());
    out.append(kUuEndLines);
}

} // namespace

QByteArray uuencodeChunk(QByteArrayView bytes)
{
    const int n = int(qMin<qsizetype>(bytes.size(), kUuLineBytes));
    QByteArray out(4 * ((n + 2) / 3), Qt::Uninitialized);
    encodeGroups(reinterpret_cast<const uchar*>(bytes.data()), n, out.data());
    return out;
}

QByteArray uuencodeBeginLine(const QString& name) { return beginLine(name); }

void uuencodeLines(QByteArrayView bytes, QByteArray& out)
{
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype lines = (bytes.size() + kUuLineBytes - 1) / kUuLineBytes;
    const qsizetype at = out.size();
    out.resize(at + lines * kMaxLineChars);
    char* p = out.data() + at;
    for (qsizetype from = 0; from < bytes.size(); from += kUuLineBytes)
        p = encodeLine(in + from, int(qMin<qsizetype>(kUuLineBytes, bytes.size() - from)), p);
    out.resize(p - out.constData());
}

QString uuencodeName(const QString& path)
{
    const QChar sep = QDir::separator();
    for (qsizetype i = path.size() - 2; i >= 0; --i) {
        if (path.at(i) == sep)
            return path.mid(i + 1);
    }
    return path;
}

QByteArray uuencodeBytes(QByteArrayView data, const QString& name)
{
    QByteArray out = beginLine(name);
    const auto* in = reinterpret_cast<const uchar*>(data.data());
    const qsizetype full = data.size() / kUuLineBytes;
    const qsizetype at = out.size();
    out.resize(at + full * kMaxLineChars);
    char* p = out.data() + at;
    for (qsizetype line = 0; line < full; ++line)
        p = encodeLine(in + line * kUuLineBytes, kUuLineBytes, p);
    out.resize(p - out.constData());
    appendTail(in + full * kUuLineBytes, int(data.size() % kUuLineBytes), out);
    return out;
}

bool uuencodeFile(const QString& path, const UuSink& sink, int linesPerPiece)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (!sink(beginLine(uuencodeName(path))))
        return false;

    // A block of whole lines is read at a time; `held` bytes of a line not yet complete are kept
    // at the front of the block for the next read.
    constexpr int kBlockLines = 4096;
    constexpr qint64 kBlockBytes = qint64(kUuLineBytes) * kBlockLines;
    linesPerPiece = qBound(1, linesPerPiece, kBlockLines);
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    QByteArray piece(qsizetype(linesPerPiece) * kMaxLineChars + 64, Qt::Uninitialized);
    qint64 held = 0;
    for (;;) {
        const qint64 n = file.read(block.data() + held, kBlockBytes - held);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        held += n;
        const auto* in = reinterpret_cast<const uchar*>(block.constData());
        const qint64 fullLines = held / kUuLineBytes;
        qint64 line = 0;
        while (line < fullLines) {
            const qint64 count = qMin<qint64>(linesPerPiece, fullLines - line);
            char* p = piece.data();
            for (qint64 k = 0; k < count; ++k, ++line)
                p = encodeLine(in + line * kUuLineBytes, kUuLineBytes, p);
            if (!sink(QByteArrayView(piece.constData(), p - piece.constData())))
                return false;
        }
        const qint64 used = fullLines * kUuLineBytes;
        held -= used;
        if (held > 0)
            memmove(block.data(), block.constData() + used, size_t(held));
    }
    QByteArray tail;
    appendTail(reinterpret_cast<const uchar*>(block.constData()), int(held), tail);
    return sink(tail);
}
