#pragma once
// yEnc encoding of attachment files in numbered parts: each part is one article's body, a
// "=ybegin part= total= line=128 size= name=" line, a "=ypart begin= end=" line, the part's bytes
// with 42 added to each, and "=yend size= part= pcrc32= crc32=". A byte whose sum is NUL, LF, CR
// or "=" is written as "=" and the sum plus 64; so is a TAB or blank at the start or end of a
// line and a "." at the start of one (the article writer would stuff it). A line ends once it
// holds 128 characters or more, so an escape at its end makes it 129 long.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Characters per encoded line (an escape at the end adds one).
constexpr int kYencLineLength = 128;
// Bytes of the file in one part unless the user chose another size.
constexpr qint64 kYencPartSize = 716800;

// One part of a file: its number from 1, the number of parts, and the bytes it holds.
struct YencPart {
    int number = 1;
    int total = 1;
    qint64 begin = 0; // offset of its first byte in the file, from 0
    qint64 size = 0;

    friend bool operator==(const YencPart&, const YencPart&) = default;
};

// How many parts a file of `fileSize` bytes takes in parts of `partSize` bytes (an empty file
// takes one empty part).
int yencPartCount(qint64 fileSize, qint64 partSize = kYencPartSize);
// Part `number` (from 1) of such a file.
YencPart yencPart(qint64 fileSize, int number, qint64 partSize = kYencPartSize);

// The instructions the line encoder may use: the widest the processor has (the default: AVX-512
// with VBMI2, else AVX2, else SSSE3), or at most AVX2, or at most SSSE3, or plain C++ only (the
// others are there for tests and for comparison). The CRC is limited alike: 128-bit carry-less
// multiplication with SSSE3, zlib with plain C++.
enum class YencInstructions { Widest, Avx2, Ssse3, Portable };
void setYencInstructions(YencInstructions limit);

// Encodes bytes into lines, carrying the place in the current line from one call to the next.
class YencLineEncoder {
public:
    // The most characters `n` bytes can take, line ends included.
    static constexpr qsizetype maxEncodedSize(qsizetype n) { return 2 * n + 2 * (n / 63 + 2); }

    // Encodes `n` bytes to `out` (room for maxEncodedSize(n)) and returns the end of what it
    // wrote. With `endsData` these are the last bytes: a TAB or blank in the last place is
    // escaped and the last line is ended.
    char* encode(const uchar* in, qsizetype n, char* out, bool endsData);

private:
    int column_ = 0;
};

// The encoded lines of a small buffer, every line ending in CR LF (no header or trailer).
QByteArray yencEncodeLines(QByteArrayView data);

// "=ybegin ..." and "=ypart ..." for `part` of a file of `fileSize` bytes named `name`.
QByteArray yencHeader(const YencPart& part, qint64 fileSize, const QString& name);
// "=yend ..." with the part's CRC32 and, when known, the whole file's.
QByteArray yencTrailer(const YencPart& part, quint32 partCrc, std::optional<quint32> fileCrc);

// The whole body of one part of a small buffer, from the header to the trailer.
QByteArray yencPartBytes(QByteArrayView file, const YencPart& part, const QString& name);

// Receives the encoded text in pieces of whole lines; returns false to stop the encoding (the
// connection is gone or the work was cancelled).
using YencSink = std::function<bool(QByteArrayView lines)>;

// The CRC32 of the file at `path`, read in blocks; nothing when it cannot be read.
std::optional<quint32> yencFileCrc(const QString& path);

// Streams part `part` of the file at `path`, encoded, to `sink`: the header, the lines in pieces
// of up to about `pieceBytes` input bytes, then the trailer. The trailer's crc32= is `fileCrc`,
// or for a file of one part that part's CRC; without either it is left out. Returns false when
// the file cannot be read or is not as long as the part needs (what was handed to the sink stays
// handed) or when the sink stopped the encoding.
bool yencEncodePart(const QString& path, const YencPart& part, std::optional<quint32> fileCrc,
    const YencSink& sink, qsizetype pieceBytes = 128 * 1024);
