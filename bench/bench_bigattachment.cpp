// Sends a 1 GiB random file as an uuencoded attachment to a peer on 127.0.0.1 that reads slowly
// (10 MiB/s) and reports the program's peak resident memory: the sender must wait for the socket
// instead of buffering the file.
//
//   bench_bigattachment [MiB [MiB/s]]   (defaults 1024 and 10; the file lives in /tmp and is
//                                        deleted afterwards)
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/ArticleWriter.h"
#include "engine/Attachments.h"
#include "engine/NntpConversation.h"

#include "BenchSupport.h"
#include "RecordingDisplay.h"
#include "ScriptedPrompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const qint64 rateMib = argc > 2 ? QByteArray(argv[2]).toLongLong() : 10;
    QTemporaryDir dir(QStringLiteral("/tmp/rw-bench-big-XXXXXX"));
    const QString path = dir.path() + QStringLiteral("/big.bin");
    if (!dir.isValid() || !writeRandomFile(path, mib * 1024 * 1024)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    RecordingDisplay display;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    NntpConversation conv(display, prompter, pump, clock);
    DiscardingPeer peer(rateMib * 1024 * 1024);
    conv.ws().connectToHost(QHostAddress::LocalHost, peer.port());
    if (!conv.ws().waitForConnected(5000)) {
        std::fprintf(stderr, "cannot connect to the peer\n");
        return 1;
    }
    conv.s.attachments.attachmentPaths = {QString(), path};
    conv.s.attachments.attachmentCount = 1;
    conv.s.attachments.encodeAttachments = true;

    // How much the socket holds unsent, sampled while the events run.
    qint64 maxUnsent = 0;
    int samples = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        maxUnsent = qMax(maxUnsent, conv.ws().bytesToWrite());
        ++samples;
    });
    sampler.start(10);

    const long rssBefore = peakRssKiB();
    std::printf("sending %lld MiB encoded to a peer reading %lld MiB/s; peak RSS before: %ld KiB\n",
                static_cast<long long>(mib), static_cast<long long>(rateMib), rssBefore);
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    ArticleWriter out(conv);
    out.beginArticle();
    sendAttachment(conv, out, 1);
    out.flush();
    drainAndClose(conv, pump);
    peer.join();
    const double secs = t.nsecsElapsed() / 1e9;

    const long rssAfter = peakRssKiB();
    std::printf("received %lld bytes in %.1f s (%.1f MiB/s)\n",
                static_cast<long long>(peer.received()), secs, peer.received() / secs / 1048576.0);
    std::printf("largest unsent socket buffer seen: %lld KiB (%d samples)\n",
                static_cast<long long>(maxUnsent / 1024), samples);
    std::printf("peak resident memory: %ld KiB (%.1f MiB); goal < 64 MiB: %s\n", rssAfter,
                rssAfter / 1024.0, rssAfter < 64 * 1024 ? "met" : "NOT met");
    return rssAfter < 64 * 1024 ? 0 : 1;
}
