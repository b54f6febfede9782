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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Reads one reply line; false when the connection ended.
bool readLine(int fd, std::string& buffer, std::string& line)
{
    for (;;) {
        const auto end = buffer.find("\r\n");
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            return true;
        }
        char chunk[4096];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, size_t(n));
    }
}

bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.constData() + done, size_t(bytes.size() - done), 0);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The lock-step client: returns the number of 240 replies and the seconds taken.
int rawClient(quint16 port, const QStringList& groups, const QByteArray& body, double& seconds)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return -1;
    std::string buffer, line;
    readLine(fd, buffer, line); // greeting
    sendAll(fd, "MODE READER\r\n");
    readLine(fd, buffer, line);
    int stored = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& g : groups) {
        sendAll(fd, "POST\r\n");
        if (!readLine(fd, buffer, line) || line.rfind("340", 0) != 0)
            break;
        sendAll(fd, "From: raw@example.com\r\nNewsgroups: " + g.toUtf8()
                        + "\r\nSubject: raw client\r\n\r\n" + body + "\r\n.\r\n");
        if (!readLine(fd, buffer, line))
            break;
        if (line.rfind("240", 0) == 0)
            ++stored;
    }
    seconds = timer.nsecsElapsed() / 1e9;
    sendAll(fd, "QUIT\r\n");
    close(fd);
    return stored;
}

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
    double rawTotal = 0, progTotal = 0;
    int rawArticles = 0, progArticles = 0;
    QList<double> ratios;
    for (int round = 1; round <= rounds; ++round) {
        double rawSeconds = 0;
        int rawStored = 0;
        double rawCpu = 0;
        auto runRaw = [&] {
            const double cpu0 = cpuSeconds();
            rawStored = rawClient(inn.port(), rawGroups, body, rawSeconds);
            rawCpu = cpuSeconds() - cpu0;
        };
        ProgramRun prog;
        double progCpu = 0;
        auto runProgram = [&] {
            const double cpu0 = cpuSeconds();
            prog = programRun(clearConnection(inn.port()), programGroups, body);
            progCpu = cpuSeconds() - cpu0;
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
                    "%.1f us, doPosts %.1f us (with set-up)\n",
                    round, round % 2 ? "raw" : "doPosts", rawStored, rawSeconds, rawRate,
                    progStored, prog.seconds, progRate, prog.failures, prog.logLines,
                    progRate / rawRate, 1e6 * rawCpu / n, 1e6 * progCpu / n);
        rawTotal += rawSeconds;
        rawArticles += rawStored;
        progTotal += prog.seconds;
        progArticles += progStored;
    }
    std::printf("%s, all rounds: raw client %.0f articles/s, doPosts %.0f articles/s -> %.3f "
                "(median of the rounds %.3f); load average %s\n",
                label, rawArticles / rawTotal, progArticles / progTotal,
                (progArticles / progTotal) / (rawArticles / rawTotal), median(ratios),
                qPrintable(loadAverage()));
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
