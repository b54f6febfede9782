// Times the group import of 100,000 groups (loadlist, with its batches, progress bar and event
// pumps, in the real progress window) against a bare SQLite insert of the same names in one
// transaction, in the same run. Run by hand: QT_QPA_PLATFORM=offscreen ./bench_import
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "store/DatabaseConnection.h"

#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>

namespace {
constexpr int kGroups = 100000;

QByteArray groupName(int i)
{
    return "alt.bench.group" + QByteArray::number(i);
}

// rw.txt as a download writes it: the LIST reply in arrivals of random size (up to 64 KiB).
bool writeListFile(const QString& path)
{
    QByteArray reply = "215 list of newsgroups follows\r\n";
    for (int i = 0; i < kGroups; ++i)
        reply += groupName(i) + " 0000000010 0000000001 y\r\n";
    reply += ".\r\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator rng(7);
    for (qsizetype i = 0; i < reply.size();) {
        const int size = 1 + rng.bounded(64 * 1024);
        f.write('"' + reply.mid(i, size) + "\"\r\n");
        i += size;
    }
    return true;
}

int countRows(const QString& dbPath)
{
    int n = -1;
    {
        QSqlDatabase db = openConnection(dbPath, QStringLiteral("count"));
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT count(*) FROM tblMaster")) && q.next())
            n = q.value(0).toInt();
    }
    closeConnection(QStringLiteral("count"));
    return n;
}

double bareInsertSeconds(const QString& dbPath)
{
    QElapsedTimer t;
    {
        QSqlDatabase db = openConnection(dbPath, QStringLiteral("bare"));
        t.start();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO tblMaster (Details, ServerID) VALUES (?, ?)"));
        for (int i = 0; i < kGroups; ++i) {
            q.bindValue(0, QString::fromLatin1(groupName(i)));
            q.bindValue(1, 1);
            q.exec();
        }
        db.commit();
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    closeConnection(QStringLiteral("bare"));
    return seconds;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TempProgramDir importDir;
    TempProgramDir bareDir;
    const ProgramPaths& paths = importDir.paths();
    if (!createDatabaseFile(paths.databaseFile()) || !writeListFile(paths.listFile())
        || !createDatabaseFile(bareDir.paths().databaseFile())) {
        std::fprintf(stderr, "cannot prepare the files\n");
        return 1;
    }

    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    frmWS ws(prompter, pump, clock, paths);
    ws.show();
    ws.session().serverID = 1;
    pump.pump();

    QElapsedTimer t;
    t.start();
    ws.loadlist();
    const double importSeconds = t.nsecsElapsed() / 1e9;
    const double bareSeconds = bareInsertSeconds(bareDir.paths().databaseFile());

    const QString message = prompter.calls.isEmpty() ? QString() : prompter.calls.last().text;
    std::printf("groups in rw.txt:            %d\n", kGroups);
    std::printf("rows after the import:       %d\n", countRows(paths.databaseFile()));
    std::printf("rows after the bare insert:  %d\n", countRows(bareDir.paths().databaseFile()));
    std::printf("closing message:             %s\n", qPrintable(message));
    std::printf("import (loadlist):           %.3f s\n", importSeconds);
    std::printf("bare insert, one transaction: %.3f s\n", bareSeconds);
    std::printf("ratio:                       %.2f\n", importSeconds / bareSeconds);
    return 0;
}
