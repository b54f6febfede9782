// The article stream's yEnc parts against yencEncodePart on the same random file (256 MiB
// unless told), in parts of 716,800 bytes, in the same run: every part encoded into a sink that
// only counts, and every part pulled from an ArticleStream in pieces of 64 KiB (the piece
// buffer reused, as a connection reuses its own). The pulled bytes are dot-stuffed as they go.
//
//   bench_articlestream [MiB]    (the file lives in /tmp and is deleted afterwards)
#include "engine/ArticleStream.h"
#include "engine/YencEncoder.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Every part pulled from a stream of its own in pieces of 64 KiB; the bytes, or -1 on a failure.
qint64 pullAll(const QString& path, qint64 size, quint32 fileCrc)
{
    qint64 total = 0;
    QByteArray piece;
    for (int n = 1; n <= yencPartCount(size); ++n) {
        ArticleStream stream;
        stream.addYencPart(path, yencPart(size, n), fileCrc);
        piece.clear();
        while (stream.next(piece)) {
            total += piece.size();
            piece.clear();
        }
        if (stream.readFailed())
            return -1;
    }
    return total;
}

double best(std::vector<double> t)
{
    return *std::min_element(t.begin(), t.end());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 256;
    const qint64 size = mib * 1024 * 1024;
    QTemporaryDir dir(QStringLiteral("/tmp/rw-bench-stream-XXXXXX"));
    const QString path = dir.path() + QStringLiteral("/random.bin");
    if (!dir.isValid() || !writeRandomFile(path, size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const quint32 fileCrc = yencFileCrc(path).value_or(0);
    std::vector<double> push, pull;
    qint64 pushed = 0, pulled = 0;
    // Taken in turns, so a change in the machine's load falls on both.
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        pushed = encodeAllYencParts(path, size, fileCrc);
        push.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        pulled = pullAll(path, size, fileCrc);
        pull.push_back(t.nsecsElapsed() / 1e9);
    }
    const double mb = double(size) / 1e6;
    std::printf("file: %lld MiB random in %d parts; best of 5 runs each, taken in turns\n",
                static_cast<long long>(mib), yencPartCount(size));
    std::printf("yencEncodePart into a counting sink    %6.3f s  (%5.0f MB/s of input)\n",
                best(push), mb / best(push));
    std::printf("ArticleStream::next, pieces of 64 KiB  %6.3f s  (%5.0f MB/s of input)\n",
                best(pull), mb / best(pull));
    std::printf("stream / encoder time: %.3f; encoded bytes %lld and %lld\n",
                best(pull) / best(push), static_cast<long long>(pushed),
                static_cast<long long>(pulled));
    return pushed > 0 && pushed == pulled ? 0 : 1;
}
