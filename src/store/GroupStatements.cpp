#include "store/GroupStatements.h"

#include "common/modNP.h"
#include "store/DatabaseConnection.h"
#include "store/GroupName.h"
#include "store/ServerStatements.h"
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

namespace GroupStatements {

namespace {

// Literal "contains" without regard to case, by the find's own routine (store/SqliteFunctions.h):
// SQLite's lower() would fold ASCII letters only, and LIKE would treat "_" and "%" as wildcards.
const QString kMatchCondition = QStringLiteral("rw_keyword_match(Details, ?)");

// The grid's name order: the folded name (NameKey, or the name itself when it is its own folded
// form), the exact bytes breaking ties. The (ServerID, folded name, Details) key holds it, so
// ordering by it reads the key instead of sorting every group.
const QString kFoldedName = QStringLiteral("coalesce(NameKey, Details) COLLATE BINARY");
const QString kNameOrder = kFoldedName + QStringLiteral(", Details COLLATE BINARY");

// Only the list's own entry, exactly as it reads, stands for every group; "<all>" typed by
// hand is an ordinary keyword.
bool isAllKeyword(const QString& keyword)
{
    return keyword == kAllKeyword;
}

// What a statement that tests the flags of one server's groups reads them from. The flags are
// in the table alone, and the rows of a large catalogue lie in the file in the server's order,
// not in the key's: reached through the key, every row is a jump elsewhere in the file. For a
// server holding more than a sliver of the table one straight pass over the table is many
// times faster (a million groups: a tenth of a second against seconds).
QString groupsOfServer(QSqlDatabase& db, int serverID)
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
    // are shown as text, whether they are stored as text or as bytes (only those need decoding).
    const QString shown = QStringLiteral(
        "(CASE WHEN typeof(Details) = 'blob' THEN rw_group_text(Details) ELSE Details END)");
    q.prepare(QStringLiteral("SELECT %1 AS \"Selected\", %2 AS \"Group Name\", ID AS \"ID\" "
                             "FROM tblMaster WHERE ServerID = ? ORDER BY %1 DESC, %3")
                  .arg(flag, shown, kNameOrder));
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

// ---- The selection grid ----

namespace {

// The condition "after the group whose key is the bound value" in name order (a server's
// names differ, so no two of its groups tie). The first comparison lets the key start at the
// bound; its three placeholders all take the bound key.
QString afterGroup()
{
    return QStringLiteral("%1 >= (SELECT %1 FROM tblMaster WHERE ID = ?) "
                          "AND (%1 > (SELECT %1 FROM tblMaster WHERE ID = ?) "
                          "OR Details COLLATE BINARY > "
                          "(SELECT Details FROM tblMaster WHERE ID = ?))")
        .arg(kFoldedName);
}

void bindAfter(QSqlQuery& q, qint64 afterID)
{
    for (int i = 0; i < 3; ++i)
        q.addBindValue(afterID);
}

// A stored name as the program shows it, whatever type the column gives.
QString nameText(const QVariant& details)
{
    if (details.typeId() == QMetaType::QByteArray)
        return textFromFileBytes(details.toByteArray());
    return textFromFileBytes(details.toString().toUtf8());
}

// Runs a prepared statement; on failure tells the engine's words in `error`, when given one.
bool run(QSqlQuery& q, QString* error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

GridGroup gridGroup(const QSqlQuery& q)
{
    return {q.value(0).toLongLong(), nameText(q.value(1)), q.value(2).toString()};
}

// Statements that name rows by key take them in runs of this many bound values.
constexpr qsizetype kKeysPerStatement = 500;

QString placeholders(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(',');
}

} // namespace

bool countFlags(QSqlDatabase& db, int serverID, int slot, FlagCounts& counts, QString* error)
{
    counts = {};
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT count(*), total(%1 = 'Y'), total(%1 = 'N'), count(%1) "
                             "FROM %2 WHERE ServerID = ?")
                  .arg(flag, groupsOfServer(db, serverID)));
    q.addBindValue(serverID);
    if (!run(q, error) || !q.next())
        return false;
    counts.groups = q.value(0).toInt();
    counts.selected = q.value(1).toInt();
    counts.unselected = q.value(2).toInt();
    counts.flagged = q.value(3).toInt();
    return true;
}

bool countGroups(QSqlDatabase& db, int serverID, int& count, QString* error)
{
    count = 0;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT count(*) FROM tblMaster WHERE ServerID = ?"));
    q.addBindValue(serverID);
    if (!run(q, error) || !q.next())
        return false;
    count = q.value(0).toInt();
    return true;
}

bool readUncommonGroups(QSqlDatabase& db, int serverID, int slot, const QVariant& common,
                        QList<qint64>& ids, QStringList& flags, QString* error)
{
    ids.clear();
    flags.clear();
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // IS NOT: a null `common` asks for every value, and a null flag differs from any value.
    q.prepare(QStringLiteral("SELECT ID, %1 FROM %2 WHERE ServerID = ? AND %1 IS NOT ? "
                             "ORDER BY %1 DESC, %3")
                  .arg(flag, groupsOfServer(db, serverID), kNameOrder));
    q.addBindValue(serverID);
    q.addBindValue(common.isNull() ? QVariant() : QVariant(common.toString()));
    if (!run(q, error))
        return false;
    while (q.next()) {
        ids << q.value(0).toLongLong();
        flags << q.value(1).toString();
    }
    return true;
}

bool readFlaggedKeys(QSqlDatabase& db, int serverID, int slot, int limit, QList<qint64>& ids,
                     QString* error)
{
    ids.clear();
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // No order asked: the rows stream out as the pass finds them, and the LIMIT ends it.
    q.prepare(QStringLiteral("SELECT ID FROM %2 WHERE ServerID = ? AND %1 IS NOT NULL LIMIT ?")
                  .arg(flag, groupsOfServer(db, serverID)));
    q.addBindValue(serverID);
    q.addBindValue(limit);
    if (!run(q, error))
        return false;
    while (q.next())
        ids << q.value(0).toLongLong();
    return true;
}

bool readInGridOrder(QSqlDatabase& db, int slot, const QList<qint64>& ids,
                     QList<qint64>& ordered, QStringList& flags, QString* error)
{
    ordered.clear();
    flags.clear();
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    if (ids.isEmpty())
        return true;
    // The keys go in as one JSON array: one bound value, however many keys.
    QStringList keys;
    keys.reserve(ids.size());
    for (qint64 id : ids)
        keys << QString::number(id);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID, %1 FROM tblMaster WHERE ID IN "
                             "(SELECT value FROM json_each(?)) ORDER BY %1 DESC, %2")
                  .arg(flag, kNameOrder));
    q.addBindValue(QStringLiteral("[") + keys.join(',') + QStringLiteral("]"));
    if (!run(q, error))
        return false;
    while (q.next()) {
        ordered << q.value(0).toLongLong();
        flags << q.value(1).toString();
    }
    return true;
}

