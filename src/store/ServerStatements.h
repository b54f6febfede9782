#pragma once
// The statements on tblServers. Every value is a bound parameter; a list slot outside 1..15
// fails the statement before any SQL is made. Passwords are sealed by the vault on the way in
// and opened on the way out, so callers only ever see clear text in ServerRow::password.
#include "common/ProgramPaths.h"
#include "store/PasswordVault.h"
#include "store/ServerRow.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct ServerListEntry {
    int serverID = 0;
    QString description;
};

namespace ServerStatements {

// Every server's ServerID and Description, in ascending ServerID order.
bool readServerList(QSqlDatabase& db, QList<ServerListEntry>& servers);

// Every column of the server row `serverID`; a number of connections outside
// 1..kMostConnections is read as the nearest one inside. False when there is no such row or the
// query fails. A password that cannot be opened leaves row.password empty and row.passwordRead
// false, with the reason and the stored value in the row; the rest is read all the same.
bool readServer(QSqlDatabase& db, PasswordVault& vault, int serverID, ServerRow& row);

// The e-mail column of list `slot` of the server row `serverID`.
bool readListEmail(QSqlDatabase& db, int serverID, int slot, QString& email);

// Inserts a server row with Description, address, Username, Password, Email, Port, Security
// and Connections of `row`; the database assigns the key, returned in `newID`. Keys travel as
// 16-bit numbers, so a row that would get a key above 32767 is not kept. On failure `error`
// names the cause.
bool insertServer(QSqlDatabase& db, PasswordVault& vault, const ServerRow& row, int& newID,
                  QString& error);

// Writes Description, address, Password, Username, Email, Port, Security and Connections of a
// row read by readServer back to the server row row.serverID. The trusted certificate is left
// as it is: a connection may have stored one since the row was read. A password that could not
// be read (row.passwordRead false) is written back as it was stored. On failure `error` names
// the cause.
bool saveServer(QSqlDatabase& db, PasswordVault& vault, const ServerRow& row, QString& error);

// Stores the fingerprint of the certificate the user chose to trust for the server row
// `serverID`.
bool setTrustedCertificate(QSqlDatabase& db, int serverID, const QString& fingerprint,
                           QString& error);

// Forgets the certificate trusted for the server row `serverID` when it is still `fingerprint`
// (one trusted since is kept). True when the statement ran, whether it forgot one or not.
bool forgetTrustedCertificate(QSqlDatabase& db, int serverID, const QString& fingerprint,
                              QString& error);

// setTrustedCertificate on a connection of its own to the rw.mdb of `paths`, for work that
// holds none.
bool storeTrustedCertificate(const ProgramPaths& paths, int serverID, const QString& fingerprint,
                             QString& error);

// Sets the name and e-mail columns of list `slot` of the server row `serverID`. On failure
// `error` names the cause (so for the statements below).
bool setListNameAndEmail(QSqlDatabase& db, int serverID, int slot, const QString& name,
                         const QString& email, QString& error);

// Writes the name and e-mail of list `slot` of a row read by readServer back to its row.
bool saveListSlot(QSqlDatabase& db, const ServerRow& row, int slot, QString& error);

// Sets the count column of list `slot` of the server row `serverID`.
bool setListCount(QSqlDatabase& db, int serverID, int slot, int count);

// Frees list `slot` of the server row `serverID`: name and e-mail a single blank, count 0.
bool clearListSlot(QSqlDatabase& db, int serverID, int slot, QString& error);

// Deletes the server row `serverID` (its group rows are deleted before, by the caller).
bool deleteServer(QSqlDatabase& db, int serverID, QString& error);

// Deletes the server's group rows and then its row in one transaction, so that neither a
// server without its groups nor groups of no server can be left behind. `betweenSteps` runs
// after the groups are deleted and before the row is (the caller shows its progress there);
// `whileDeletingGroups` runs again and again while the groups are deleted (a caller repaints
// there, without using the connection). On failure nothing is deleted and `error` names the
// cause.
bool deleteServerWithGroups(QSqlDatabase& db, int serverID, QString& error,
                            const std::function<void()>& betweenSteps = {},
                            const std::function<void()>& whileDeletingGroups = {});

// Frees list `slot` of the server row (clearListSlot) and resets that list's "Y" flags of the
// server's groups to "N", in one transaction. On failure nothing changes and `error` names the
// cause.
bool deleteList(QSqlDatabase& db, int serverID, int slot, QString& error);

} // namespace ServerStatements
