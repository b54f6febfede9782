#include "store/GroupStatements.h"

#include "store/DatabaseConnection.h"
#include "store/GroupName.h"
#include "store/SqliteFunctions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QVariant>

#include <sqlite3.h>

// The import appends up to millions of rows: straight through SQLite, which also tells a
// duplicate name from every other refusal by its code.
GroupAppender::GroupAppender(QSqlDatabase& db, int serverID)
    : handle_(sqliteHandle(db)), serverID_(serverID)
{
    if (handle_
        && sqlite3_prepare_v2(handle_, "INSERT INTO tblMaster (Details, ServerID) VALUES (?, ?)",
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

// The most rows one statement appends: an import's batch (a commit every 101 lines).
constexpr int kMostRowsPerStatement = 101;

} // namespace

GroupAppender::Outcome GroupAppender::append(QByteArrayView details)
{
    if (!insert_)
        return Outcome::Refused;
    bindName(insert_, 1, details);
    sqlite3_bind_int(insert_, 2, serverID_);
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
    // ?1 is the server; the names follow. OR IGNORE drops a known name and nothing else: every
    // other refusal still fails the statement.
    QByteArray sql = "INSERT OR IGNORE INTO tblMaster (Details, ServerID) VALUES (?2, ?1)";
    for (int i = 1; i < rows; ++i)
        sql += ", (?" + QByteArray::number(i + 2) + ", ?1)";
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
        for (int i = 0; i < rows; ++i)
            bindName(statement, i + 2, names[from + i]);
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

namespace GroupStatements {

namespace {

// Literal "contains" without regard to case, by the find's own routine (store/SqliteFunctions.h):
// SQLite's lower() would fold ASCII letters only, and LIKE would treat "_" and "%" as wildcards.
const QString kMatchCondition = QStringLiteral("rw_keyword_match(Details, ?)");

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

bool execForServer(QSqlDatabase& db, const QString& sql, int serverID)
{
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(serverID);
    return q.exec();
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

bool readListGroups(QSqlDatabase& db, int serverID, int slot, QList<QByteArray>& details)
{
    details.clear();
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // As a blob, a text name comes back as its own bytes too.
    q.prepare(QStringLiteral("SELECT CAST(Details AS BLOB) FROM tblMaster WHERE ServerID = ? "
                             "AND %1 = 'Y' ORDER BY ID").arg(flag));
    q.addBindValue(serverID);
    if (!q.exec())
        return false;
    while (q.next())
        details << groupNameBytes(q.value(0));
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
    // Text NULLs sort lowest, so descending puts "Y", then "N", then groups never flagged. Names
    // are shown and ordered as text, whether they are stored as text or as bytes (only those
    // need decoding).
    const QString shown = QStringLiteral(
        "(CASE WHEN typeof(Details) = 'blob' THEN rw_group_text(Details) ELSE Details END)");
    q.prepare(QStringLiteral("SELECT %1 AS \"Selected\", %2 AS \"Group Name\", ID AS \"ID\" "
                             "FROM tblMaster WHERE ServerID = ? "
                             "ORDER BY %1 DESC, %2 COLLATE NOCASE ASC")
                  .arg(flag, shown));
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
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    const QString sql =
        QStringLiteral("UPDATE tblMaster SET %1 = 'N' WHERE ServerID = ? AND %1 = 'Y'").arg(flag);
    return execForServer(db, sql, serverID);
}

bool deleteServerGroups(QSqlDatabase& db, int serverID)
{
    return execForServer(db, QStringLiteral("DELETE FROM tblMaster WHERE ServerID = ?"), serverID);
}

} // namespace GroupStatements
