// The yEnc encoder on a random file (1 GiB unless told), in parts of 716,800 bytes: the encoder
// alone into a sink that only counts, and encode+send (sendYencPart, the article writer, a
// socket) into a peer on 127.0.0.1 that throws the data away; beside them, in the same run and
// on the same file, Debian's sabyenc3 encoder called from /usr/bin/python3 on the same parts.
// Then the whole file sent to a peer that reads slowly, the resident memory sampled meanwhile;
// last, the line encoder alone in memory under each set of instructions it may use.
//
//   bench_yenc [MiB [slow MiB/s]]    (defaults 1024 and 64; the file lives in /tmp and is
//                                     deleted afterwards)
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/ArticleWriter.h"
#include "engine/Attachments.h"
#include "engine/NntpConversation.h"
#include "engine/YencEncoder.h"

#include "BenchSupport.h"
#include "RecordingDisplay.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Every part sent through one writer on one connection to a discarding peer, as a run sends
// them one after another; seconds until the peer has read the last byte.
double sendAll(const QString& path, qint64 size, quint32 fileCrc, qint64 expected,
               qint64 peerRate, bool* ok)
{
    RecordingDisplay display;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    NntpConversation conv(display, prompter, pump, clock);
    DiscardingPeer peer(peerRate);
    conv.ws().connectToHost(QHostAddress::LocalHost, peer.port());
    if (!conv.ws().waitForConnected(5000)) {
        *ok = false;
        return 0;
    }
    QElapsedTimer t;
    t.start();
    ArticleWriter out(conv);
    bool sent = true;
    for (int n = 1; n <= yencPartCount(size) && sent; ++n) {
        out.beginArticle();
        sent = sendYencPart(conv, out, path, yencPart(size, n), fileCrc);
        out.flush();
    }
    drainAndClose(conv, pump);
    peer.join();
    *ok = sent && peer.received() == expected;
    return t.nsecsElapsed() / 1e9;
}

// sabyenc3.encode on the same parts, read from the file as the encoder reads them; the
// seconds it reports for its loop (reading and encoding), or -1 when it cannot run.
double sabyencOnce(const QString& path, qint64* encoded)
{
    const char* script = R"(
import sabyenc3, sys, time
total = 0
t = time.perf_counter()
with open(sys.argv[1], "rb", buffering=0) as f:
    while True:
        part = f.read(716800)
        if not part:
            break
        enc, crc = sabyenc3.encode(part)
        total += len(enc)
print(time.perf_counter() - t, total)
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
    if (out.size() != 2)
        return -1;
    *encoded = out[1].toLongLong();
    return out[0].toDouble();
}

// The line encoder alone on 16 MiB of random bytes in memory under each set of instructions,
// in pieces of 128 KiB as a part is encoded: best of 20, in MB/s of input.
void reportInMemory()
{
    const qsizetype size = 16 * 1024 * 1024;
    const qsizetype piece = 128 * 1024;
    const QByteArray bytes = randomBytes(size, 3);
    QByteArray out(YencLineEncoder::maxEncodedSize(piece) + 256, Qt::Uninitialized);
    const std::pair<YencInstructions, const char*> limits[] = {
        {YencInstructions::Widest, "widest"},
        {YencInstructions::Avx2, "AVX2"},
        {YencInstructions::Ssse3, "SSSE3"},
        {YencInstructions::Portable, "plain C++"},
    };
    std::printf("line encoder in memory, MB/s of input:");
    for (const auto& [limit, name] : limits) {
        setYencInstructions(limit);
        double best = 1e9;
        for (int round = 0; round < 20; ++round) {
            YencLineEncoder encoder;
            QElapsedTimer t;
            t.start();
            for (qsizetype at = 0; at < size; at += piece)
                encoder.encode(reinterpret_cast<const uchar*>(bytes.constData()) + at, piece,
                               out.data() + 128, at + piece == size);
            best = std::min(best, t.nsecsElapsed() / 1e9);
        }
        std::printf("  %s %.0f", name, size / best / 1e6);
    }
    setYencInstructions(YencInstructions::Widest);
    std::printf("\n");
}

void report(const char* name, std::vector<double> t, double mib)
{
    std::sort(t.begin(), t.end());
    const double bytes = mib * 1048576;
    std::printf("%-58s best %6.3f s  median %6.3f s  (%6.0f and %6.0f MB/s of input)\n", name,
                t[0], t[t.size() / 2], bytes / t[0] / 1e6, bytes / t[t.size() / 2] / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const qint64 slowMib = argc > 2 ? QByteArray(argv[2]).toLongLong() : 64;
    const qint64 size = mib * 1024 * 1024;
    QTemporaryDir dir(QStringLiteral("/tmp/rw-bench-yenc-XXXXXX"));
    const QString path = dir.path() + QStringLiteral("/random.bin");
    if (!dir.isValid() || !writeRandomFile(path, size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("file: %lld MiB random in %d parts of %lld bytes; best and median of 3 runs\n",
                static_cast<long long>(mib), yencPartCount(size),
                static_cast<long long>(kYencPartSize));

    bool allOk = true;
    std::vector<double> crcPass, encodeOnly, sabyenc, sent;
    quint32 fileCrc = 0;
    qint64 expected = 0, sabyencBytes = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        const std::optional<quint32> crc = yencFileCrc(path);
        crcPass.push_back(t.nsecsElapsed() / 1e9);
        allOk = allOk && crc;
        fileCrc = crc.value_or(0);

        t.restart();
        expected = encodeAllYencParts(path, size, fileCrc);
        encodeOnly.push_back(t.nsecsElapsed() / 1e9);
        allOk = allOk && expected > 0;

        const double s = sabyencOnce(path, &sabyencBytes);
        if (s < 0) {
            std::printf("sabyenc3 did not run (/usr/bin/python3 with python3-sabyenc)\n");
            allOk = false;
        } else {
            sabyenc.push_back(s);
        }
    }
    report("yencFileCrc: the whole file's CRC32", crcPass, double(mib));
    report("yencEncodePart, every part, into a counting sink", encodeOnly, double(mib));
    if (!sabyenc.empty())
        report("sabyenc3.encode, every part, read by Python", sabyenc, double(mib));
    std::printf("encoded bytes: ours %lld (headers and trailers included), sabyenc3 %lld\n",
                static_cast<long long>(expected), static_cast<long long>(sabyencBytes));

    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        sent.push_back(sendAll(path, size, fileCrc, expected, 0, &ok));
        allOk = allOk && ok;
    }
    report("sendYencPart, every part, to a discarding peer", sent, double(mib));

    // The slow reader: resident memory sampled every 100 ms while the whole file goes out.
    std::atomic<bool> sending{true};
    std::vector<double> samples;
    std::thread sampler([&] {
        while (sending.load()) {
            samples.push_back(residentMiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    bool ok = false;
    const double slow = sendAll(path, size, fileCrc, expected, slowMib * 1024 * 1024, &ok);
    sending = false;
    sampler.join();
    allOk = allOk && ok;
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    std::printf("to a reader of %lld MiB/s: %.1f s; resident memory over %zu samples: "
                "%.1f .. %.1f MiB\n",
                static_cast<long long>(slowMib), slow, samples.size(), *lo, *hi);
    std::printf("peak resident memory: %ld KiB\n", peakRssKiB());
    reportInMemory(); // after the memory figures: its buffers are not the sender's
    return allOk ? 0 : 1;
}
