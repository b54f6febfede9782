// Posting speed against a private INN on 127.0.0.1: doPosts with no delay against a minimal
// lock-step client on a plain socket (POST, 340, article, 240), 2,000 articles each, in the same
// run; then the CPU time the program uses during a 10-second delayPost.
//
// Run by hand as root (INN runs as user news): build-<name>/bench/bench_posting [articles]
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/NntpConversation.h"
#include "engine/PostingRun.h"
#include "engine/PostingSettings.h"
#include "store/DatabaseConnection.h"

#include "InnServer.h"
#include "RecordingDisplay.h"
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QVariant>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {
const QByteArray kBody = "A small article for the benchmark.\r\nSecond line.\r\n";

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
int rawClient(quint16 port, const QStringList& groups, double& seconds)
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
                        + "\r\nSubject: raw client\r\n\r\n" + kBody + "\r\n.\r\n");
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

struct ProgramRun {
    int attempts = 0;
    int failures = 0;
    double seconds = 0;
};

ProgramRun programRun(quint16 port, const QStringList& groups)
{
    TempProgramDir dir;
    createDatabaseFile(dir.paths().databaseFile());
    {
        QSqlDatabase db = openConnection(dir.paths().databaseFile(), QStringLiteral("bench"));
        db.transaction();
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("INSERT INTO tblMaster (Details, ServerID, List1) VALUES (?, 1, 'Y')"));
        for (const QString& g : groups) {
            q.addBindValue(g);
            q.exec();
        }
        db.commit();
    }
    closeConnection(QStringLiteral("bench"));

    RecordingDisplay display;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    NntpConversation conv(display, prompter, pump, clock);
    conv.remotePort = port;
    PostingSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.email = QStringLiteral("program@example.com");
    settings.subjectList = {QStringLiteral("program")};
    settings.messageText = QString::fromLatin1(kBody);
    settings.serverID = 1;
    settings.listID = 1;

    // The loop's time: from the set-up of the bodies to the summary.
    QElapsedTimer timer;
    double seconds = 0;
    display.onLogLine = [&](const QString& line) {
        if (line == QLatin1String("Loading Bodies..."))
            timer.start();
        else if (line == QLatin1String("POSTING COMPLETE"))
            seconds = timer.nsecsElapsed() / 1e9;
    };
    doPosts(conv, settings, dir.paths());
    closeConnection(conv.s.postDB);
    return {conv.s.postCount, conv.s.failCount, seconds};
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;

    QStringList programGroups, rawGroups;
    for (int i = 1; i <= n; ++i) {
        programGroups << QStringLiteral("rw.bench.p%1").arg(i);
        rawGroups << QStringLiteral("rw.bench.r%1").arg(i);
    }
    InnServer inn;
    if (!inn.start(InnServer::Mode::Open, programGroups + rawGroups)) {
        std::fprintf(stderr, "INN did not start: %s\n", qPrintable(inn.error()));
        return 1;
    }

    // Both clients in turn, three rounds of `n` articles each, so that neither gets a quieter
    // machine alone; the same groups are posted to again in every round.
    double rawTotal = 0, progTotal = 0;
    int rawArticles = 0, progArticles = 0;
    for (int round = 1; round <= 3; ++round) {
        double rawSeconds = 0;
        const double cpu0 = cpuSeconds();
        const int rawStored = rawClient(inn.port(), rawGroups, rawSeconds);
        const double cpu1 = cpuSeconds();
        const ProgramRun prog = programRun(inn.port(), programGroups);
        const double cpu2 = cpuSeconds();
        std::printf("round %d: client CPU per article: raw %.1f us, doPosts %.1f us (with set-up)\n",
                    round, 1e6 * (cpu1 - cpu0) / n, 1e6 * (cpu2 - cpu1) / n);
        const int progStored = prog.attempts - prog.failures;
        const double rawRate = rawStored / rawSeconds;
        const double progRate = progStored / prog.seconds;
        std::printf("round %d: raw client %d articles in %.3f s = %.0f articles/s\n", round,
                    rawStored, rawSeconds, rawRate);
        std::printf("round %d: doPosts    %d articles in %.3f s = %.0f articles/s (%d failures)"
                    "  -> %.1f%% of the raw client\n",
                    round, progStored, prog.seconds, progRate, prog.failures,
                    100.0 * progRate / rawRate);
        rawTotal += rawSeconds;
        rawArticles += rawStored;
        progTotal += prog.seconds;
        progArticles += progStored;
    }
    std::printf("all rounds: raw client %.0f articles/s, doPosts %.0f articles/s -> %.1f%%\n",
                rawArticles / rawTotal, progArticles / progTotal,
                100.0 * (progArticles / progTotal) / (rawArticles / rawTotal));
    inn.stop();

    // CPU time during a 10-second pause between posts.
    {
        RecordingDisplay display;
        ScriptedPrompter prompter;
        EventPump pump;
        SteadyClock clock;
        NntpConversation conv(display, prompter, pump, clock);
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        delayPost(conv, 10);
        const double wallSeconds = wall.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        std::printf(
            "delayPost(10): wall %.3f s, CPU %.4f s = %.3f%% of wall time (%lld captions)\n",
            wallSeconds, cpu, 100.0 * cpu / wallSeconds, qint64(display.statuses.size()));
    }
    return 0;
}
