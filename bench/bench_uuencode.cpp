// Encodes a 100 MiB random file through the attachment sender (uuencodeFile, the article writer,
// a socket) into a peer on 127.0.0.1 that throws the data away, and times GNU sharutils uuencode
// on the same file in the same run, once into /dev/null and once into a socket to the same kind
// of peer. A few variants of piece size and pumping show why the sender hands the writer 1024
// lines at a time and pumps on a clock.
//
//   bench_uuencode [MiB]        (default 100; the file lives in /tmp and is deleted afterwards)
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/ArticleWriter.h"
#include "engine/Attachments.h"
#include "engine/NntpConversation.h"
#include "engine/UuEncoder.h"

#include "BenchSupport.h"
#include "RecordingDisplay.h"
#include "ScriptedPrompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

using Sender = std::function<void(NntpConversation&, ArticleWriter&, const QString&)>;

qint64 encodedSize(qint64 bytes, const QString& name)
{
    const qint64 full = bytes / 45, rest = bytes % 45;
    return 10 + name.size() + 2 + full * 63 + (rest ? 1 + 4 * ((rest + 2) / 3) + 2 : 0) + 3 + 5;
}

// One send of the file into a discarding peer; seconds until the peer has read the last byte.
double sendOnce(const QString& path, const Sender& send, qint64 expected, bool* ok)
{
    RecordingDisplay display;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    NntpConversation conv(display, prompter, pump, clock);
    DiscardingPeer peer;
    conv.ws().connectToHost(QHostAddress::LocalHost, peer.port());
    if (!conv.ws().waitForConnected(5000)) {
        *ok = false;
        return 0;
    }
    conv.s.attachments.attachmentPaths = {QString(), path};
    conv.s.attachments.attachmentCount = 1;
    conv.s.attachments.encodeAttachments = true;

    QElapsedTimer t;
    t.start();
    ArticleWriter out(conv);
    out.beginArticle();
    send(conv, out, path);
    out.flush();
    drainAndClose(conv, pump);
    peer.join();
    const double secs = t.nsecsElapsed() / 1e9;
    *ok = peer.received() == expected;
    return secs;
}

// GNU uuencode with its output thrown away: into /dev/null, or (intoSocket) into a TCP socket
// to the same kind of discarding peer, which bash opens as the program's standard output.
double gnuUuencodeOnce(const QString& path, bool intoSocket)
{
    std::optional<DiscardingPeer> peer;
    QProcess p;
    QElapsedTimer t;
    t.start();
    if (intoSocket) {
        peer.emplace();
        p.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("exec uuencode \"$1\" random.bin > /dev/tcp/127.0.0.1/%1")
                     .arg(peer->port()),
                 QStringLiteral("bench"), path});
    } else {
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("uuencode"), {path, QStringLiteral("random.bin")});
    }
    p.waitForFinished(-1);
    if (peer)
        peer->join();
    return t.nsecsElapsed() / 1e9;
}

// A sender built from uuencodeFile with a chosen piece size and pumping rule.
Sender variant(int linesPerPiece, qint64 pumpEveryMs)
{
    return [=](NntpConversation& conv, ArticleWriter& out, const QString& path) {
        const Clock& clock = conv.clock();
        qint64 last = clock.nowMs();
        uuencodeFile(
            path,
            [&](QByteArrayView lines) {
                out.write(lines);
                if (pumpEveryMs == 0 || clock.nowMs() - last >= pumpEveryMs) {
                    conv.pump().pump();
                    last = clock.nowMs();
                }
                return !conv.s.aborted && conv.isConnected();
            },
            linesPerPiece);
    };
}

} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    const qint64 bytes = mib * 1024 * 1024;
    QTemporaryDir dir(QStringLiteral("/tmp/rw-bench-uu-XXXXXX"));
    const QString path = dir.path() + QStringLiteral("/random.bin");
    if (!dir.isValid() || !writeRandomFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 expected = encodedSize(bytes, QStringLiteral("random.bin"));
    std::printf("file: %lld MiB random, encoded %lld bytes; best and median of 3 runs\n",
                static_cast<long long>(mib), static_cast<long long>(expected));

    struct Case {
        const char* name;
        Sender send;
        int runs = 3;
    };
    const Case cases[] = {
        {"program: sendAttachment (1024 lines a piece, pump every 5 ms)",
         [](NntpConversation& c, ArticleWriter& o, const QString&) { sendAttachment(c, o, 1); }},
        {"variant: 1 line a piece, pump after every line (one run: ~35 s)", variant(1, 0), 1},
        {"variant: 256 lines a piece, pump every 5 ms", variant(256, 5)},
        {"variant: 4096 lines a piece, pump every 5 ms", variant(4096, 5)},
        {"variant: 1 line a piece, pump every 5 ms", variant(1, 5)},
        {"variant: 64 lines a piece, pump after every piece", variant(64, 0)},
        {"variant: 1024 lines a piece, pump after every piece", variant(1024, 0)},
    };
    bool allOk = true;
    auto report = [&](const char* name, std::vector<double> t) {
        std::sort(t.begin(), t.end());
        std::printf("%-64s best %6.3f s  median %6.3f s  (%5.0f MiB/s of input)\n", name, t[0],
                    t[t.size() / 2], double(mib) / t[0]);
    };
    std::vector<double> encodeOnly;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        qint64 total = 0;
        uuencodeFile(path, [&](QByteArrayView lines) {
            total += lines.size();
            return true;
        });
        encodeOnly.push_back(t.nsecsElapsed() / 1e9);
        allOk = allOk && total == expected;
    }
    report("uuencodeFile alone, into a sink that only counts", encodeOnly);
    std::vector<double> gnu, gnuSocket;
    for (int i = 0; i < 3; ++i) {
        gnu.push_back(gnuUuencodeOnce(path, false));
        gnuSocket.push_back(gnuUuencodeOnce(path, true));
    }
    report("GNU uuencode FILE NAME > /dev/null", gnu);
    report("GNU uuencode FILE NAME > socket to a discarding peer", gnuSocket);
    for (const Case& c : cases) {
        std::vector<double> t;
        for (int i = 0; i < c.runs; ++i) {
            bool ok = false;
            t.push_back(sendOnce(path, c.send, expected, &ok));
            allOk = allOk && ok;
            if (!ok)
                std::printf("  %s: the peer did not receive every byte\n", c.name);
        }
        report(c.name, t);
    }
    std::printf("peak resident memory: %ld KiB\n", peakRssKiB());
    return allOk ? 0 : 1;
}
