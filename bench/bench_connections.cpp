// Posting over a distant server's round trip: a relay on 127.0.0.1 holds back each direction by
// 15 ms in front of a private INN. Over it, in one run: the raw client of the benchmarks over 1
// connection and over 8, and doPosts in the real progress window (1 connection) against the raw
// client over 1.
//
// Run by hand as root (INN runs as user news):
//   QT_QPA_PLATFORM=offscreen build/bench/bench_connections [articles] [rounds]
#include "common/EventPump.h"

#include "DelayRelay.h"
#include "InnServer.h"
#include "PostingBench.h"
#include "RawPoster.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {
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
} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 150;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 2;

    const QStringList raw1 = benchGroups("a", n), raw8 = benchGroups("b", n),
                      program = benchGroups("p", n);
    InnServer inn;
    if (!inn.start(InnServer::Mode::Open, raw1 + raw8 + program)) {
        std::fprintf(stderr, "INN did not start: %s\n", qPrintable(inn.error()));
        return 1;
    }
    DelayRelay relay(inn.port(), std::chrono::milliseconds(15));
    if (relay.port() == 0) {
        std::fprintf(stderr, "the relay did not start\n");
        return 1;
    }
    std::printf("== %d small articles a client, %d rounds, over a relay of 15 ms each way (round "
                "trip %.2f ms); load average %s\n",
                n, rounds, roundTripMs(relay.port()), qPrintable(loadAverage()));
    QList<double> eightToOne, programToOne;
    for (int round = 1; round <= rounds; ++round) {
        double s1 = 0, s8 = 0;
        const int stored1 = rawPoster(relay.port(), raw1, kSmallBody, s1, 1);
        const int stored8 = rawPoster(relay.port(), raw8, kSmallBody, s8, 8);
        const ProgramRun prog = programRun(clearConnection(relay.port()), program, kSmallBody);
        const int progStored = prog.attempts - prog.failures;
        const double rate1 = stored1 / s1, rate8 = stored8 / s8, progRate = progStored / prog.seconds;
        eightToOne << rate8 / rate1;
        programToOne << progRate / rate1;
        std::printf("round %d: raw 1 connection %d in %.3f s = %.1f/s; raw 8 connections %d in "
                    "%.3f s = %.1f/s -> %.2fx; doPosts (1 connection) %d in %.3f s = %.1f/s "
                    "(%d failures) -> %.3f of raw 1\n",
                    round, stored1, s1, rate1, stored8, s8, rate8, rate8 / rate1, progStored,
                    prog.seconds, progRate, prog.failures, progRate / rate1);
    }
    std::printf("median of the rounds: raw 8 connections / raw 1 = %.2fx; doPosts / raw 1 = %.3f; "
                "load average %s\n",
                median(eightToOne), median(programToOne), qPrintable(loadAverage()));
    inn.stop();
    return 0;
}
