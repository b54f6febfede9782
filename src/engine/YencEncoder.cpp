#include "engine/YencEncoder.h"

#include "engine/ArticleContent.h"
#include "engine/UuEncoder.h"

#include <QFile>

#include <zlib.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Where an encoded character (byte + 42) must be escaped: anywhere, at the start of a line, in
// the last place of a line or of the data.
enum EscapeWhere : uchar { kAnywhere = 1, kAtStart = 2, kAtEnd = 4 };

constexpr std::array<uchar, 256> makeEscapeTable()
{
    std::array<uchar, 256> t{};
    for (char c : {'\0', '\n', '\r', '='})
        t[uchar(c)] = kAnywhere | kAtStart | kAtEnd;
    t['\t'] = t[' '] = kAtStart | kAtEnd;
    t['.'] = kAtStart;
    return t;
}
constexpr std::array<uchar, 256> kEscape = makeEscapeTable();

// Eight bytes at a time: 42 added to each byte on its own, and the bytes whose sum is one of
// the four characters escaped anywhere (the high bit of each such byte set, exactly).
constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
constexpr uint64_t kHigh = 0x8080808080808080ULL;
constexpr uint64_t repeated(uchar c) { return 0x0101010101010101ULL * c; }

uint64_t add42(uint64_t x) { return ((x & kLow7) + repeated(42)) ^ (x & kHigh); }

// High bit set in each byte of v that is not zero.
uint64_t nonZeroBytes(uint64_t v) { return ((v & kLow7) + kLow7) | v; }

uint64_t escapedBytes(uint64_t y)
{
    const uint64_t keep = nonZeroBytes(y) & nonZeroBytes(y ^ repeated('\n'))
                          & nonZeroBytes(y ^ repeated('\r')) & nonZeroBytes(y ^ repeated('='));
    return ~keep & kHigh;
}

constexpr qint64 kReadBlock = 1024 * 1024;

QByteArray crcHex(quint32 crc) { return QByteArray::number(crc, 16).rightJustified(8, '0'); }

} // namespace

int yencPartCount(qint64 fileSize, qint64 partSize)
{
    partSize = qMax<qint64>(1, partSize);
    return int(qMax<qint64>(1, (fileSize + partSize - 1) / partSize));
}

YencPart yencPart(qint64 fileSize, int number, qint64 partSize)
{
    partSize = qMax<qint64>(1, partSize);
    YencPart part;
    part.total = yencPartCount(fileSize, partSize);
    part.number = qBound(1, number, part.total);
    part.begin = qint64(part.number - 1) * partSize;
    part.size = qMin(partSize, fileSize - part.begin);
    return part;
}

char* YencLineEncoder::encode(const uchar* in, qsizetype n, char* out, bool endsData)
{
    const uchar* const end = in + n;
    int col = column_;
    while (in < end) {
        // In the middle of a line, away from its last place and from the data's last byte,
        // only the four characters escaped anywhere matter: eight bytes go out at once, up to
        // the first of them, which is written escaped.
        if (col > 0 && col + 8 < kYencLineLength && end - in > 8) {
            uint64_t x;
            std::memcpy(&x, in, 8);
            const uint64_t y = add42(x);
            std::memcpy(out, &y, 8);
            const uint64_t hits = escapedBytes(y);
            if (!hits) {
                in += 8;
                out += 8;
                col += 8;
                continue;
            }
            const int at = std::countr_zero(hits) / 8;
            out[at] = '=';
            out[at + 1] = char(uchar(in[at] + 42 + 64));
            in += at + 1;
            out += at + 2;
            col += at + 2;
        } else {
            const uchar c = uchar(*in++ + 42);
            const uchar where =
                kAnywhere | (col == 0 ? kAtStart : 0)
                | (col == kYencLineLength - 1 || (endsData && in == end) ? kAtEnd : 0);
            if (kEscape[c] & where) {
                *out++ = '=';
                *out++ = char(uchar(c + 64));
                col += 2;
            } else {
                *out++ = char(c);
                ++col;
            }
        }
        if (col >= kYencLineLength) {
            *out++ = '\r';
            *out++ = '\n';
            col = 0;
        }
    }
    if (endsData && col > 0) {
        *out++ = '\r';
        *out++ = '\n';
        col = 0;
    }
    column_ = col;
    return out;
}

