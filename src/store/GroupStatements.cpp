#include "store/GroupStatements.h"

#include "store/DatabaseConnection.h"

#include <QSqlError>
#include <QSqlQueryModel>
#include <QVariant>

GroupAppender::GroupAppender(QSqlDatabase& db, int serverID) : insert_(db), serverID_(serverID)
{
    prepared_ = insert_.prepare(
        QStringLiteral("INSERT INTO tblMaster (Details, ServerID) VALUES (?, ?)"));
}

bool GroupAppender::append(const QString& details)
{
    if (!prepared_)
        return false;
    insert_.bindValue(0, details);
    insert_.bindValue(1, serverID_);
    return insert_.exec();
}

namespace GroupStatements {

namespace {

// Literal, case-insensitive "contains": instr() knows no wildcards, unlike LIKE.
const QString kMatchCondition = QStringLiteral("instr(lower(Details), lower(?)) > 0");

// Only the list's own entry, exactly as it reads, stands for every group; "<all>" typed by
// hand is an ordinary keyword.
bool isAllKeyword(const QString& keyword)
{
    return keyword == kAllKeyword;
}

// Sets list `slot`'s flag to `flag` in the server's groups matching `keyword`; with
// `onlyFlag` set, only in those whose flag is that value now.
bool setFlagsByKeyword(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                       const QString& flag, const QString& onlyFlag, int* changed)
{
    if (changed)
        *changed = 0;
    const QString column = slotColumn(slot, "");
    if (column.isEmpty())
        return false;
    QString sql = QStringLiteral("UPDATE tblMaster SET %1 = ? WHERE ServerID = ?").arg(column);
    if (!onlyFlag.isEmpty())
        sql += QStringLiteral(" AND %1 = ?").arg(column);
    const bool all = isAllKeyword(keyword);
    if (!all)
        sql += QStringLiteral(" AND ") + kMatchCondition;
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(flag);
    q.addBindValue(serverID);
    if (!onlyFlag.isEmpty())
        q.addBindValue(onlyFlag);
    if (!all)
        q.addBindValue(keyword);
    if (!q.exec())
        return false;
    if (changed)
        *changed = q.numRowsAffected();
    return true;
}

// Runs a statement on the server's rows; a failure is named in the engine's own words.
bool execForServer(QSqlDatabase& db, const QString& sql, int serverID, QString& error)
{
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(serverID);
    if (q.exec())
        return true;
    const QSqlError e = q.lastError();
    error = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return false;
}

} // namespace

bool keywordMatches(const QString& details, const QString& keyword)
{
    return details.contains(keyword, Qt::CaseInsensitive);
}

bool hasGroups(QSqlDatabase& db, int serverID, bool& any)
{
    any = false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM tblMaster WHERE ServerID = ? LIMIT 1"));
    q.addBindValue(serverID);
    if (!q.exec())
        return false;
    any = q.next();
    return true;
}

bool readListGroups(QSqlDatabase& db, int serverID, int slot, QStringList& details)
{
    details.clear();
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Details FROM tblMaster WHERE ServerID = ? AND %1 = 'Y' "
                             "ORDER BY ID").arg(flag));
    q.addBindValue(serverID);
    if (!q.exec())
        return false;
    while (q.next())
        details << q.value(0).toString();
    return true;
}


bool setupSelectionModel(QSqlQueryModel& model, QSqlDatabase& db, int serverID, int slot)
{
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    // The old query goes first: while any of its rows are unread, the connection keeps reading
    // the snapshot it started in and would not see what other connections committed since.
    model.clear();
    QSqlQuery q(db);
    // Text NULLs sort lowest, so descending puts "Y", then "N", then groups never flagged.
    q.prepare(QStringLiteral("SELECT %1 AS \"Selected\", Details AS \"Group Name\", ID AS \"ID\" "
                             "FROM tblMaster WHERE ServerID = ? ORDER BY %1 DESC, Details ASC")
                  .arg(flag));
    q.addBindValue(serverID);
    if (!q.exec())
        return false;
    model.setQuery(std::move(q));
    return !model.lastError().isValid();
}

bool setGroupFlag(QSqlDatabase& db, qint64 rowID, int slot, const QString& flag)
{
    const QString column = slotColumn(slot, "");
    if (column.isEmpty())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE tblMaster SET %1 = ? WHERE ID = ?").arg(column));
    q.addBindValue(flag);
    q.addBindValue(rowID);
    return q.exec() && q.numRowsAffected() == 1;
}

int findGroupRow(QSqlQueryModel& model, const QString& text, int fromRow)
{
    for (int row = qMax(0, fromRow);; ++row) {
        while (row >= model.rowCount() && model.canFetchMore())
            model.fetchMore();
        if (row >= model.rowCount())
            return -1;
        if (keywordMatches(model.data(model.index(row, kGroupNameColumn)).toString(), text))
            return row;
    }
}

bool selectByKeyword(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                     int* changed)
{
    return setFlagsByKeyword(db, serverID, slot, keyword, QStringLiteral("Y"), QString(), changed);
}

bool unselectByKeyword(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                       int* changed)
{
    return setFlagsByKeyword(db, serverID, slot, keyword, QStringLiteral("N"),
                             QStringLiteral("Y"), changed);
}

bool countSelected(QSqlDatabase& db, int serverID, int slot, int& count)
{
    count = 0;
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT count(*) FROM tblMaster WHERE ServerID = ? AND %1 = 'Y'")
                  .arg(flag));
    q.addBindValue(serverID);
    if (!q.exec() || !q.next())
        return false;
    count = q.value(0).toInt();
    return true;
}

bool clearListFlags(QSqlDatabase& db, int serverID, int slot)
{
    QString error;
    return clearListFlags(db, serverID, slot, error);
}

bool clearListFlags(QSqlDatabase& db, int serverID, int slot, QString& error)
{
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty()) {
        error = QStringLiteral("there is no list %1").arg(slot);
        return false;
    }
    const QString sql =
        QStringLiteral("UPDATE tblMaster SET %1 = 'N' WHERE ServerID = ? AND %1 = 'Y'").arg(flag);
    return execForServer(db, sql, serverID, error);
}

bool deleteServerGroups(QSqlDatabase& db, int serverID)
{
    QString error;
    return deleteServerGroups(db, serverID, error);
}

bool deleteServerGroups(QSqlDatabase& db, int serverID, QString& error)
{
    return execForServer(db, QStringLiteral("DELETE FROM tblMaster WHERE ServerID = ?"), serverID,
                         error);
}

} // namespace GroupStatements
