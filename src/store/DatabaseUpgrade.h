#pragma once
// Bringing a database of an earlier layout up to the current one, once, when it is opened.
#include <QSqlDatabase>
#include <QString>

// The layout number of rw.mdb, kept in the file's user_version (schema.sql sets it). Files made
// before the number existed read 0.
//   1: the key on (ServerID, Details) compares group names exactly; Details holds each name as
//      the server's bytes (text when valid UTF-8, else a blob).
//   2: every server has a Port (119 for the servers that were there), a Security ("None") and
//      a TrustedCertificate (none).
//   3: every group has its folded name in NameKey, and the (ServerID, folded name, Details)
//      key gives the selection grid its order.
//   4: every server has a number of Connections (1 for the servers that were there).
inline constexpr int kLayoutVersion = 4;

// The layout number of the file open on `db`; -1 when it cannot be read.
int layoutVersion(const QSqlDatabase& db);

// Upgrades the file open on `db` when it lacks part of the current layout (judged by the key's
// collation and the columns it holds) or its layout number is lower than kLayoutVersion, in
// one transaction, so a failure leaves the file as it was; rows and list flags are kept.
// False, with the engine's words in `error`, when the upgrade failed.
bool upgradeDatabase(QSqlDatabase& db, QString* error = nullptr);
