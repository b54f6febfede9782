#include "catalogue/ListFileLimits.h"

#include <QStorageInfo>

qint64 ListFileLimits::systemFreeSpace(const QString& path)
{
    const QStorageInfo disk(path);
    return disk.isValid() ? disk.bytesAvailable() : -1;
}
