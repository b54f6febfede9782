#pragma once
// The statements of the selection grid, which reads a server's groups a screen at a time
// (servers/SelectionGridModel).
#include "store/GroupStatements.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace GroupStatements {

// ---- The selection grid, read a screen at a time ----
//
// The grid lists a server's groups with one list's flag: flag descending ("Y", then "N", then
// no value), then by name: the case-folded name (NameKey), the exact bytes breaking ties. A
// catalogue may hold a million groups, and the flags have no index, so the grid never sorts
// them all: "by name" is the order of the (ServerID, folded name, Details) key, read straight
// from the key. The grid takes the flag most groups share as
// the common one, lists the others once by key (few, unless a keyword flagged many), and reads
// the groups with the common flag from the key, a screen at a time, skipping the listed ones.

// One row of the grid.
struct GridGroup {
    qint64 id = 0;
    QString name; // as shown: the stored text, or a name of other bytes decoded as Latin-1
    QString flag; // the list's flag, "Y" or "N"; empty when it has no value
};

// The statements below tell the engine's words for a failure in `error` when given one.

// Counts the server's groups and their flags of list `slot`, in one pass.
bool countFlags(QSqlDatabase& db, int serverID, int slot, FlagCounts& counts,
                QString* error = nullptr);

// The number of the server's groups (from the key alone).
bool countGroups(QSqlDatabase& db, int serverID, int& count, QString* error = nullptr);

// The keys of the server's groups whose flag of list `slot` has a value, in no particular order,
// at most `limit` of them. The pass over the groups stops once it has found `limit`, so asking
// costs little when many groups are flagged.
bool readFlaggedKeys(QSqlDatabase& db, int serverID, int slot, int limit, QList<qint64>& ids,
                     QString* error = nullptr);

// The groups with the keys `ids` in grid order (flag of list `slot` descending, then name), as
// keys and flags.
bool readInGridOrder(QSqlDatabase& db, int slot, const QList<qint64>& ids,
                     QList<qint64>& ordered, QStringList& flags, QString* error = nullptr);

// The keys and flags of the server's groups whose flag of list `slot` is not `common` (a null
// `common`: whose flag has any value), in grid order.
bool readUncommonGroups(QSqlDatabase& db, int serverID, int slot, const QVariant& common,
                        QList<qint64>& ids, QStringList& flags, QString* error = nullptr);

// The groups with the keys `ids`, with their flag of list `slot`, by key. A key without a row
// is not in `groups`.
bool readGroupsByKey(QSqlDatabase& db, int slot, const QList<qint64>& ids,
                     QHash<qint64, GridGroup>& groups, QString* error = nullptr);

// At most `limit` of the server's groups in name order, after the group whose key is `afterID`
// (0: from the first), with their flag of list `slot`.
bool readGroupsInNameOrder(QSqlDatabase& db, int serverID, int slot, qint64 afterID, int limit,
                           QList<GridGroup>& groups, QString* error = nullptr);

// The keys among `ids` whose names match `keyword` (the keyword match of selectByKeyword).
bool matchingKeys(QSqlDatabase& db, const QList<qint64>& ids, const QString& keyword,
                  QSet<qint64>& matching, QString* error = nullptr);

// Goes through the server's groups in name order after the group whose key is `afterID` (0: from
// the first), one at a time, reading their keys and, given a keyword, whether each name matches
// it (the keyword match of selectByKeyword). Reads in the key's order, so a walk over a million
// groups takes a fraction of a second.
class GroupNameWalk {
public:
    GroupNameWalk(QSqlDatabase& db, int serverID, qint64 afterID, const QString& keyword = {});
    // The next group; false after the last one or when the query failed (see failed()).
    bool next();
    qint64 id() const;
    bool matches() const;
    bool failed() const { return !error_.isEmpty(); }
    QString errorText() const { return error_; }

private:
    QSqlQuery query_;
    QString error_;
};

} // namespace GroupStatements