bool readGroupsByKey(QSqlDatabase& db, int slot, const QList<qint64>& ids,
                     QHash<qint64, GridGroup>& groups, QString* error)
{
    groups.clear();
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    for (qsizetype from = 0; from < ids.size(); from += kKeysPerStatement) {
        const QList<qint64> keys = ids.mid(from, kKeysPerStatement);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT ID, Details, %1 FROM tblMaster WHERE ID IN (%2)")
                      .arg(flag, placeholders(keys.size())));
        for (qint64 id : keys)
            q.addBindValue(id);
        if (!run(q, error))
            return false;
        while (q.next()) {
            const GridGroup group = gridGroup(q);
            groups.insert(group.id, group);
        }
    }
    return true;
}

bool readGroupsInNameOrder(QSqlDatabase& db, int serverID, int slot, qint64 afterID, int limit,
                           QList<GridGroup>& groups, QString* error)
{
    groups.clear();
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    QString sql = QStringLiteral("SELECT ID, Details, %1 FROM tblMaster WHERE ServerID = ?")
                      .arg(flag);
    if (afterID != 0)
        sql += QStringLiteral(" AND ") + afterGroup();
    sql += QStringLiteral(" ORDER BY %1 LIMIT ?").arg(kNameOrder);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(serverID);
    if (afterID != 0)
        bindAfter(q, afterID);
    q.addBindValue(limit);
    if (!run(q, error))
        return false;
    while (q.next())
        groups << gridGroup(q);
    return true;
}

bool matchingKeys(QSqlDatabase& db, const QList<qint64>& ids, const QString& keyword,
                  QSet<qint64>& matching, QString* error)
{
    matching.clear();
    for (qsizetype from = 0; from < ids.size(); from += kKeysPerStatement) {
        const QList<qint64> keys = ids.mid(from, kKeysPerStatement);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT ID FROM tblMaster WHERE ID IN (%1) AND %2")
                      .arg(placeholders(keys.size()), kMatchCondition));
        for (qint64 id : keys)
            q.addBindValue(id);
        q.addBindValue(keyword);
        if (!run(q, error))
            return false;
        while (q.next())
            matching.insert(q.value(0).toLongLong());
    }
    return true;
}

GroupNameWalk::GroupNameWalk(QSqlDatabase& db, int serverID, qint64 afterID,
                             const QString& keyword)
    : query_(db)
{
    QString sql = QStringLiteral("SELECT ID, %1 FROM tblMaster WHERE ServerID = ?")
                      .arg(keyword.isEmpty() ? QStringLiteral("0") : kMatchCondition);
    if (afterID != 0)
        sql += QStringLiteral(" AND ") + afterGroup();
    sql += QStringLiteral(" ORDER BY %1").arg(kNameOrder);
    query_.setForwardOnly(true);
    query_.prepare(sql);
    // Placeholders in the order they stand: the keyword's in the result columns comes first.
    if (!keyword.isEmpty())
        query_.addBindValue(keyword);
    query_.addBindValue(serverID);
    if (afterID != 0)
        bindAfter(query_, afterID);
    run(query_, &error_);
}

bool GroupNameWalk::next()
{
    if (failed())
        return false;
    if (query_.next())
        return true;
    if (query_.lastError().isValid())
        error_ = query_.lastError().text();
    return false;
}

qint64 GroupNameWalk::id() const
{
    return query_.value(0).toLongLong();
}

bool GroupNameWalk::matches() const
{
    return query_.value(1).toInt() != 0;
}

} // namespace GroupStatements
