#pragma once
// One posting run as the user runs it, timed, for the posting benchmarks: doPosts in the real
// progress window on the real clock, to the groups given, each in an article of its own.
#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/PostingSettings.h"
#include "engine/ServerAddress.h"
#include "store/DatabaseConnection.h"

#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QVariant>

#include <sys/resource.h>

#include <algorithm>
#include <functional>

// The CPU time this process has used so far (user and system), in seconds.
inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The part of it spent in the program itself, not in the system.
inline double userCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6;
}

inline const QByteArray kSmallBody = "A small article for the benchmark.\r\nSecond line.\r\n";

// About 50 KiB of text lines, none beginning with a dot.
inline QByteArray largeBody()
{
    QByteArray body;
    const QByteArray line = QByteArray(76, 'x') + "\r\n";
    while (body.size() + line.size() <= 50 * 1024)
        body += line;
    return body;
}

// A server on 127.0.0.1 in the clear.
inline ServerConnection clearConnection(quint16 port)
{
    ServerConnection c;
    c.port = port;
    return c;
}

// A new database whose server 1 has these groups, all in list 1.
inline void createListDatabase(const ProgramPaths& paths, const QStringList& groups)
{
    createDatabaseFile(paths.databaseFile());
    {
        QSqlDatabase db = openConnection(paths.databaseFile(), QStringLiteral("bench"));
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
}

// The program as a benchmark runs it: its folder, whose list 1 of server 1 holds the groups
// given, the seams on the real clock, and the progress window with a stand-in wizard.
struct BenchProgram {
    explicit BenchProgram(const QStringList& groups)
    {
        createListDatabase(dir.paths(), groups);
        ws.setWizard(&wizard);
        ws.setWork(&work);
    }
    TempProgramDir dir;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    QWidget wizard;
    frmWS ws{pump};
    ServerWork work{ws, prompter, pump, clock, dir.paths()};
};

// A run to list 1 of server 1 on 127.0.0.1: one subject, this body, no delay, over this many
// connections.
inline PostingSettings benchSettings(const ServerConnection& connection, const QByteArray& body,
                                     int connections = 1)
{
    PostingSettings settings;
    settings.connections = connections;
    settings.connection = connection;
    settings.host = QStringLiteral("127.0.0.1");
    settings.email = QStringLiteral("program@example.com");
    settings.subjectList = {QStringLiteral("program")};
    settings.messageText = QString::fromLatin1(body);
    settings.serverID = 1;
    settings.listID = 1;
    settings.timeout = 30;
    return settings;
}

struct ProgramRun {
    int attempts = 0;
    int failures = 0;
    double seconds = 0;
    double cpuSeconds = 0; // CPU time over the same span as `seconds`
    int logLines = 0;      // lines in the window's log at the end
    double userCpuSeconds = 0; // the part of cpuSeconds in the program itself
};

// One posting run as the user runs it: the real progress window, shown, on the real clock.
// `adjust` may change the run's settings (attachments, for one) before it starts.
inline ProgramRun programRun(const ServerConnection& connection, const QStringList& groups,
                             const QByteArray& body,
                             const QList<QSslCertificate>& authorities = {}, int connections = 1,
                             const std::function<void(PostingSettings&)>& adjust = {})
{
    BenchProgram program(groups);
    ScriptedPrompter& prompter = program.prompter;
    QWidget& wizard = program.wizard;
    frmWS& ws = program.ws;
    ServerWork& work = program.work;
    work.conversation().addCaCertificates(authorities);
    PostingSettings settings = benchSettings(connection, body, connections);
    if (adjust)
        adjust(settings);

    // The loop's time: from the pump after the set-up of the bodies (when the window takes the
    // line "Loading Bodies..." in) to the completion message.
    QElapsedTimer timer;
    double seconds = 0;
    double cpuAtStart = 0, cpu = 0, userAtStart = 0, user = 0;
    // The watch on the log ends when the loop starts, so that its own work on every line the
    // run logs is not counted as the program's.
    QAbstractItemModel* log = ws.List1->model();
    QMetaObject::Connection watch;
    watch = QObject::connect(log, &QAbstractItemModel::rowsInserted,
                             [&](const QModelIndex&, int first, int last) {
                                 for (int row = first; row <= last; ++row)
                                     if (log->index(row, 0).data().toString()
                                         == QLatin1String("Loading Bodies...")) {
                                         timer.start();
                                         cpuAtStart = cpuSeconds();
                                         userAtStart = userCpuSeconds();
                                         QObject::disconnect(watch);
                                         return;
                                     }
                             });
    prompter.onCall = [&](const PromptCall& call) {
        if (call.text.startsWith(QLatin1String("Posting complete!"))) {
            seconds = timer.nsecsElapsed() / 1e9;
            cpu = cpuSeconds() - cpuAtStart;
            user = userCpuSeconds() - userAtStart;
        }
    };
    wizard.hide();
    work.doPosts(settings);
    const ProgramRun run{work.session().postCount, work.session().failCount, seconds, cpu,
                         ws.logLineCount(), user};
    ws.Command6->click(); // Close, as the user ends the run
    return run;
}

inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2)
                                       : QStringLiteral("?");
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
