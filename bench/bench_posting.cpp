// Posting speed against a private INN on 127.0.0.1: the program's doPosts (ServerWork) shown in
// the real progress window (frmWS) with no delay, against a minimal lock-step client on a plain
// socket (POST, 340, article, 240) in the same run, for small articles and for 50 KiB articles;
// then the CPU time the program uses during a 10-second delayPost in the shown window.
//
// Run by hand as root (INN runs as user news):
//   QT_QPA_PLATFORM=offscreen build/bench/bench_posting [small articles] [large articles] [rounds]
#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/NntpConversation.h"
#include "engine/PostingRun.h"
#include "engine/PostingSettings.h"
#include "store/DatabaseConnection.h"

#include "InnServer.h"
#include "PostingBench.h"
#include "RawPoster.h"
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>

#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>


#include <algorithm>
#include <cstdio>

namespace {
void compare(InnServer& inn, const char* label, int n, const QByteArray& body, int rounds)
{
    QStringList programGroups, rawGroups;
    for (int i = 1; i <= n; ++i) {
        programGroups << QStringLiteral("rw.bench.p%1").arg(i);
        rawGroups << QStringLiteral("rw.bench.r%1").arg(i);
    }
    std::printf("== %s articles (%lld bytes of body), %d a round, %d rounds; load average %s\n",
                label, qint64(body.size()), n, rounds, qPrintable(loadAverage()));
    // Both clients in every round, in turn and in alternating order, so that neither gets a
    // quieter machine or a fresher server alone; the same groups are posted to in every round.
    double rawTotal = 0, progTotal = 0, rawCpuTotal = 0, progCpuTotal = 0;
    double rawUserTotal = 0, progUserTotal = 0;
    int rawArticles = 0, progArticles = 0;
    QList<double> ratios;
    for (int round = 1; round <= rounds; ++round) {
        double rawSeconds = 0;
        int rawStored = 0;
        double rawCpu = 0, rawUser = 0;
        auto runRaw = [&] {
            const double cpu0 = cpuSeconds();
            const double user0 = userCpuSeconds();
            rawStored = rawPoster(inn.port(), rawGroups, body, rawSeconds);
            rawCpu = cpuSeconds() - cpu0;
            rawUser = userCpuSeconds() - user0;
        };
        ProgramRun prog;
        auto runProgram = [&] {
            prog = programRun(clearConnection(inn.port()), programGroups, body);
        };
        if (round % 2) {
            runRaw();
            runProgram();
        } else {
            runProgram();
            runRaw();
        }
        const int progStored = prog.attempts - prog.failures;
        const double rawRate = rawStored / rawSeconds;
        const double progRate = progStored / prog.seconds;
        ratios << progRate / rawRate;
        std::printf("round %d (%s first): raw %d in %.3f s = %.0f/s; doPosts %d in %.3f s = %.0f/s "
                    "(%d failures, %d log lines at the end) -> %.3f; client CPU per article: raw "
                    "%.1f us, doPosts %.1f us (the loop) -> %.2fx; of it in user space: raw %.1f us, "
                    "doPosts %.1f us\n",
                    round, round % 2 ? "raw" : "doPosts", rawStored, rawSeconds, rawRate,
                    progStored, prog.seconds, progRate, prog.failures, prog.logLines,
                    progRate / rawRate, 1e6 * rawCpu / n, 1e6 * prog.cpuSeconds / n,
                    prog.cpuSeconds / rawCpu, 1e6 * rawUser / n, 1e6 * prog.userCpuSeconds / n);
        rawTotal += rawSeconds;
        rawArticles += rawStored;
        progTotal += prog.seconds;
        progArticles += progStored;
        rawCpuTotal += rawCpu;
        progCpuTotal += prog.cpuSeconds;
        rawUserTotal += rawUser;
        progUserTotal += prog.userCpuSeconds;
    }
    std::printf("%s, all rounds: raw client %.0f articles/s, doPosts %.0f articles/s -> %.3f "
                "(median of the rounds %.3f); load average %s\n",
                label, rawArticles / rawTotal, progArticles / progTotal,
                (progArticles / progTotal) / (rawArticles / rawTotal), median(ratios),
                qPrintable(loadAverage()));
    std::printf("%s, all rounds: CPU per article: raw client %.1f us, doPosts %.1f us -> %.2fx "
                "(in user space: raw %.1f us, doPosts %.1f us)\n",
                label, 1e6 * rawCpuTotal / (rounds * n), 1e6 * progCpuTotal / (rounds * n),
                progCpuTotal / rawCpuTotal, 1e6 * rawUserTotal / (rounds * n),
                1e6 * progUserTotal / (rounds * n));
}

// CPU time during a 10-second pause between posts, the window shown and counting down.
void delayCpu()
{
    TempProgramDir dir;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    frmWS ws(pump);
    ServerWork work(ws, prompter, pump, clock, dir.paths());
    ws.setWork(&work);
    ws.show();
    if (!QTest::qWaitForWindowExposed(&ws))
        std::printf("(the window was not exposed)\n");
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    delayPost(work.conversation(), 10);
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    std::printf("delayPost(10) in the shown window: wall %.3f s, CPU %.4f s = %.3f%% of wall "
                "time; last caption \"%s\"\n",
                wallSeconds, cpu, 100.0 * cpu / wallSeconds, qPrintable(ws.Label1->text()));
    ws.close();
}
} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QApplication app(argc, argv);
    const int small = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    const int large = argc > 2 ? QByteArray(argv[2]).toInt() : 400;
    const int rounds = argc > 3 ? QByteArray(argv[3]).toInt() : 6;

    QStringList groups;
    for (int i = 1; i <= std::max(small, large); ++i)
        groups << QStringLiteral("rw.bench.p%1").arg(i) << QStringLiteral("rw.bench.r%1").arg(i);
    InnServer inn;
    if (!inn.start(InnServer::Mode::Open, groups)) {
        std::fprintf(stderr, "INN did not start: %s\n", qPrintable(inn.error()));
        return 1;
    }
    compare(inn, "small", small, kSmallBody, rounds);
    compare(inn, "50 KiB", large, largeBody(), rounds);
    inn.stop();

    delayCpu();
    return 0;
}
