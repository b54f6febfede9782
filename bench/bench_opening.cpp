// Times the opening of rw.mdb at start-up, its quick check included, over a file of 1,000,000
// groups (or the number given), against a reference in the same run: one full scan of the
// groups (count(*)), the least any check of every row costs. Last, the one opening of a file
// that still holds a clear password, which seals it and rebuilds the file.
#include "common/EventPump.h"
#include "store/DatabaseConnection.h"
#include "store/DatabaseOpening.h"
#include "store/GroupStatements.h"

#include "ScriptedPrompter.h"
#include "TempProgramDir.h"
#include "TimedStep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>
#include <functional>

namespace {

QString firstValue(const QString& connection, const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("(failed)");
}

} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QCoreApplication app(argc, argv);
    const int groups = argc > 1 ? atoi(argv[1]) : 1000000;
    TempProgramDir dir;
    const ProgramPaths& paths = dir.paths();
    const QString path = paths.databaseFile();
    const QString main = QStringLiteral("db");
    createDatabaseFile(path);
    {
        QSqlDatabase db = openConnection(path, QStringLiteral("fill"));
        timed("append groups (one transaction)", [&] {
            db.transaction();
            GroupAppender appender(db, 1);
            for (int i = 0; i < groups; ++i)
                appender.append(QByteArray(i % 7 == 0 ? "alt.binaries" : "comp.misc")
                                + ".group.number" + QByteArray::number(i));
            db.commit();
            QSqlQuery(db).exec(QStringLiteral("UPDATE tblMaster SET List1 = 'Y' WHERE ID % 3 = 0"));
            return QStringLiteral("%1 rows").arg(groups);
        });
        db = QSqlDatabase();
        closeConnection(QStringLiteral("fill"));
    }
    std::printf("file size %.1f MiB\n", QFileInfo(path).size() / 1048576.0);
    ScriptedPrompter prompter;
    for (int round = 1; round <= 3; ++round) {
        std::printf("round %d\n", round);
        timed("  opening at start-up (with its quick check)", [&] {
            return openDatabaseAtStartup(paths, prompter, main) ? QStringLiteral("opened")
                                                                : QStringLiteral("refused");
        });
        timed("  PRAGMA quick_check alone", [&] {
            return firstValue(main, QStringLiteral("PRAGMA quick_check"));
        });
        timed("  reference: SELECT count(*) FROM tblMaster", [&] {
            return firstValue(main, QStringLiteral("SELECT count(*) FROM tblMaster"));
        });
        closeConnection(main);
    }
    // Once per file: an older file's clear password is sealed and the file rebuilt.
    {
        QSqlDatabase db = openConnection(path, QStringLiteral("fill"));
        QSqlQuery(db).exec(QStringLiteral("INSERT INTO tblServers (Description, Password) "
                                          "VALUES ('Old', 'clear-password')"));
        db = QSqlDatabase();
        closeConnection(QStringLiteral("fill"));
    }
    timed("opening that seals a clear password", [&] {
        return openDatabaseAtStartup(paths, prompter, main) ? QStringLiteral("opened")
                                                            : QStringLiteral("refused");
    });
    closeConnection(main);
    return prompter.calls.isEmpty() ? 0 : 1;
}
