// Times the group import as the user runs it: with the wizard's connection to rw.mdb open, a
// download of N groups from a news server on 127.0.0.1 (the fake server of the tests) into the
// real progress window, shown, and then its import (loadlist, with its batches, progress bar,
// title and event pumps), from the title "Importing Groups into DB..." to the closing message.
// The reference, in the same run: one bulk INSERT ... SELECT of the same names into the same
// table of a fresh database. For 100,000 and 1,000,000 groups (or the counts given as
// arguments). Each size is measured in three rounds, import and bulk insert alternating, so
// that a busy machine shows in both; the figures given are each one's best round and their
// ratio, and the worst ratio of a round.
// Run by hand: QT_QPA_PLATFORM=offscreen ./bench_import [N ...]
#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "store/DatabaseConnection.h"

#include "FakeNntpServer.h"
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>

namespace {

QByteArray groupName(int i)
{
    return "alt.bench.group" + QByteArray::number(i);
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

// One INSERT ... SELECT of the names from a temporary table (filled first, not timed).
double bulkInsertSeconds(const QString& dbPath, int groups)
{
    double seconds = -1;
    {
        QSqlDatabase db = openConnection(dbPath, QStringLiteral("bulk"));
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        q.exec(QStringLiteral("CREATE TEMP TABLE names (name TEXT)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO names VALUES (?)"));
        for (int i = 0; i < groups; ++i) {
            q.bindValue(0, QString::fromLatin1(groupName(i)));
            q.exec();
        }
        db.commit();
        QElapsedTimer t;
        t.start();
        db.transaction();
        if (!q.exec(QStringLiteral("INSERT INTO tblMaster (Details, ServerID) "
                                   "SELECT name, 1 FROM temp.names")))
            std::fprintf(stderr, "bulk insert failed: %s\n", qPrintable(q.lastError().text()));
        db.commit();
        seconds = t.nsecsElapsed() / 1e9;
    }
    closeConnection(QStringLiteral("bulk"));
    return seconds;
}

struct ImportFigures {
    double seconds = -1;
    int rows = -1;
    QString message;
};

ImportFigures downloadAndImport(int groups)
{
    TempProgramDir dir;
    ImportFigures figures;
    if (!createDatabaseFile(dir.paths().databaseFile()))
        return figures;
    QByteArray reply = "215 list of newsgroups follows\r\n";
    reply.reserve(qsizetype(groups) * 48);
    for (int i = 0; i < groups; ++i)
        reply += groupName(i) + " 0000000010 0000000001 y\r\n";
    reply += ".\r\n";
    FakeNntpServer server;
    server.onCommand = [&reply](FakeNntpServer& s, const QByteArray& line) {
        if (!line.toUpper().startsWith("LIST"))
            return false;
        s.send(reply);
        return true;
    };

    // The wizard's own connection, open all the while as in the program.
    QSqlDatabase main = openConnection(dir.paths().databaseFile(), QStringLiteral("main"));
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    QWidget wizard;
    frmWS ws(pump);
    ServerWork work(ws, prompter, pump, clock, dir.paths());
    ws.setWork(&work);
    ws.setWizard(&wizard);
    ServerConnection connection;
    connection.port = server.port();
    QElapsedTimer t;
    QObject::connect(&ws, &QWidget::windowTitleChanged, &ws, [&t](const QString& title) {
        if (title == QStringLiteral("Importing Groups into DB..."))
            t.start();
    });
    bool done = false;
    prompter.onCall = [&](const PromptCall& call) {
        figures.seconds = t.isValid() ? t.nsecsElapsed() / 1e9 : -1;
        figures.message = call.text;
        done = true;
    };
    ws.show();
    work.downloadGroups(QStringLiteral("127.0.0.1"), connection, {}, {}, 1, 30);
    while (!done)
        pump.idle();
    figures.rows = countRows(dir.paths().databaseFile());
    main = QSqlDatabase();
    closeConnection(QStringLiteral("main"));
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << atoi(argv[i]);
    if (counts.isEmpty())
        counts = {100000, 1000000};

    constexpr int kRounds = 3;
    for (int groups : counts) {
        std::printf("%d groups\n", groups);
        double bestImport = 1e9;
        double bestBulk = 1e9;
        double worstRatio = 0;
        for (int round = 1; round <= kRounds; ++round) {
            const ImportFigures import = downloadAndImport(groups);
            TempProgramDir bulkDir;
            createDatabaseFile(bulkDir.paths().databaseFile());
            const double bulk = bulkInsertSeconds(bulkDir.paths().databaseFile(), groups);
            const int bulkRows = countRows(bulkDir.paths().databaseFile());
            std::printf("  round %d: import %.3f s (%d rows, \"%s\"), bulk %.3f s (%d rows), "
                        "ratio %.2f\n",
                        round, import.seconds, import.rows, qPrintable(import.message), bulk,
                        bulkRows, import.seconds / bulk);
            bestImport = qMin(bestImport, import.seconds);
            bestBulk = qMin(bestBulk, bulk);
            worstRatio = qMax(worstRatio, import.seconds / bulk);
        }
        std::printf("  best import (loadlist, frmWS):  %.3f s\n", bestImport);
        std::printf("  best bulk INSERT ... SELECT:    %.3f s\n", bestBulk);
        std::printf("  ratio of the best rounds:       %.2f   (worst round %.2f)\n",
                    bestImport / bestBulk, worstRatio);
    }
    return 0;
}
