#pragma once
// Pieces of SQL that the group statements and the grid's statements share (inside the store).
#include <QSqlDatabase>
#include <QString>

namespace GroupSql {

// Literal "contains" without regard to case, by the find's own routine (store/SqliteFunctions.h):
// SQLite's lower() would fold ASCII letters only, and LIKE would treat "_" and "%" as wildcards.
inline const QString kMatchCondition = QStringLiteral("rw_keyword_match(Details, ?)");

// The grid's name order: the folded name (NameKey, or the name itself when it is its own folded
// form), the exact bytes breaking ties. The (ServerID, folded name, Details) key holds it, so
// ordering by it reads the key instead of sorting every group.
inline const QString kFoldedName = QStringLiteral("coalesce(NameKey, Details) COLLATE BINARY");
inline const QString kNameOrder = kFoldedName + QStringLiteral(", Details COLLATE BINARY");

// What a statement that tests the flags of one server's groups reads them from. The flags are
// in the table alone, and the rows of a large catalogue lie in the file in the server's order,
// not in the key's: reached through the key, every row is a jump elsewhere in the file. For a
// server holding more than a sliver of the table one straight pass over the table is many
// times faster (a million groups: a tenth of a second against seconds).
QString groupsOfServer(QSqlDatabase& db, int serverID);

} // namespace GroupSql
