#pragma once
// zlib's crc32 is slower than the yEnc encoding, so the CRC of a large block already read is
// worked out on threads of the pool, in pieces, while the block is encoded; the pieces' CRCs are
// then combined. The block must outlive the object; going out of scope waits for the work. A
// small block's CRC is not worth the hand-over.
#include <QtGlobal>

#include <future>
#include <vector>

class QFile;

// Blocks of at least this size are worth the pool.
constexpr qint64 kPooledCrcSize = 256 * 1024;

class BackgroundCrc {
public:
    BackgroundCrc(const uchar* data, qint64 size);
    ~BackgroundCrc();
    BackgroundCrc(const BackgroundCrc&) = delete;
    BackgroundCrc& operator=(const BackgroundCrc&) = delete;

    // Waits for the CRC; call once.
    quint32 take();

private:
    struct Piece {
        std::future<quint32> crc;
        qint64 size = 0;
    };
    std::vector<Piece> pieces_;
};

// Reads `n` bytes of `file` into `to`; false when the file ends first or cannot be read.
bool readFully(QFile& file, char* to, qint64 n);
