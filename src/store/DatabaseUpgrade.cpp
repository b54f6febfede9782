#include "store/DatabaseUpgrade.h"

#include "store/GroupName.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <iterator>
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

// Layout 1. The old key goes first: while names are restored one by one, two of them may
// briefly be equal (alt.café as the server's UTF-8, and as a Latin-1 name read wrongly).
bool upgradeToExactNames(QSqlDatabase& db, QString& error)
{
    return run(db, QStringLiteral("DROP INDEX IF EXISTS ixMasterServerDetails"), error)
           && restoreServerBytes(db, error)
           && run(db,
                  QStringLiteral("CREATE UNIQUE INDEX ixMasterServerDetails ON tblMaster "
                                 "(ServerID, Details COLLATE BINARY)"),
                  error);
}

// Layout 2. The servers that are there were reached on port 119 in the clear.
bool upgradeToServerConnections(QSqlDatabase& db, QString& error)
{
    return run(db, QStringLiteral("ALTER TABLE tblServers ADD COLUMN Port INTEGER NOT NULL "
                                  "DEFAULT 119"),
               error)
           && run(db, QStringLiteral("ALTER TABLE tblServers ADD COLUMN Security TEXT NOT NULL "
                                     "DEFAULT 'None' COLLATE NOCASE"),
                  error)
           && run(db, QStringLiteral("ALTER TABLE tblServers ADD COLUMN TrustedCertificate TEXT"),
                  error);
}

// Layout 3. Only names that are not their own folded form get a NameKey.
bool upgradeToFoldedNames(QSqlDatabase& db, QString& error)
{
    return run(db, QStringLiteral("ALTER TABLE tblMaster ADD COLUMN NameKey TEXT"), error)
           && run(db, QStringLiteral("UPDATE tblMaster SET NameKey = rw_name_key(Details) "
                                     "WHERE rw_name_key(Details) IS NOT NULL"),
                  error)
           && run(db,
                  QStringLiteral("CREATE INDEX ixMasterServerNameKey ON tblMaster (ServerID, "
                                 "coalesce(NameKey, Details) COLLATE BINARY, "
                                 "Details COLLATE BINARY)"),
                  error);
}

// Each step brings a file of the layout before it up to its own number.
struct UpgradeStep {
    int layout;
    bool (*apply)(QSqlDatabase&, QString&);
};
constexpr UpgradeStep kSteps[] = {
    {1, upgradeToExactNames},
    {2, upgradeToServerConnections},
    {3, upgradeToFoldedNames},
};
static_assert(std::size(kSteps) == kLayoutVersion, "one upgrade step a layout number");

// The steps a file of layout `version` needs, in order.
bool applySteps(QSqlDatabase& db, int version, QString& error)
{
    for (const UpgradeStep& step : kSteps)
        if (step.layout > version && !step.apply(db, error))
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
    if (version < 0) {
        why = QStringLiteral("the layout number cannot be read");
    } else if (version < kLayoutVersion) {
        if (!db.transaction()) {
            why = db.lastError().text();
        } else if (applySteps(db, version, why)
                   && run(db, QStringLiteral("PRAGMA user_version = %1").arg(kLayoutVersion), why)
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
