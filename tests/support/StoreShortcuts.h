#pragma once
// Shortcuts the tests and benchmarks take over the store's statements when they arrange rows:
// the same statements with the error text dropped, a server row made from five texts, and the
// selection grid's order as one plain query model with a find over it. The program itself
// always asks for the error, and its grid reads a screen at a time (SelectionGridModel).
#include "store/DatabaseConnection.h"
#include "store/GroupSql.h"
#include "store/GroupStatements.h"
#include "store/ServerStatements.h"

#include <QSqlError>
#include <QSqlQuery>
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

// The selection grid's statement as one plain query model: the benchmarks' reference and the
// order's plain statement.
// Sets `model` to the selection grid's rows of the server for list `slot`: the slot's flag as
// "Selected", Details as "Group Name" (as shown, groupNameText) and the row's key as "ID" (for
// setGroupFlag; the grid hides it), list members first ("Y", then "N", then no value), each
// part by name (the folded name, then the exact bytes). The model fetches rows as the view
// needs them. False when the slot is not 1..15 or the query fails.
inline bool setupSelectionModel(QSqlQueryModel& model, QSqlDatabase& db, int serverID, int slot)
{
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    // The old query goes first: while any of its rows are unread, the connection keeps reading
    // the snapshot it started in and would not see what other connections committed since.
    model.clear();
    QSqlQuery q(db);
    // Text NULLs sort lowest, so descending puts "Y", then "N", then groups never flagged. Names
    // are shown as text, whether they are stored as text or as bytes (only those need decoding).
    const QString shown = QStringLiteral(
        "(CASE WHEN typeof(Details) = 'blob' THEN rw_group_text(Details) ELSE Details END)");
    q.prepare(QStringLiteral("SELECT %1 AS \"Selected\", %2 AS \"Group Name\", ID AS \"ID\" "
                             "FROM tblMaster WHERE ServerID = ? ORDER BY %1 DESC, %3")
                  .arg(flag, shown, GroupSql::kNameOrder));
    q.addBindValue(serverID);
    if (!q.exec())
        return false;
    model.setQuery(std::move(q));
    return !model.lastError().isValid();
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
