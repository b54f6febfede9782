// Posting over several connections. Over a distant server's round trip (a relay on 127.0.0.1
// holds back each direction by 15 ms in front of a private INN), in one run: the raw client of
// the benchmarks over 1 connection and over 8, and doPosts in the real progress window over 1
// and over 8. Then on loopback (no relay): doPosts over 8 connections against the raw client
// over 8, speed and CPU per article (getrusage over each run). The goals are printed beside the
// figures.
//
// Run by hand as root (INN runs as user news):
//   QT_QPA_PLATFORM=offscreen build/bench/bench_connections [articles] [loopback articles] [rounds]
#include "common/EventPump.h"

#include "InnServer.h"
#include "NntpRelay.h"
#include "PostingBench.h"
#include "RawPoster.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {
constexpr std::chrono::milliseconds kDelay(15); // each way

QStringList benchGroups(const char* prefix, int n)
{
    QStringList groups;
    for (int i = 1; i <= n; ++i)
        groups << QStringLiteral("rw.bench.%1%2").arg(QLatin1String(prefix)).arg(i);
    return groups;
}

// The round trip over the relay, measured with the raw client: one MODE READER exchange.
double roundTripMs(quint16 port)
{
    const int fd = rawConnect(port);
    if (fd < 0)
        return -1;
    std::string buffer, line;
    QElapsedTimer timer;
    timer.start();
    rawSendAll(fd, "MODE READER\r\n");
    rawReadLine(fd, buffer, line);
    const double ms = timer.nsecsElapsed() / 1e6;
    rawQuit(fd);
    return ms;
}

struct Figures {
    int stored = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    double rate() const { return stored / seconds; }
    double cpuPerArticleUs() const { return 1e6 * cpuSeconds / stored; }
};

Figures raw(quint16 port, const QStringList& groups, int connections)
{
    Figures f;
    const double cpu0 = cpuSeconds();
    f.stored = rawPoster(port, groups, kSmallBody, f.seconds, connections);
    f.cpuSeconds = cpuSeconds() - cpu0;
    return f;
}

Figures program(quint16 port, const QStringList& groups, int connections)
{
    const ProgramRun run = programRun(clearConnection(port), groups, kSmallBody, {}, connections);
    return {run.attempts - run.failures, run.seconds, run.cpuSeconds};
}

// Over the relay: raw 1, raw 8, doPosts 1, doPosts 8 (on a relay of its own, which counts the
// connections it used at once); returns doPosts 8 / doPosts 1.
double overTheRelay(const NntpRelay& relay, quint16 innPort, int round, const QStringList& raw1,
                    const QStringList& raw8, const QStringList& program1,
                    const QStringList& program8)
{
    const Figures r1 = raw(relay.port(), raw1, 1), r8 = raw(relay.port(), raw8, 8);
    const Figures p1 = program(relay.port(), program1, 1);
    NntpRelay own(innPort, kDelay);
    const Figures p8 = program(own.port(), program8, 8);
    std::printf("relay round %d: raw 1 connection %d in %.3f s = %.1f/s; raw 8 %d in %.3f s = "
                "%.1f/s (%.2fx raw 1); doPosts 1 connection %d in %.3f s = %.1f/s (%.3f of raw "
                "1); doPosts 8 (%d at most at once) %d in %.3f s = %.1f/s (%.3f of raw 8) -> "
                "doPosts 8 / doPosts 1 = %.2fx (goal >= 7x)\n",
                round, r1.stored, r1.seconds, r1.rate(), r8.stored, r8.seconds, r8.rate(),
                r8.rate() / r1.rate(), p1.stored, p1.seconds, p1.rate(), p1.rate() / r1.rate(),
                own.mostOpen(), p8.stored, p8.seconds, p8.rate(), p8.rate() / r8.rate(),
                p8.rate() / p1.rate());
    return p8.rate() / p1.rate();
}

