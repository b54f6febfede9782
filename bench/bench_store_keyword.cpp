// Times the selection statements over one server of 100,000 groups: select and unselect by
// keyword, the count, opening the selection grid's model, a find to the last row, and a
// compaction of the file.
#include "common/EventPump.h"
#include "store/DatabaseConnection.h"
#include "store/DatabaseOpening.h"
#include "store/GroupStatements.h"
#include "StoreShortcuts.h"

#include "ScriptedPrompter.h"
#include "TempProgramDir.h"
#include "TimedStep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQueryModel>

#include <cstdio>
#include <functional>

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QCoreApplication app(argc, argv);
    const int groups = argc > 1 ? atoi(argv[1]) : 100000;
    TempProgramDir dir;
    const ProgramPaths& paths = dir.paths();
    createDatabaseFile(paths.databaseFile());
    ScriptedPrompter prompter;
    if (!openDatabaseAtStartup(paths, prompter, QStringLiteral("db")))
        return 1;
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("db"));

    timed("append groups (one transaction)", [&] {
        db.transaction();
        GroupAppender appender(db, 1);
        for (int i = 0; i < groups; ++i)
            appender.append(QByteArray(i % 7 == 0 ? "alt.binaries" : "comp.misc")
                            + ".group.number" + QByteArray::number(i));
        GroupAppender(db, 2).append("alt.binaries.other");
        db.commit();
        return QStringLiteral("%1 rows").arg(groups);
    });
    int changed = 0;
    timed("select by keyword \"BIN\"", [&] {
        GroupStatements::selectByKeyword(db, 1, 3, QStringLiteral("BIN"), &changed);
        return QStringLiteral("%1 rows").arg(changed);
    });
    timed("select by keyword \"<All>\"", [&] {
        GroupStatements::selectByKeyword(db, 1, 4, QStringLiteral("<All>"), &changed);
        return QStringLiteral("%1 rows").arg(changed);
    });
    timed("unselect by keyword \"number9\"", [&] {
        GroupStatements::unselectByKeyword(db, 1, 3, QStringLiteral("number9"), &changed);
        return QStringLiteral("%1 rows").arg(changed);
    });
    int count = 0;
    timed("count selected", [&] {
        GroupStatements::countSelected(db, 1, 3, count);
        return QStringLiteral("%1").arg(count);
    });
    QSqlQueryModel model;
    timed("selection grid model, first rows", [&] {
        GroupStatements::setupSelectionModel(model, db, 1, 3);
        return QStringLiteral("%1 rows fetched").arg(model.rowCount());
    });
    timed("find the last row of the grid", [&] {
        const QString last = QStringLiteral("comp.misc.group.number%1").arg(groups - 2);
        const int row = GroupStatements::findGroupRow(model, last, 0);
        return QStringLiteral("row %1").arg(row);
    });
    model.clear();
    GroupStatements::deleteServerGroups(db, 1);
    EventPump pump;
    timed("ShrinkDB after deleting the groups", [&] {
        ShrinkDB(paths, prompter, QStringLiteral("db"), pump);
        return prompter.calls.isEmpty() ? QStringLiteral("ok") : prompter.calls.last().text;
    });
    return 0;
}
