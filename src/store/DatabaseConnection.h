#pragma once
// Opening connections to rw.mdb (SQLite through Qt SQL) and making an empty database file.
#include <QSqlDatabase>
#include <QString>

// Opens a connection named `name` on the file at `path`, in WAL journal mode (a half-read
// SELECT on one connection must not make another connection's commit fail). The file must
// exist: a missing file is never created here. Check isOpen() on the result.
QSqlDatabase openConnection(const QString& path, const QString& name);

// Opens again the existing connection named `name` (closed by the caller) on the file at
// `path`, in WAL mode, so that every handle the caller holds on that connection stays valid.
// Makes the connection when there is none. False when it cannot be opened.
bool reopenConnection(const QString& path, const QString& name);

// Closes and removes the connection named `name` (harmless when there is none).
void closeConnection(const QString& name);

// Creates a new database file at `path` with the full layout. Refuses (false) when a file is
// already there, so a user's data is never overwritten.
bool createDatabaseFile(const QString& path, QString* error = nullptr);

// The name of slot n's column with the given suffix ("Name", "Email", "Count", or "" for the
// group flag), or an empty text when n is not 1..15. The only text ever spliced into SQL.
QString slotColumn(int slot, const char* suffix);
