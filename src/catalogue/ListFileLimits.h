#pragma once
// How far rw.txt may grow while a list arrives. A list that never ends (a broken or hostile
// server) would fill the disk; the download stops at whichever limit comes first.
#include <QString>
#include <QtGlobal>

#include <functional>

struct ListFileLimits {
    qint64 largestFile = qint64(1) << 30;        // the file's length in bytes
    qint64 leastFreeSpace = qint64(64) << 20;    // bytes left free on the disk holding it
    qint64 freeSpaceCheckEvery = qint64(1) << 20; // bytes written between two looks at the disk
    // The bytes free on the disk holding the file at `path`; negative when unknown.
    std::function<qint64(const QString& path)> freeSpace = systemFreeSpace;

    static qint64 systemFreeSpace(const QString& path);
};
