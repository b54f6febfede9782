#pragma once
// Opening rw.mdb at start-up with its three refusals, and compacting it (ShrinkDB).
#include "common/EventPump.h"
#include "common/ProgramPaths.h"
#include "common/Prompter.h"

#include <QSqlDatabase>
#include <QString>

// Opens the main connection named `connectionName` on rw.mdb in the program folder. A missing
// file, a file the engine cannot open and a file of an older layout (no tblListMain) are each
// refused with their message; then the result is false and the caller ends the program.
bool openDatabaseAtStartup(const ProgramPaths& paths, Prompter& prompter,
                           const QString& connectionName);

// Whether the table tblListMain exists (its presence marks the current layout). `ok` is false
// when the question itself fails.
bool hasListMainTable(QSqlDatabase& db, bool* ok = nullptr);

// Compacts rw.mdb: closes the main connection, writes a compacted copy into "$rw.mdb" and puts
// it in place of rw.mdb in one rename, so the database is never missing. A failure leaves
// rw.mdb untouched and tells the user. Either way the main connection is open again on the
// same handle afterwards (unless rw.mdb has vanished).
void ShrinkDB(const ProgramPaths& paths, Prompter& prompter, const QString& connectionName,
              EventPump& pump);
