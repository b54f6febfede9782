#pragma once
// Shortcuts the tests and benchmarks take over the store's statements when they arrange rows:
// the same statements with the error text dropped, a server row made from five texts, and the
// find over a plain selection model. The program itself always asks for the error.
#include "store/GroupStatements.h"
#include "store/ServerStatements.h"

#include <QSqlQueryModel>

namespace ServerStatements {

// insertServer for a server reached on port 119 in the clear.
inline bool insertServer(QSqlDatabase& db, PasswordVault& vault, const QString& description,
                         const QString& address, const QString& username,
                         const QString& password, const QString& email, int& newID,
                         QString& error)
{
    ServerRow row;
    row.description = description;
    row.address = address;
    row.username = username;
    row.password = password;
    row.email = email;
    return insertServer(db, vault, row, newID, error);
}

inline bool insertServer(QSqlDatabase& db, PasswordVault& vault, const QString& description,
                         const QString& address, const QString& username,
                         const QString& password, const QString& email, int* newID = nullptr)
{
    int id = 0;
    QString error;
    const bool ok =
        insertServer(db, vault, description, address, username, password, email, id, error);
    if (newID)
        *newID = id;
    return ok;
}

inline bool saveServer(QSqlDatabase& db, PasswordVault& vault, const ServerRow& row)
{
    QString error;
    return saveServer(db, vault, row, error);
}

inline bool setListNameAndEmail(QSqlDatabase& db, int serverID, int slot, const QString& name,
                                const QString& email)
{
    QString error;
    return setListNameAndEmail(db, serverID, slot, name, email, error);
}

inline bool saveListSlot(QSqlDatabase& db, const ServerRow& row, int slot)
{
    QString error;
    return saveListSlot(db, row, slot, error);
}

inline bool clearListSlot(QSqlDatabase& db, int serverID, int slot)
{
    QString error;
    return clearListSlot(db, serverID, slot, error);
}

inline bool deleteServer(QSqlDatabase& db, int serverID)
{
    QString error;
    return deleteServer(db, serverID, error);
}

} // namespace ServerStatements

namespace GroupStatements {

inline bool clearListFlags(QSqlDatabase& db, int serverID, int slot)
{
    QString error;
    return clearListFlags(db, serverID, slot, error);
}

inline bool deleteServerGroups(QSqlDatabase& db, int serverID)
{
    QString error;
    return deleteServerGroups(db, serverID, error);
}

// The first row at or after `fromRow` of a selection model whose group name matches `text`
// (keywordMatches), fetching further rows as needed; -1 when there is none.
inline int findGroupRow(QSqlQueryModel& model, const QString& text, int fromRow)
{
    for (int row = qMax(0, fromRow);; ++row) {
        while (row >= model.rowCount() && model.canFetchMore())
            model.fetchMore();
        if (row >= model.rowCount())
            return -1;
        if (keywordMatches(model.data(model.index(row, kGroupNameColumn)).toString(), text))
            return row;
    }
}

} // namespace GroupStatements
