#include "store/GroupStatements.h"

#include "common/modNP.h"
#include "store/DatabaseConnection.h"
#include "store/GridStatements.h"
#include "store/GroupName.h"
#include "store/GroupSql.h"
#include "store/ServerStatements.h"
#include "store/SqliteFunctions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

// The import appends up to millions of rows: straight through SQLite, which also tells a
// duplicate name from every other refusal by its code.
GroupAppender::GroupAppender(QSqlDatabase& db, int serverID)
    : handle_(sqliteHandle(db)), serverID_(serverID)
{
    if (handle_
        && sqlite3_prepare_v2(handle_,
                              "INSERT INTO tblMaster (Details, ServerID, NameKey) VALUES (?, ?, ?)",
                              -1, &insert_, nullptr)
               != SQLITE_OK) {
        error_ = QString::fromUtf8(sqlite3_errmsg(handle_));
        sqlite3_finalize(insert_);
        insert_ = nullptr;
    } else if (!handle_) {
        error_ = QStringLiteral("the database is not open");
    }
}

GroupAppender::~GroupAppender()
{
    sqlite3_finalize(insert_);
    for (sqlite3_stmt* statement : multiRow_)
        sqlite3_finalize(statement);
}

namespace {

// Binds a name as exactly its bytes: text when it is valid UTF-8, else a blob.
void bindName(sqlite3_stmt* statement, int index, QByteArrayView name)
{
    // A null pointer would bind NULL rather than an empty name.
    const char* bytes = name.data() ? name.data() : "";
    const int size = int(name.size());
    if (isUtf8GroupName(name))
        sqlite3_bind_text(statement, index, bytes, size, SQLITE_STATIC);
    else
        sqlite3_bind_blob(statement, index, bytes, size, SQLITE_STATIC);
}

// Binds the name's folded form (groupNameKey): no value when the name is its own.
void bindNameKey(sqlite3_stmt* statement, int index, QByteArrayView name)
{
    const QByteArray key = groupNameKey(name);
    if (key.isNull())
        sqlite3_bind_null(statement, index);
    else
        sqlite3_bind_text(statement, index, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// The most rows one statement appends: an import's batch (a commit every 101 lines).
constexpr int kMostRowsPerStatement = 101;

} // namespace

GroupAppender::Outcome GroupAppender::append(QByteArrayView details)
{
    if (!insert_)
        return Outcome::Refused;
    bindName(insert_, 1, details);
    sqlite3_bind_int(insert_, 2, serverID_);
    bindNameKey(insert_, 3, details);
    const int result = sqlite3_step(insert_);
    Outcome outcome = Outcome::Stored;
    if (result != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(handle_);
        outcome = code == SQLITE_CONSTRAINT_UNIQUE ? Outcome::Known : Outcome::Refused;
        error_ = QString::fromUtf8(sqlite3_errmsg(handle_));
    }
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    return outcome;
}

sqlite3_stmt* GroupAppender::multiRowInsert(int rows)
{
    if (multiRow_.size() <= rows)
        multiRow_.resize(rows + 1, nullptr);
    if (multiRow_[rows])
        return multiRow_[rows];
    // ?1 is the server; each name and its folded form follow. OR IGNORE drops a known name and
    // nothing else: every other refusal still fails the statement.
    QByteArray sql = "INSERT OR IGNORE INTO tblMaster (Details, ServerID, NameKey) VALUES ";
    for (int i = 0; i < rows; ++i)
        sql += (i ? ", (?" : "(?") + QByteArray::number(2 * i + 2) + ", ?1, ?"
               + QByteArray::number(2 * i + 3) + ")";
    if (sqlite3_prepare_v2(handle_, sql.constData(), int(sql.size()), &multiRow_[rows], nullptr)
        != SQLITE_OK) {
        error_ = QString::fromUtf8(sqlite3_errmsg(handle_));
        sqlite3_finalize(multiRow_[rows]);
        multiRow_[rows] = nullptr;
    }
    return multiRow_[rows];
}

bool GroupAppender::appendAll(const QList<QByteArray>& names, qint32& stored)
{
    stored = 0;
    if (!handle_)
        return false;
    for (qsizetype from = 0; from < names.size(); from += kMostRowsPerStatement) {
        const int rows = int(qMin<qsizetype>(kMostRowsPerStatement, names.size() - from));
        sqlite3_stmt* statement = multiRowInsert(rows);
        if (!statement)
            return false;
        sqlite3_bind_int(statement, 1, serverID_);
        for (int i = 0; i < rows; ++i) {
            bindName(statement, 2 * i + 2, names[from + i]);
            bindNameKey(statement, 2 * i + 3, names[from + i]);
        }
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        if (done)
            stored += sqlite3_changes(handle_);
        else
            error_ = QString::fromUtf8(sqlite3_errmsg(handle_));
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (!done)
            return false;
    }
    return true;
}

QString GroupSql::groupsOfServer(QSqlDatabase& db, int serverID)
{
    const QString throughKey = QStringLiteral("tblMaster");
    QSqlQuery size(db);
    size.setForwardOnly(true);
    if (!size.exec(QStringLiteral("SELECT ifnull(max(ID), 0) FROM tblMaster")) || !size.next())
        return throughKey;
    const qint64 sliver = qMax<qint64>(4096, size.value(0).toLongLong() / 16);
    size.finish();
    // Counting the server's keys up to the sliver reads the key alone.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT count(*) FROM (SELECT 1 FROM tblMaster WHERE ServerID = ? LIMIT ?)"));
    q.addBindValue(serverID);
    q.addBindValue(sliver);
    if (!q.exec() || !q.next())
        return throughKey;
    return q.value(0).toLongLong() < sliver ? throughKey : QStringLiteral("tblMaster NOT INDEXED");
}

namespace GroupStatements {

using namespace GroupSql;

namespace {

// Only the list's own entry, exactly as it reads, stands for every group; "<all>" typed by
// hand is an ordinary keyword.
bool isAllKeyword(const QString& keyword)
{
    return keyword == kAllKeyword;
}

// Sets list `slot`'s flag to `flag` in the server's groups matching `keyword`; with
// `onlyFlag` set, only in those whose flag is that value now, else in those whose flag is not
// `flag` already.
bool setFlagsByKeyword(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                       const QString& flag, const QString& onlyFlag, int* changed)
{
    if (changed)
        *changed = 0;
    const QString column = slotColumn(slot, "");
    if (column.isEmpty())
        return false;
    QString sql = QStringLiteral("UPDATE %2 SET %1 = ? WHERE ServerID = ?")
                      .arg(column, groupsOfServer(db, serverID));
    if (!onlyFlag.isEmpty())
        sql += QStringLiteral(" AND %1 = ?").arg(column);
    else
        sql += QStringLiteral(" AND %1 IS NOT ?").arg(column);
    const bool all = isAllKeyword(keyword);
    if (!all)
        sql += QStringLiteral(" AND ") + kMatchCondition;
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(flag);
    q.addBindValue(serverID);
    q.addBindValue(onlyFlag.isEmpty() ? flag : onlyFlag);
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

bool readListGroups(QSqlDatabase& db, int serverID, int slot, QList<QByteArray>& details,
                    QString* error)
{
    details.clear();
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty()) {
        if (error)
            *error = QStringLiteral("there is no list %1").arg(slot);
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // As a blob, a text name comes back as its own bytes too.
    bool ok = q.prepare(QStringLiteral("SELECT CAST(Details AS BLOB) FROM tblMaster WHERE "
                                       "ServerID = ? AND %1 = 'Y' ORDER BY ID")
                            .arg(flag));
    q.addBindValue(serverID);
    ok = ok && q.exec();
    while (ok && q.next())
        details << groupNameBytes(q.value(0));
    // A damaged page ends the rows early with an error, not with their end.
    ok = ok && !q.lastError().isValid();
    if (!ok) {
        details.clear();
        if (error)
            *error = q.lastError().text();
    }
    return ok;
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

bool selectByKeyword(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                     int* changed)
{
    // Groups flagged "Y" already are left as they are: rewriting them would cost as much as
    // flagging them.
    return setFlagsByKeyword(db, serverID, slot, keyword, QStringLiteral("Y"), QString(), changed);
}

bool unselectByKeyword(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                       int* changed)
{
    return setFlagsByKeyword(db, serverID, slot, keyword, QStringLiteral("N"),
                             QStringLiteral("Y"), changed);
}

bool flagByKeywordAndStoreCount(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                                bool select, FlagCounts& counts, QString& error)
{
    counts = {};
    if (!db.transaction()) {
        error = db.lastError().text();
        return false;
    }
    const bool flagged = select ? selectByKeyword(db, serverID, slot, keyword)
                                : unselectByKeyword(db, serverID, slot, keyword);
    if (!flagged)
        error = QStringLiteral("the flags of list %1 were not set").arg(slot);
    else if (!countFlags(db, serverID, slot, counts, &error))
        error = QStringLiteral("the groups of list %1 were not counted: %2").arg(slot).arg(error);
    else if (!ServerStatements::setListCount(db, serverID, slot, counts.selected))
        error = QStringLiteral("the count of list %1 was not stored").arg(slot);
    else if (!db.commit())
        error = db.lastError().text();
    else
        return true;
    db.rollback();
    return false;
}

bool countSelected(QSqlDatabase& db, int serverID, int slot, int& count)
{
    count = 0;
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT count(*) FROM %2 WHERE ServerID = ? AND %1 = 'Y'")
                  .arg(flag, groupsOfServer(db, serverID)));
    q.addBindValue(serverID);
    if (!q.exec() || !q.next())
        return false;
    count = q.value(0).toInt();
    return true;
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

bool deleteServerGroups(QSqlDatabase& db, int serverID, QString& error)
{
    return execForServer(db, QStringLiteral("DELETE FROM tblMaster WHERE ServerID = ?"), serverID,
                         error);
}

bool deleteServerGroups(QSqlDatabase& db, int serverID, QString& error,
                        const std::function<void()>& meanwhile)
{
    sqlite3* handle = meanwhile ? sqliteHandle(db) : nullptr;
    if (handle)
        sqlite3_progress_handler(
            handle, kEngineStepsBetweenCalls,
            [](void* call) {
                (*static_cast<const std::function<void()>*>(call))();
                return 0; // go on
            },
            const_cast<std::function<void()>*>(&meanwhile));
    const bool ok = deleteServerGroups(db, serverID, error);
    if (handle)
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    return ok;
}

} // namespace GroupStatements
