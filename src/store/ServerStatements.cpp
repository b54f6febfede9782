#include "store/ServerStatements.h"

#include "store/DatabaseConnection.h"
#include "store/GroupStatements.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace ServerStatements {

namespace {

constexpr int kLargestServerID = 32767;

const QString kServerGone = QStringLiteral("the news server is no longer in the database");

// The engine's own words for a failure, for the user.
QString describe(const QSqlError& e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// Runs a prepared write that must change exactly the one row it addresses.
bool execOnOneRow(QSqlQuery& q)
{
    return q.exec() && q.numRowsAffected() == 1;
}

// The same, naming the cause of a failure.
bool execOnOneRow(QSqlQuery& q, QString& error)
{
    if (!q.exec()) {
        error = describe(q.lastError());
        return false;
    }
    if (q.numRowsAffected() != 1) {
        error = kServerGone;
        return false;
    }
    return true;
}

// Ends a transaction begun by the caller: commits when `ok`, else rolls back. A failing
// commit is rolled back too and named in `error`.
bool finishTransaction(QSqlDatabase& db, bool ok, QString& error)
{
    if (ok && db.commit())
        return true;
    if (ok)
        error = describe(db.lastError());
    db.rollback();
    return false;
}

// No certificate is stored as no value.
QVariant storedFingerprint(const QString& fingerprint)
{
    return fingerprint.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(fingerprint);
}

// A file whose upgrade has not happened yet (it was locked) has no Connections column: its
// servers are saved without one and read as reached over one connection.
bool hasConnectionsColumn(const QSqlDatabase& db)
{
    return db.record(QStringLiteral("tblServers")).contains(QStringLiteral("Connections"));
}

} // namespace

bool readServerList(QSqlDatabase& db, QList<ServerListEntry>& servers)
{
    servers.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ServerID, Description FROM tblServers ORDER BY ServerID")))
        return false;
    while (q.next())
        servers.append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

bool readServer(QSqlDatabase& db, PasswordVault& vault, int serverID, ServerRow& row)
{
    row = ServerRow();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT * FROM tblServers WHERE ServerID = ?"));
    q.addBindValue(serverID);
    if (!q.exec() || !q.next())
        return false;
    const QSqlRecord r = q.record();
    auto text = [&](const QString& column) { return r.value(column).toString(); };
    row.serverID = r.value(QStringLiteral("ServerID")).toInt();
    row.description = text(QStringLiteral("Description"));
    row.address = text(QStringLiteral("address"));
    row.username = text(QStringLiteral("Username"));
    row.email = text(QStringLiteral("Email"));
    const QString stored = text(QStringLiteral("Password"));
    row.passwordRead = vault.reveal(stored, row.password);
    if (!row.passwordRead) {
        row.passwordProblem = vault.problem();
        row.unreadPassword = stored;
    }
    // A file whose upgrade has not happened yet (it was locked) has none of these columns: its
    // servers are reached as before, on port 119 in the clear.
    if (r.indexOf(QStringLiteral("Port")) >= 0) {
        row.port = r.value(QStringLiteral("Port")).toInt();
        row.security = text(QStringLiteral("Security"));
        row.trustedCertificate = text(QStringLiteral("TrustedCertificate"));
    }
    // A number edited by hand outside 1..kMostConnections is taken as the nearest one allowed.
    if (r.indexOf(QStringLiteral("Connections")) >= 0)
        row.connections = int(std::clamp<qint64>(
            r.value(QStringLiteral("Connections")).toLongLong(), 1, kMostConnections));
    for (int slot = 1; slot <= 15; ++slot) {
        ListSlot& list = row.list(slot);
        list.name = text(slotColumn(slot, "Name"));
        list.email = text(slotColumn(slot, "Email"));
        const QVariant count = r.value(slotColumn(slot, "Count"));
        list.count = count.isNull() ? QVariant() : QVariant(count.toInt());
    }
    return true;
}

bool readListEmail(QSqlDatabase& db, int serverID, int slot, QString& email)
{
    email.clear();
    const QString column = slotColumn(slot, "Email");
    if (column.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM tblServers WHERE ServerID = ?").arg(column));
    q.addBindValue(serverID);
    if (!q.exec() || !q.next())
        return false;
    email = q.value(0).toString();
    return true;
}

bool insertServer(QSqlDatabase& db, PasswordVault& vault, const ServerRow& row, int& newID,
                  QString& error)
{
    newID = 0;
    QString stored;
    if (!vault.protect(row.password, stored)) {
        error = vault.problem();
        return false;
    }
    QSqlQuery q(db);
    const bool counted = hasConnectionsColumn(db);
    q.prepare(QStringLiteral("INSERT INTO tblServers (Description, address, Username, Password, "
                             "Email, Port, Security%1) VALUES (?, ?, ?, ?, ?, ?, ?%2)")
                  .arg(counted ? QStringLiteral(", Connections") : QString(),
                       counted ? QStringLiteral(", ?") : QString()));
    q.addBindValue(row.description);
    q.addBindValue(row.address);
    q.addBindValue(row.username);
    q.addBindValue(stored);
    q.addBindValue(row.email);
    q.addBindValue(row.port);
    q.addBindValue(row.security);
    if (counted)
        q.addBindValue(row.connections);
    if (!q.exec()) {
        error = describe(q.lastError());
        return false;
    }
    const int id = q.lastInsertId().toInt();
    if (id < 1 || id > kLargestServerID) {
        QString ignored; // the shortage of keys is what the caller is told
        deleteServer(db, id, ignored);
        error = QStringLiteral("the database has no server number left below %1")
                    .arg(kLargestServerID + 1);
        return false;
    }
    newID = id;
    return true;
}

bool saveServer(QSqlDatabase& db, PasswordVault& vault, const ServerRow& row, QString& error)
{
    QString stored = row.unreadPassword;
    if (row.passwordRead && !vault.protect(row.password, stored)) {
        error = vault.problem();
        return false;
    }
    QSqlQuery q(db);
    const bool counted = hasConnectionsColumn(db);
    q.prepare(QStringLiteral("UPDATE tblServers SET Description = ?, address = ?, Password = ?, "
                             "Username = ?, Email = ?, Port = ?, Security = ?%1 "
                             "WHERE ServerID = ?")
                  .arg(counted ? QStringLiteral(", Connections = ?") : QString()));
    q.addBindValue(row.description);
    q.addBindValue(row.address);
    q.addBindValue(stored);
    q.addBindValue(row.username);
    q.addBindValue(row.email);
    q.addBindValue(row.port);
    q.addBindValue(row.security);
    if (counted)
        q.addBindValue(row.connections);
    q.addBindValue(row.serverID);
    return execOnOneRow(q, error);
}

bool setTrustedCertificate(QSqlDatabase& db, int serverID, const QString& fingerprint,
                           QString& error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE tblServers SET TrustedCertificate = ? WHERE ServerID = ?"));
    q.addBindValue(storedFingerprint(fingerprint));
    q.addBindValue(serverID);
    return execOnOneRow(q, error);
}

bool forgetTrustedCertificate(QSqlDatabase& db, int serverID, const QString& fingerprint,
                              QString& error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE tblServers SET TrustedCertificate = NULL WHERE ServerID = ? "
                             "AND coalesce(TrustedCertificate, '') = ?"));
    q.addBindValue(serverID);
    q.addBindValue(fingerprint);
    if (q.exec())
        return true;
    error = describe(q.lastError());
    return false;
}

bool storeTrustedCertificate(const ProgramPaths& paths, int serverID, const QString& fingerprint,
                             QString& error)
{
    const QString name = QStringLiteral("rwTrust");
    bool stored = false;
    {
        QSqlDatabase db = openConnection(paths.databaseFile(), name);
        if (!db.isOpen())
            error = describe(db.lastError());
        else
            stored = setTrustedCertificate(db, serverID, fingerprint, error);
    }
    closeConnection(name);
    return stored;
}

bool setListNameAndEmail(QSqlDatabase& db, int serverID, int slot, const QString& name,
                         const QString& email, QString& error)
{
    const QString nameColumn = slotColumn(slot, "Name");
    const QString emailColumn = slotColumn(slot, "Email");
    if (nameColumn.isEmpty()) {
        error = QStringLiteral("there is no list %1").arg(slot);
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE tblServers SET %1 = ?, %2 = ? WHERE ServerID = ?")
                  .arg(nameColumn, emailColumn));
    q.addBindValue(name);
    q.addBindValue(email);
    q.addBindValue(serverID);
    return execOnOneRow(q, error);
}

bool saveListSlot(QSqlDatabase& db, const ServerRow& row, int slot, QString& error)
{
    if (slotColumn(slot, "Name").isEmpty()) {
        error = QStringLiteral("there is no list %1").arg(slot);
        return false;
    }
    return setListNameAndEmail(db, row.serverID, slot, row.list(slot).name,
                               row.list(slot).email, error);
}

bool setListCount(QSqlDatabase& db, int serverID, int slot, int count)
{
    const QString column = slotColumn(slot, "Count");
    if (column.isEmpty())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE tblServers SET %1 = ? WHERE ServerID = ?").arg(column));
    q.addBindValue(count);
    q.addBindValue(serverID);
    return execOnOneRow(q);
}

bool clearListSlot(QSqlDatabase& db, int serverID, int slot, QString& error)
{
    const QString name = slotColumn(slot, "Name");
    if (name.isEmpty()) {
        error = QStringLiteral("there is no list %1").arg(slot);
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE tblServers SET %1 = ' ', %2 = ' ', %3 = 0 WHERE ServerID = ?")
                  .arg(name, slotColumn(slot, "Email"), slotColumn(slot, "Count")));
    q.addBindValue(serverID);
    return execOnOneRow(q, error);
}

bool deleteServer(QSqlDatabase& db, int serverID, QString& error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM tblServers WHERE ServerID = ?"));
    q.addBindValue(serverID);
    if (q.exec())
        return true;
    error = describe(q.lastError());
    return false;
}

bool deleteServerWithGroups(QSqlDatabase& db, int serverID, QString& error,
                            const std::function<void()>& betweenSteps,
                            const std::function<void()>& whileDeletingGroups)
{
    if (!db.transaction()) {
        error = describe(db.lastError());
        return false;
    }
    bool ok = GroupStatements::deleteServerGroups(db, serverID, error, whileDeletingGroups);
    if (ok && betweenSteps)
        betweenSteps();
    ok = ok && deleteServer(db, serverID, error);
    return finishTransaction(db, ok, error);
}

bool deleteList(QSqlDatabase& db, int serverID, int slot, QString& error)
{
    if (slotColumn(slot, "Name").isEmpty()) {
        error = QStringLiteral("there is no list %1").arg(slot);
        return false;
    }
    if (!db.transaction()) {
        error = describe(db.lastError());
        return false;
    }
    const bool ok = clearListSlot(db, serverID, slot, error)
                    && GroupStatements::clearListFlags(db, serverID, slot, error);
    return finishTransaction(db, ok, error);
}

} // namespace ServerStatements
