#pragma once
// The store tests' start and end of each test function: a new program folder with an empty
// rw.mdb and the test's own connection to it, and all of it gone afterwards.
#include "store/DatabaseConnection.h"

#include "TempProgramDir.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

// Makes the folder and the file and opens `connection` on it; false when a step fails.
inline bool makeFreshDatabase(std::unique_ptr<TempProgramDir>& dir, QSqlDatabase& db,
                              const QString& connection)
{
    dir = std::make_unique<TempProgramDir>();
    if (!createDatabaseFile(dir->paths().databaseFile()))
        return false;
    db = openConnection(dir->paths().databaseFile(), connection);
    return db.isOpen();
}

// Closes `connection` and removes the folder.
inline void dropFreshDatabase(std::unique_ptr<TempProgramDir>& dir, QSqlDatabase& db,
                              const QString& connection)
{
    db = QSqlDatabase();
    closeConnection(connection);
    dir.reset();
}
