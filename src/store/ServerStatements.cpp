#include "store/ServerStatements.h"

#include "store/DatabaseConnection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace ServerStatements {

namespace {

constexpr int kLargestServerID = 32767;

// Runs a prepared write that must change exactly the one row it addresses.
bool execOnOneRow(QSqlQuery& q)
{
    return q.exec() && q.numRowsAffected() == 1;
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
    row.passwordRead = vault.reveal(text(QStringLiteral("Password")), row.password);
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

bool insertServer(QSqlDatabase& db, PasswordVault& vault, const QString& description,
                  const QString& address, const QString& username, const QString& password,
                  const QString& email, int* newID)
{
    if (newID)
        *newID = 0;
    QString stored;
    if (!vault.protect(password, stored))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO tblServers (Description, address, Username, Password, "
                             "Email) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(description);
    q.addBindValue(address);
    q.addBindValue(username);
    q.addBindValue(stored);
    q.addBindValue(email);
    if (!q.exec())
        return false;
    const int id = q.lastInsertId().toInt();
    if (id < 1 || id > kLargestServerID) {
        deleteServer(db, id);
        return false;
    }
    if (newID)
        *newID = id;
    return true;
}

bool saveServer(QSqlDatabase& db, PasswordVault& vault, const ServerRow& row)
{
    QString stored;
    if (!vault.protect(row.password, stored))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE tblServers SET Description = ?, address = ?, Password = ?, "
                             "Username = ?, Email = ? WHERE ServerID = ?"));
    q.addBindValue(row.description);
    q.addBindValue(row.address);
    q.addBindValue(stored);
    q.addBindValue(row.username);
    q.addBindValue(row.email);
    q.addBindValue(row.serverID);
    return execOnOneRow(q);
}

bool setListNameAndEmail(QSqlDatabase& db, int serverID, int slot, const QString& name,
                         const QString& email)
{
    const QString nameColumn = slotColumn(slot, "Name");
    const QString emailColumn = slotColumn(slot, "Email");
    if (nameColumn.isEmpty())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE tblServers SET %1 = ?, %2 = ? WHERE ServerID = ?")
                  .arg(nameColumn, emailColumn));
    q.addBindValue(name);
    q.addBindValue(email);
    q.addBindValue(serverID);
    return execOnOneRow(q);
}

bool saveListSlot(QSqlDatabase& db, const ServerRow& row, int slot)
{
    if (slotColumn(slot, "Name").isEmpty())
        return false;
    return setListNameAndEmail(db, row.serverID, slot, row.list(slot).name,
                               row.list(slot).email);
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

bool clearListSlot(QSqlDatabase& db, int serverID, int slot)
{
    const QString name = slotColumn(slot, "Name");
    if (name.isEmpty())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE tblServers SET %1 = ' ', %2 = ' ', %3 = 0 WHERE ServerID = ?")
                  .arg(name, slotColumn(slot, "Email"), slotColumn(slot, "Count")));
    q.addBindValue(serverID);
    return execOnOneRow(q);
}

bool deleteServer(QSqlDatabase& db, int serverID)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM tblServers WHERE ServerID = ?"));
    q.addBindValue(serverID);
    return q.exec();
}

} // namespace ServerStatements
