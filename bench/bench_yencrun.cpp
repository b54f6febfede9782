// A yEnc run as the user runs it: doPosts (ServerWork) in the real progress window (frmWS) posts
// one random file (1 GiB unless told) as yEnc parts of 716,800 bytes to a server on 127.0.0.1
// that speaks just enough NNTP and throws the articles away. Beside it, in the same rounds and in
// alternating order, a raw client on a plain socket sends the same parts, encoded beforehand into
// a file, with sendfile (POST, 340, article, 240). Last, the program's run to a server that reads
// slowly, its resident memory sampled meanwhile.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_yencrun [MiB [slow MiB/s [rounds]]]
//                                     (defaults 1024, 64 and 3; the files live in /tmp)
#include "engine/YencEncoder.h"

#include "BenchSupport.h"
#include "DiscardingNntpPeer.h"
#include "PostingBench.h"
#include "RawPoster.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/sendfile.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

const QString kGroup = QStringLiteral("rw.bench.yenc");

// The parts of the file at `path` as articles one after another in `articlesPath`, each with a
// few header lines and the closing dot; the size of each in `sizes`.
bool writeArticles(const QString& path, qint64 size, const QString& articlesPath,
                   std::vector<qint64>& sizes)
{
    QFile out(articlesPath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const int total = yencPartCount(size);
    for (int n = 1; n <= total; ++n) {
        const qint64 start = out.pos();
        out.write("From: raw@example.com\r\nNewsgroups: " + kGroup.toUtf8()
                  + "\r\nSubject: raw [1/1] - \"random.bin\" yEnc (" + QByteArray::number(n) + "/"
                  + QByteArray::number(total) + ")\r\nMessage-ID: <" + QByteArray::number(n)
                  + ".raw@example.com>\r\n\r\n");
        const bool ok = yencEncodePart(path, yencPart(size, n), std::nullopt,
                                       [&](QByteArrayView lines) {
                                           return out.write(lines.data(), lines.size())
                                                  == lines.size();
                                       });
        if (!ok || out.write(".\r\n") != 3)
            return false;
        sizes.push_back(out.pos() - start);
    }
    return out.flush();
}

// The raw client: every article of the file in lock step on one connection; the number of 240
// replies, and the seconds from the first POST to the last reply.
int rawSend(quint16 port, const QString& articlesPath, const std::vector<qint64>& sizes,
            double& seconds)
{
    const int fd = rawConnect(port);
    const int file = ::open(QFile::encodeName(articlesPath).constData(), O_RDONLY);
    if (fd < 0 || file < 0)
        return -1;
    std::string buffer, line;
    int stored = 0;
    off_t offset = 0;
    QElapsedTimer timer;
    timer.start();
    for (const qint64 size : sizes) {
        rawSendAll(fd, "POST\r\n");
        if (!rawReadLine(fd, buffer, line) || line.rfind("340", 0) != 0)
            break;
        for (qint64 left = size; left > 0;) {
            const ssize_t n = ::sendfile(fd, file, &offset, size_t(left));
            if (n <= 0)
                break;
            left -= n;
        }
        if (!rawReadLine(fd, buffer, line))
            break;
        if (line.rfind("240", 0) == 0)
            ++stored;
    }
    seconds = timer.nsecsElapsed() / 1e9;
    ::close(file);
    rawQuit(fd);
    return stored;
}

// The program's run: one post to the group with the file of `folder` as a yEnc attachment.
ProgramRun programYencRun(quint16 port, const QString& folder, int connections = 1)
{
    return programRun(clearConnection(port), {kGroup}, kSmallBody, {}, connections,
                      [&](PostingSettings& s) {
                          s.attachFromDirectory = true;
                          s.attachmentDirectory = folder;
                          s.attachmentsPerPostChoice = 1;
                          s.binaryAttachments = true;
                          s.yencAttachments = true;
                      });
}

double gbPerSecond(qint64 bytes, double seconds) { return bytes / seconds / 1e9; }

} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const qint64 slowMib = argc > 2 ? QByteArray(argv[2]).toLongLong() : 64;
    const int rounds = argc > 3 ? QByteArray(argv[3]).toInt() : 3;
    const qint64 size = mib * 1024 * 1024;
    QTemporaryDir dir(QStringLiteral("/tmp/rw-bench-yencrun-XXXXXX"));
    const QString folder = dir.path() + QStringLiteral("/files");
    const QString path = folder + QStringLiteral("/random.bin");
    const QString articlesPath = dir.path() + QStringLiteral("/articles.txt");
    std::vector<qint64> sizes;
    if (!dir.isValid() || !QDir().mkpath(folder) || !writeRandomFile(path, size)
        || !writeArticles(path, size, articlesPath, sizes)) {
        std::fprintf(stderr, "cannot write the files in %s\n", qPrintable(dir.path()));
        return 1;
    }
    const int parts = yencPartCount(size);
    std::printf("file: %lld MiB random in %d yEnc parts; %d rounds; load average %s\n",
                static_cast<long long>(mib), parts, rounds, qPrintable(loadAverage()));

    bool allOk = true;
    QList<double> rawRates, programRates, ratios, pooledRates;
    for (int round = 1; round <= rounds; ++round) {
        double rawSeconds = 0;
        qint64 rawBytes = 0;
        int rawStored = 0;
        auto runRaw = [&] {
            DiscardingNntpPeer peer;
            rawStored = rawSend(peer.port(), articlesPath, sizes, rawSeconds);
            rawBytes = peer.articleBytes();
        };
        ProgramRun run;
        int programArticles = 0, unknown = 0;
        qint64 programBytes = 0;
        auto runProgram = [&] {
            DiscardingNntpPeer peer;
            run = programYencRun(peer.port(), folder);
            programArticles = peer.articles();
            programBytes = peer.articleBytes();
            unknown = peer.unknownCommands();
        };
        // The same run over four connections: the parts of the file spread over them.
        ProgramRun pooled;
        int pooledArticles = 0;
        auto runPooled = [&] {
            DiscardingNntpPeer peer;
            pooled = programYencRun(peer.port(), folder, 4);
            pooledArticles = peer.articles();
        };
        if (round % 2) {
            runRaw();
            runProgram();
            runPooled();
        } else {
            runPooled();
            runProgram();
            runRaw();
        }
        pooledRates << gbPerSecond(size, pooled.seconds);
        std::printf("round %d: doPosts over 4 connections %d articles in %.3f s = %.2f GB/s "
                    "(CPU %.2f s)%s\n",
                    round, pooledArticles, pooled.seconds, pooledRates.last(), pooled.cpuSeconds,
                    pooledArticles == parts + 1 && pooled.failures == 0 ? "" : " (NOT all posted)");
        // The program's run holds the post's own article as well as the parts.
        const bool ok = rawStored == parts && programArticles == parts + 1 && run.failures == 0;
        allOk = allOk && ok;
        const double rawRate = gbPerSecond(size, rawSeconds);
        const double programRate = gbPerSecond(size, run.seconds);
        rawRates << rawRate;
        programRates << programRate;
        ratios << programRate / rawRate;
        std::printf("round %d (%s first): raw %d articles, %lld bytes in %.3f s = %.2f GB/s; "
                    "doPosts %d articles, %lld bytes in %.3f s = %.2f GB/s (CPU %.2f s, %d "
                    "unknown commands) -> %.2f%s; load average %s\n",
                    round, round % 2 ? "raw" : "doPosts", rawStored,
                    static_cast<long long>(rawBytes), rawSeconds, rawRate, programArticles,
                    static_cast<long long>(programBytes), run.seconds, programRate,
                    run.cpuSeconds, unknown, programRate / rawRate, ok ? "" : " (NOT all posted)",
                    qPrintable(loadAverage()));
    }
    std::printf("median of the rounds, GB/s of the file: raw sender %.2f, doPosts %.2f, ratio "
                "%.2f; goal doPosts >= 1 GB/s: %s\n",
                median(rawRates), median(programRates), median(ratios),
                median(programRates) >= 1.0 ? "met" : "NOT met");
    std::printf("median of the rounds, doPosts over 4 connections: %.2f GB/s\n",
                median(pooledRates));

    // The slow reader: resident memory sampled every 100 ms while the run goes out.
    std::atomic<bool> sending{true};
    std::vector<double> samples;
    std::thread sampler([&] {
        while (sending.load()) {
            samples.push_back(residentMiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    ProgramRun slow;
    int slowArticles = 0;
    {
        DiscardingNntpPeer peer(slowMib * 1024 * 1024);
        slow = programYencRun(peer.port(), folder);
        slowArticles = peer.articles();
    }
    sending = false;
    sampler.join();
    allOk = allOk && slowArticles == parts + 1 && slow.failures == 0;
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    std::printf("doPosts to a server reading %lld MiB/s: %d articles in %.1f s; resident memory "
                "over %zu samples: %.1f .. %.1f MiB (first %.1f, last %.1f)\n",
                static_cast<long long>(slowMib), slowArticles, slow.seconds, samples.size(),
                *lo, *hi, samples.front(), samples.back());
    std::printf("peak resident memory: %ld KiB\n", peakRssKiB());
    return allOk ? 0 : 1;
}