QByteArray yencEncodeLines(QByteArrayView data)
{
    QByteArray out(YencLineEncoder::maxEncodedSize(data.size()), Qt::Uninitialized);
    YencLineEncoder encoder;
    const char* end =
        encoder.encode(reinterpret_cast<const uchar*>(data.data()), data.size(), out.data(), true);
    out.resize(end - out.constData());
    return out;
}

QByteArray yencHeader(const YencPart& part, qint64 fileSize, const QString& name)
{
    // A line end in the name would end the header line early: the name goes on one line.
    return "=ybegin part=" + QByteArray::number(part.number) + " total="
           + QByteArray::number(part.total) + " line=" + QByteArray::number(kYencLineLength)
           + " size=" + QByteArray::number(fileSize) + " name=" + QFile::encodeName(oneLine(name))
           + "\r\n=ypart begin=" + QByteArray::number(part.begin + 1)
           + " end=" + QByteArray::number(part.begin + part.size) + "\r\n";
}

QByteArray yencTrailer(const YencPart& part, quint32 partCrc, std::optional<quint32> fileCrc)
{
    QByteArray line = "=yend size=" + QByteArray::number(part.size)
                      + " part=" + QByteArray::number(part.number) + " pcrc32=" + crcHex(partCrc);
    if (fileCrc)
        line += " crc32=" + crcHex(*fileCrc);
    return line + "\r\n";
}

QByteArray yencPartBytes(QByteArrayView file, const YencPart& part, const QString& name)
{
    const QByteArrayView bytes = file.sliced(part.begin, part.size);
    const auto crc =
        quint32(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), size_t(bytes.size())));
    const auto fileCrc =
        quint32(crc32_z(0, reinterpret_cast<const Bytef*>(file.data()), size_t(file.size())));
    return yencHeader(part, file.size(), name) + yencEncodeLines(bytes)
           + yencTrailer(part, crc, fileCrc);
}

std::optional<quint32> yencFileCrc(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray block(kReadBlock, Qt::Uninitialized);
    uLong crc = crc32_z(0, nullptr, 0);
    for (;;) {
        const qint64 n = file.read(block.data(), block.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return quint32(crc);
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(block.constData()), size_t(n));
    }
}

bool yencEncodePart(const QString& path, const YencPart& part, std::optional<quint32> fileCrc,
    const YencSink& sink, qsizetype pieceBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(part.begin))
        return false;
    if (!sink(yencHeader(part, file.size(), uuencodeName(path))))
        return false;

    // Each block read is encoded behind the unfinished line kept from the block before; the
    // piece handed on ends at the last line end and the rest moves to the front.
    pieceBytes = qBound<qsizetype>(1, pieceBytes, kReadBlock);
    QByteArray block(pieceBytes, Qt::Uninitialized);
    QByteArray piece(
        kYencLineLength + 2 + YencLineEncoder::maxEncodedSize(pieceBytes), Qt::Uninitialized);
    YencLineEncoder encoder;
    uLong crc = crc32_z(0, nullptr, 0);
    qsizetype held = 0;
    qint64 left = part.size;
    while (left > 0) {
        const qint64 n = file.read(block.data(), qMin<qint64>(left, pieceBytes));
        if (n <= 0)
            return false;
        left -= n;
        const auto* in = reinterpret_cast<const uchar*>(block.constData());
        crc = crc32_z(crc, in, size_t(n));
        char* const start = piece.data();
        const char* end = encoder.encode(in, n, start + held, left == 0);
        const qsizetype size = end - start;
        const qsizetype whole = left == 0 ? size : piece.lastIndexOf('\n', size - 1) + 1;
        if (whole > 0 && !sink(QByteArrayView(start, whole)))
            return false;
        held = size - whole;
        std::memmove(start, start + whole, size_t(held));
    }
    const std::optional<quint32> known = fileCrc           ? fileCrc
                                         : part.total == 1 ? std::optional(quint32(crc))
                                                           : std::nullopt;
    return sink(yencTrailer(part, quint32(crc), known));
}
