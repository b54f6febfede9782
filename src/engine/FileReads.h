#pragma once
// Reading a stretch of a file whole, however the system hands it over.
#include <QFile>

// Reads `n` bytes of `file` into `to`; false when the file ends first or cannot be read.
inline bool readFully(QFile& file, char* to, qint64 n)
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
