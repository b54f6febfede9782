#include "store/DatabaseUpgrade.h"

#include "store/GroupName.h"

#include <QList>
#include <QStringList>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>

namespace {

// Runs `sql`; on failure notes the engine's words in `error`.
bool run(QSqlDatabase& db, const QString& sql, QString& error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    error = q.lastError().text();
    return false;
}

// The earlier import stored each name decoded as Latin-1, so a name's characters are the
// server's bytes; a name holding a character beyond Latin-1 did not come from it and stays.
bool restoreServerBytes(QSqlDatabase& db, QString& error)
{
    QList<std::pair<qint64, QString>> rows;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Only text that is not plain ASCII (more bytes than characters) can differ.
        const QString sql = QStringLiteral(
            "SELECT ID, Details FROM tblMaster WHERE typeof(Details) = 'text' "
            "AND length(Details) <> length(CAST(Details AS BLOB))");
        if (!q.exec(sql)) {
            error = q.lastError().text();
            return false;
        }
        while (q.next())
            rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    }
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE tblMaster SET Details = ? WHERE ID = ?"));
    for (const auto& [id, text] : rows) {
        const bool latin1 =
            std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xff; });
        if (!latin1)
            continue;
        const QByteArray bytes = text.toLatin1();
        update.bindValue(0, isUtf8GroupName(bytes) ? QVariant(QString::fromUtf8(bytes))
                                                   : QVariant(bytes));
        update.bindValue(1, id);
        if (!update.exec()) {
            error = update.lastError().text();
            return false;
        }
    }
    return true;
}

// How the key on (ServerID, Details) compares names: exactly (layout 1 on), without regard to
// case (the first layout, whose names were read as Latin-1), or not at all (no key).
enum class NameKey { Exact, CaseFolding, Missing };

NameKey nameKeyOf(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("PRAGMA index_xinfo(ixMasterServerDetails)")))
        while (q.next())
            if (q.value(5).toInt() == 1 && q.value(2).toString().compare(
                                               QStringLiteral("Details"), Qt::CaseInsensitive)
                                               == 0)
                return q.value(4).toString().compare(QStringLiteral("BINARY"),
                                                     Qt::CaseInsensitive)
                               == 0
                           ? NameKey::Exact
                           : NameKey::CaseFolding;
    return NameKey::Missing;
}

bool lacksExactNames(QSqlDatabase& db)
{
    return nameKeyOf(db) != NameKey::Exact;
}

// Layout 1. The old key goes first: while names are restored one by one, two of them may
// briefly be equal (alt.café as the server's UTF-8, and as a Latin-1 name read wrongly). Only
// a case-folding key shows names read as Latin-1; without any key the names are left alone.
bool upgradeToExactNames(QSqlDatabase& db, QString& error)
{
    const bool latin1Names = nameKeyOf(db) == NameKey::CaseFolding;
    return run(db, QStringLiteral("DROP INDEX IF EXISTS ixMasterServerDetails"), error)
           && (!latin1Names || restoreServerBytes(db, error))
           && run(db,
                  QStringLiteral("CREATE UNIQUE INDEX ixMasterServerDetails ON tblMaster "
                                 "(ServerID, Details COLLATE BINARY)"),
                  error);
}

// The columns of layout 2 and how each is added to a file that lacks it. The servers that are
// there were reached on port 119 in the clear.
struct AddedColumn {
    const char* name;
    const char* definition;
};
constexpr AddedColumn kServerConnectionColumns[] = {
    {"Port", "INTEGER NOT NULL DEFAULT 119"},
    {"Security", "TEXT NOT NULL DEFAULT 'None' COLLATE NOCASE"},
    {"TrustedCertificate", "TEXT"},
};

// The column names of `table`, one of the program's own tables.
QStringList columnsOf(QSqlDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        while (q.next())
            names << q.value(1).toString();
    return names;
}

