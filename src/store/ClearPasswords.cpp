#include "store/ClearPasswords.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <utility>

namespace {

// The servers whose stored password is neither sealed nor "no password".
bool readClearPasswords(QSqlDatabase& db, QList<std::pair<int, QString>>& rows, QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ServerID, Password FROM tblServers"))) {
        error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        const QString stored = q.value(1).toString();
        if (!PasswordVault::isProtected(stored) && !PasswordVault::isNoPassword(stored))
            rows.append({q.value(0).toInt(), stored});
    }
    return true;
}

bool writeSealed(QSqlDatabase& db, PasswordVault& vault,
                 const QList<std::pair<int, QString>>& rows, QString& error)
{
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE tblServers SET Password = ? WHERE ServerID = ?"));
    for (const auto& [id, clear] : rows) {
        QString sealed;
        if (!vault.protect(clear, sealed)) {
            error = vault.problem();
            return false;
        }
        update.bindValue(0, sealed);
        update.bindValue(1, id);
        if (!update.exec()) {
            error = update.lastError().text();
            return false;
        }
    }
    return true;
}

// The old values may linger in free space that the older program left unzeroed: VACUUM writes
// the file anew, and the checkpoint moves the log into it and truncates the log to nothing.
bool scrubFreeSpace(QSqlDatabase& db, QString& error)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("VACUUM"))
        && q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
        return true;
    error = q.lastError().text();
    return false;
}

} // namespace

int sealClearPasswords(QSqlDatabase& db, PasswordVault& vault, QString& error)
{
    QList<std::pair<int, QString>> rows;
    if (!readClearPasswords(db, rows, error))
        return -1;
    if (rows.isEmpty())
        return 0;
    if (!db.transaction()) {
        error = db.lastError().text();
        return -1;
    }
    if (!writeSealed(db, vault, rows, error) || !db.commit()) {
        if (error.isEmpty())
            error = db.lastError().text();
        db.rollback();
        return -1;
    }
    if (!scrubFreeSpace(db, error))
        return -1;
    return int(rows.size());
}
