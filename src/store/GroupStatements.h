#pragma once
// The statements on tblMaster, the group rows of every server.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QSqlQueryModel;
struct sqlite3;
struct sqlite3_stmt;

// Appends group rows of one server (Details, ServerID and NameKey; the list flags stay unset).
// One prepared INSERT is reused for every row, so an import of many rows prepares it once. The
// caller wraps batches of rows in transactions. A name is stored as exactly its bytes: as text
// when it is valid UTF-8, else as a blob (store/GroupName.h). Its statements belong to the
// connection: it must go before the connection is closed.
class GroupAppender {
public:
    enum class Outcome {
        Stored,  // the row was added
        Known,   // refused as a duplicate: the server has this group already
        Refused  // refused for another reason (locked, disk full, ...): see errorText()
    };

    GroupAppender(QSqlDatabase& db, int serverID);
    ~GroupAppender();
    GroupAppender(const GroupAppender&) = delete;
    GroupAppender& operator=(const GroupAppender&) = delete;

    Outcome append(QByteArrayView details);
    // Appends the rows of many names with a few statements (an import's batch): far cheaper
    // than one statement a row. Names the server has already (or that come twice) are dropped;
    // `stored` gets the number of rows added. False when the database refused for another
    // reason (errorText()); the caller rolls the transaction back then.
    bool appendAll(const QList<QByteArray>& names, qint32& stored);
    // The engine's words for the last refusal.
    QString errorText() const { return error_; }

private:
    // The statement that appends `rows` rows, prepared once.
    sqlite3_stmt* multiRowInsert(int rows);

    sqlite3* handle_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    QList<sqlite3_stmt*> multiRow_; // by number of rows
    int serverID_;
    QString error_;
};

namespace GroupStatements {

// The keyword that matches every group in the keyword statements.
inline const QString kAllKeyword = QStringLiteral("<All>");

// The keyword match: `details` (a name as shown, groupNameText) contains `keyword` anywhere,
// compared without regard to case for every letter ("CAFÉ" matches "alt.café"). The keyword is
// literal text ("_" and "%" match only themselves); "<All>" is not special here. The keyword
// statements run this same routine inside SQLite, so the find and they match the same rows.
bool keywordMatches(const QString& details, const QString& keyword);

// Column places of the selection grid's query.
enum SelectionColumn { kSelectedColumn = 0, kGroupNameColumn = 1, kRowIdColumn = 2 };

// Whether the server has at least one group row (`any`); false when the query fails.
bool hasGroups(QSqlDatabase& db, int serverID, bool& any);

// The Details of the server's groups whose flag in list `slot` is "Y", in stored order, each
// exactly the bytes the server listed. False when the slot is not 1..15 or the query fails,
// even part of the way (then `details` is empty and `error`, when given, says why).
bool readListGroups(QSqlDatabase& db, int serverID, int slot, QList<QByteArray>& details,
                    QString* error = nullptr);

// The selection grid's statement as one plain query model. The window uses the paged
// SelectionGridModel instead; this form is the benchmarks' reference and the order's plain
// statement.
// Sets `model` to the selection grid's rows of the server for list `slot`: the slot's flag as
// "Selected", Details as "Group Name" (as shown, groupNameText) and the row's key as "ID" (for
// setGroupFlag; the grid hides it), list members first ("Y", then "N", then no value), each
// part by name (the folded name, then the exact bytes). The model fetches rows as the view
// needs them. False when the slot is not 1..15 or the query fails.
bool setupSelectionModel(QSqlQueryModel& model, QSqlDatabase& db, int serverID, int slot);

// Sets the flag of list `slot` of the one group row whose key is `rowID` to `flag` ("Y"/"N").
bool setGroupFlag(QSqlDatabase& db, qint64 rowID, int slot, const QString& flag);

// Sets the flag of list `slot` to "Y" in the server's groups that match `keyword` ("<All>":
// every group). `changed` gets the number of rows set (those that had "Y" already are left).
bool selectByKeyword(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                     int* changed = nullptr);

// Sets the flag of list `slot` to "N" in the server's groups flagged "Y" that match `keyword`
// ("<All>": every group).
bool unselectByKeyword(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                       int* changed = nullptr);


// The number of the server's groups whose flag of list `slot` is "Y".
bool countSelected(QSqlDatabase& db, int serverID, int slot, int& count);

// Sets the flag of list `slot` to "N" in every server group flagged "Y" (list deletion). On
// failure `error` names the cause.
bool clearListFlags(QSqlDatabase& db, int serverID, int slot, QString& error);

// Deletes every group row of the server; on failure `error` names the cause.
bool deleteServerGroups(QSqlDatabase& db, int serverID, QString& error);
// The same, with `meanwhile` called again and again while the engine works on the rows (every
// kEngineStepsBetweenCalls of its steps, some thousands of rows): a caller repaints there. It
// must not use the connection.
constexpr int kEngineStepsBetweenCalls = 200000;
bool deleteServerGroups(QSqlDatabase& db, int serverID, QString& error,
                        const std::function<void()>& meanwhile);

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

// How many of the server's groups there are, and how many have which flag of one list.
struct FlagCounts {
    int groups = 0;     // every group of the server
    int selected = 0;   // flag "Y" (as countSelected counts them)
    int unselected = 0; // flag "N"
    int flagged = 0;    // a flag of any value
};

// The statements below tell the engine's words for a failure in `error` when given one.

// selectByKeyword (`select`) or unselectByKeyword, then the list's flags counted (countFlags)
// and its new count stored in the server row, all in one transaction: a crash or a failure
// leaves the flags and the stored count both as they were, or both done.
bool flagByKeywordAndStoreCount(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                                bool select, FlagCounts& counts, QString& error);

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
