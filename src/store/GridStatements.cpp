#include "store/GridStatements.h"

#include "common/modNP.h"
#include "store/DatabaseConnection.h"
#include "store/GroupName.h"
#include "store/GroupSql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace GroupStatements {

using namespace GroupSql;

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
