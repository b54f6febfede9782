#pragma once
// The statements on tblMaster, the group rows of every server.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class QSqlQueryModel;
struct sqlite3;
struct sqlite3_stmt;

// Appends group rows of one server (Details and ServerID; the list flags stay unset). One
// prepared INSERT is reused for every row, so an import of many rows prepares it once. The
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
// exactly the bytes the server listed. False when the slot is not 1..15 or the query fails
// (then `details` is empty).
bool readListGroups(QSqlDatabase& db, int serverID, int slot, QList<QByteArray>& details);

// Sets `model` to the selection grid's rows of the server for list `slot`: the slot's flag as
// "Selected", Details as "Group Name" (as shown, groupNameText) and the row's key as "ID" (for
// setGroupFlag; the grid hides it), list members first ("Y", then "N", then no value), each
// part by name. The model fetches rows as the view needs them. False when the slot is not 1..15
// or the query fails.
bool setupSelectionModel(QSqlQueryModel& model, QSqlDatabase& db, int serverID, int slot);

// Sets the flag of list `slot` of the one group row whose key is `rowID` to `flag` ("Y"/"N").
bool setGroupFlag(QSqlDatabase& db, qint64 rowID, int slot, const QString& flag);

// The first row at or after `fromRow` of a selection model whose group name matches `text`
// (keywordMatches), fetching further rows as needed; -1 when there is none.
int findGroupRow(QSqlQueryModel& model, const QString& text, int fromRow);

// Sets the flag of list `slot` to "Y" in the server's groups that match `keyword` ("<All>":
// every group). `changed` gets the number of rows set.
bool selectByKeyword(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                     int* changed = nullptr);

// Sets the flag of list `slot` to "N" in the server's groups flagged "Y" that match `keyword`
// ("<All>": every group).
bool unselectByKeyword(QSqlDatabase& db, int serverID, int slot, const QString& keyword,
                       int* changed = nullptr);

// The number of the server's groups whose flag of list `slot` is "Y".
bool countSelected(QSqlDatabase& db, int serverID, int slot, int& count);

// Sets the flag of list `slot` to "N" in every server group flagged "Y" (list deletion).
bool clearListFlags(QSqlDatabase& db, int serverID, int slot);

// Deletes every group row of the server.
bool deleteServerGroups(QSqlDatabase& db, int serverID);

} // namespace GroupStatements