// On loopback: raw 8 and doPosts 8, in alternating order; adds to the totals.
void onLoopback(quint16 port, int round, const QStringList& rawGroups,
                const QStringList& programGroups, Figures& rawTotal, Figures& programTotal,
                QList<double>& speedRatios, QList<double>& cpuRatios)
{
    Figures r, p;
    if (round % 2) {
        r = raw(port, rawGroups, 8);
        p = program(port, programGroups, 8);
    } else {
        p = program(port, programGroups, 8);
        r = raw(port, rawGroups, 8);
    }
    speedRatios << p.rate() / r.rate();
    cpuRatios << p.cpuPerArticleUs() / r.cpuPerArticleUs();
    std::printf("loopback round %d (%s first), 8 connections: raw %d in %.3f s = %.0f/s; doPosts "
                "%d in %.3f s = %.0f/s -> %.3f of raw (goal >= 0.9); CPU per article: raw %.1f "
                "us, doPosts %.1f us -> %.2fx (goal <= 1.5x)\n",
                round, round % 2 ? "raw" : "doPosts", r.stored, r.seconds, r.rate(), p.stored,
                p.seconds, p.rate(), p.rate() / r.rate(), r.cpuPerArticleUs(),
                p.cpuPerArticleUs(), p.cpuPerArticleUs() / r.cpuPerArticleUs());
    const auto add = [](Figures& total, const Figures& one) {
        total.stored += one.stored;
        total.seconds += one.seconds;
        total.cpuSeconds += one.cpuSeconds;
    };
    add(rawTotal, r);
    add(programTotal, p);
}
} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 150;
    const int loopbackN = argc > 2 ? QByteArray(argv[2]).toInt() : 2000;
    const int rounds = argc > 3 ? QByteArray(argv[3]).toInt() : 2;

    const QStringList raw1 = benchGroups("a", n), raw8 = benchGroups("b", n),
                      program1 = benchGroups("p", n), program8 = benchGroups("q", n),
                      loopbackRaw = benchGroups("c", loopbackN),
                      loopbackProgram = benchGroups("r", loopbackN);
    InnServer inn;
    if (!inn.start(InnServer::Mode::Open,
                   raw1 + raw8 + program1 + program8 + loopbackRaw + loopbackProgram)) {
        std::fprintf(stderr, "INN did not start: %s\n", qPrintable(inn.error()));
        return 1;
    }
    NntpRelay relay(inn.port(), kDelay);
    if (relay.port() == 0) {
        std::fprintf(stderr, "the relay did not start\n");
        return 1;
    }
    std::printf("== %d small articles a client, %d rounds, over a relay of %lld ms each way "
                "(round trip %.2f ms); load average %s\n",
                n, rounds, static_cast<long long>(kDelay.count()), roundTripMs(relay.port()),
                qPrintable(loadAverage()));
    QList<double> eightToOne;
    for (int round = 1; round <= rounds; ++round)
        eightToOne << overTheRelay(relay, inn.port(), round, raw1, raw8, program1, program8);
    std::printf("relay, median of the rounds: doPosts 8 connections / doPosts 1 = %.2fx (goal >= "
                "7x); load average %s\n",
                median(eightToOne), qPrintable(loadAverage()));

    std::printf("== %d small articles a client on loopback (no relay), %d rounds\n", loopbackN,
                rounds);
    Figures rawTotal, programTotal;
    QList<double> speedRatios, cpuRatios;
    for (int round = 1; round <= rounds; ++round)
        onLoopback(inn.port(), round, loopbackRaw, loopbackProgram, rawTotal, programTotal,
                   speedRatios, cpuRatios);
    std::printf("loopback, all rounds, 8 connections: raw %.0f articles/s, doPosts %.0f/s -> %.3f "
                "of raw (median of the rounds %.3f; goal >= 0.9); CPU per article: raw %.1f us, "
                "doPosts %.1f us -> %.2fx (median %.2fx; goal <= 1.5x); load average %s\n",
                rawTotal.rate(), programTotal.rate(), programTotal.rate() / rawTotal.rate(),
                median(speedRatios), rawTotal.cpuPerArticleUs(), programTotal.cpuPerArticleUs(),
                programTotal.cpuPerArticleUs() / rawTotal.cpuPerArticleUs(), median(cpuRatios),
                qPrintable(loadAverage()));
    inn.stop();
    return 0;
}


