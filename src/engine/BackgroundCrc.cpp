#include "engine/BackgroundCrc.h"

#include <QFile>
#include <QThreadPool>

#include <zlib.h>

#include <memory>

BackgroundCrc::BackgroundCrc(const uchar* data, qint64 size)
{
    for (qint64 at = 0; at < size; at += kPooledCrcSize) {
        const qint64 n = qMin(kPooledCrcSize, size - at);
        auto promise = std::make_shared<std::promise<quint32>>();
        pieces_.push_back({promise->get_future(), n});
        QThreadPool::globalInstance()->start([promise, from = data + at, n] {
            promise->set_value(quint32(crc32_z(crc32_z(0, nullptr, 0), from, size_t(n))));
        });
    }
}

BackgroundCrc::~BackgroundCrc()
{
    for (Piece& piece : pieces_) {
        if (piece.crc.valid())
            piece.crc.wait();
    }
}

quint32 BackgroundCrc::take()
{
    uLong crc = crc32_z(0, nullptr, 0);
    for (Piece& piece : pieces_)
        crc = crc32_combine(crc, piece.crc.get(), z_off_t(piece.size));
    return quint32(crc);
}

bool readFully(QFile& file, char* to, qint64 n)
{
    while (n > 0) {
        const qint64 got = file.read(to, n);
        if (got <= 0)
            return false;
        to += got;
        n -= got;
    }
    return true;
}
