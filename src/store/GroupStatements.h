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

// How many of the server's groups there are, and how many have which flag of one list.
struct FlagCounts {
    int groups = 0;     // every group of the server
    int selected = 0;   // flag "Y" (as countSelected counts them)
    int unselected = 0; // flag "N"
    int flagged = 0;    // a flag of any value
};

// selectByKeyword (`select`) or unselectByKeyword, then the list's flags counted (countFlags)
// and its new count stored in the server row, all in one transaction: a crash or a failure
// leaves the flags and the stored count both as they were, or both done. On failure `error`
// names the cause.
bool flagByKeywordAndStoreCount(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                                bool select, FlagCounts& counts, QString& error);

} // namespace GroupStatements