bool hasIndex(QSqlDatabase& db, const QString& name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

// Whether tblServers lacks one of `columns`.
bool lacksServerColumns(QSqlDatabase& db, std::span<const AddedColumn> columns)
{
    const QStringList names = columnsOf(db, QStringLiteral("tblServers"));
    return !std::all_of(columns.begin(), columns.end(), [&](const AddedColumn& c) {
        return names.contains(QLatin1String(c.name), Qt::CaseInsensitive);
    });
}

// Adds whichever of `columns` tblServers lacks.
bool addServerColumns(QSqlDatabase& db, std::span<const AddedColumn> columns, QString& error)
{
    const QStringList names = columnsOf(db, QStringLiteral("tblServers"));
    for (const AddedColumn& column : columns)
        if (!names.contains(QLatin1String(column.name), Qt::CaseInsensitive)
            && !run(db,
                    QStringLiteral("ALTER TABLE tblServers ADD COLUMN %1 %2")
                        .arg(QLatin1String(column.name), QLatin1String(column.definition)),
                    error))
            return false;
    return true;
}

bool lacksServerConnections(QSqlDatabase& db)
{
    return lacksServerColumns(db, kServerConnectionColumns);
}

// Layout 2: adds whichever of the columns the file lacks.
bool upgradeToServerConnections(QSqlDatabase& db, QString& error)
{
    return addServerColumns(db, kServerConnectionColumns, error);
}

// Layout 3: a NameKey for every name that is not its own folded form, and the key that orders
// the grid by it. Only what the file lacks is added.
bool lacksFoldedNames(QSqlDatabase& db)
{
    return !columnsOf(db, QStringLiteral("tblMaster")).contains(QStringLiteral("NameKey"),
                                                                Qt::CaseInsensitive)
           || !hasIndex(db, QStringLiteral("ixMasterServerNameKey"));
}

bool upgradeToFoldedNames(QSqlDatabase& db, QString& error)
{
    const bool hasColumn = columnsOf(db, QStringLiteral("tblMaster"))
                               .contains(QStringLiteral("NameKey"), Qt::CaseInsensitive);
    return (hasColumn
            || run(db, QStringLiteral("ALTER TABLE tblMaster ADD COLUMN NameKey TEXT"), error))
           && run(db, QStringLiteral("UPDATE tblMaster SET NameKey = rw_name_key(Details) "
                                     "WHERE rw_name_key(Details) IS NOT NULL"),
                  error)
           && run(db,
                  QStringLiteral("CREATE INDEX IF NOT EXISTS ixMasterServerNameKey ON tblMaster "
                                 "(ServerID, coalesce(NameKey, Details) COLLATE BINARY, "
                                 "Details COLLATE BINARY)"),
                  error);
}

// Layout 4: each server's number of connections; the servers that are there keep the one
// connection they were reached over.
constexpr AddedColumn kConnectionCountColumns[] = {
    {"Connections", "INTEGER NOT NULL DEFAULT 1"},
};

bool lacksConnectionCount(QSqlDatabase& db)
{
    return lacksServerColumns(db, kConnectionCountColumns);
}

bool upgradeToConnectionCount(QSqlDatabase& db, QString& error)
{
    return addServerColumns(db, kConnectionCountColumns, error);
}

// Each step brings a file that lacks what its layout added up to that layout. A file is judged
// by what it holds, not by its number alone: a file labelled wrongly still gets what it lacks,
// and never a step again that it has had.
struct UpgradeStep {
    int layout;
    bool (*lacking)(QSqlDatabase&);
    bool (*apply)(QSqlDatabase&, QString&);
};
constexpr UpgradeStep kSteps[] = {
    {1, lacksExactNames, upgradeToExactNames},
    {2, lacksServerConnections, upgradeToServerConnections},
    {3, lacksFoldedNames, upgradeToFoldedNames},
    {4, lacksConnectionCount, upgradeToConnectionCount},
};
static_assert(std::size(kSteps) == kLayoutVersion, "one upgrade step a layout number");

// The steps the file lacks, in order.
QList<const UpgradeStep*> lackingSteps(QSqlDatabase& db)
{
    QList<const UpgradeStep*> steps;
    for (const UpgradeStep& step : kSteps)
        if (step.lacking(db))
            steps << &step;
    return steps;
}

bool applySteps(QSqlDatabase& db, const QList<const UpgradeStep*>& steps, QString& error)
{
    for (const UpgradeStep* step : steps)
        if (!step->apply(db, error))
            return false;
    return true;
}

} // namespace

int layoutVersion(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool upgradeDatabase(QSqlDatabase& db, QString* error)
{
    QString why;
    const int version = layoutVersion(db);
    const QList<const UpgradeStep*> steps = lackingSteps(db);
    if (version < 0) {
        why = QStringLiteral("the layout number cannot be read");
    } else if (!steps.isEmpty() || version < kLayoutVersion) {
        if (!db.transaction()) {
            why = db.lastError().text();
        } else if (applySteps(db, steps, why)
                   && run(db,
                          QStringLiteral("PRAGMA user_version = %1")
                              .arg(std::max(version, kLayoutVersion)),
                          why)
                   && !db.commit()) {
            why = db.lastError().text();
        }
        if (!why.isEmpty())
            db.rollback();
    }
    if (error)
        *error = why;
    return why.isEmpty();
}
