// rw_makedb <path>: makes the empty database file with the full layout. A file that is there
// already is left exactly as it is, so rebuilding the program never loses a user's data.
#include "store/DatabaseConnection.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rw_makedb <path>\n");
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    if (QFile::exists(path))
        return 0;
    // Made under a temporary name and linked into place, so an interrupted build never leaves
    // a half-made rw.mdb, and a file that appeared meanwhile is not replaced.
    const QString work = path + QStringLiteral(".new-%1").arg(::getpid());
    QString error;
    if (!createDatabaseFile(work, &error)) {
        std::fprintf(stderr, "rw_makedb: %s\n", qPrintable(error));
        return 1;
    }
    // A file system without hard links gets QFile::rename, which also never replaces a file.
    const bool placed = ::link(QFile::encodeName(work).constData(),
                               QFile::encodeName(path).constData()) == 0
                        || (errno != EEXIST && QFile::rename(work, path));
    QFile::remove(work);
    if (!placed && !QFile::exists(path)) {
        std::fprintf(stderr, "rw_makedb: cannot make %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
