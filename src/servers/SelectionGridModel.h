#pragma once
// The rows of the selection grid: a server's groups with one list's flag, flag descending, then
// by name. It reads only what the view shows, a page at a time, and keeps a bounded number of
// pages, so a catalogue of a million groups opens at once and costs a few megabytes. The order
// is the one of the last setup: a group whose flag changes keeps its place until the next.
//
// The groups that share the most common flag (no value, for most lists) are read straight from
// the name key, a page at a time; the others are listed by key once per setup and read by key.
#include "store/GridStatements.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QSqlDatabase>

#include <vector>

class SelectionGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read by one statement and kept as one unit.
    static constexpr int kPageRows = 256;
    // The pages kept at most; older ones are read again when the view comes back to them.
    static constexpr int kKeptPages = 64;
    // Column 0's role for the flag as text: "Y", "N", or empty for no value.
    static constexpr int FlagRole = Qt::UserRole;

    explicit SelectionGridModel(QObject* parent = nullptr);

    // The most flagged groups a first pass lists; with more, the flags are counted to find the
    // common one, and the groups of the other flags are listed. Tests set a small bound.
    void setListBound(int bound) { listBound_ = bound; }
    // The pictures shown in column 0 for "Y" and for "N".
    void setPictures(const QPixmap& selected, const QPixmap& unselected);

    // Reads the server's groups for list `slot` afresh. `counted`: the list's flags as counted
    // just now on the same connection (the keyword statements count them), which saves the
    // model counting them again. False when the database refused (the model is then empty;
    // lastError() tells why).
    bool setup(const QSqlDatabase& db, int serverID, int slot,
               const GroupStatements::FlagCounts* counted = nullptr);
    // Empties the model and lets go of the connection.
    void clear();
    QString lastError() const { return lastError_; }

    // The server's groups flagged "Y" when the model was set up.
    int selectedCount() const { return selected_; }
    // The flag of a row as text ("Y", "N" or empty).
    QString flag(int row) const;
    // Toggles the row's flag: "N" when it is "Y", else "Y"; written to the database at once.
    bool toggle(int row);
    // The first row at or after `fromRow` whose name matches `text` (the keyword match of the
    // keyword statements); -1 when there is none.
    int find(const QString& text, int fromRow);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Until the common part has been counted, the model holds its first page only.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Page {
        QList<GroupStatements::GridGroup> rows;
        quint64 used = 0;
    };
    // Where a grid row comes from: an entry of the listed groups, or a place in the common part.
    struct Place {
        bool listed = false;
        int index = 0;
    };

    // Empties the rows, the pages and what is known of the common part.
    void forget();
    bool build(const GroupStatements::FlagCounts* counted);
    void setListed(const QList<qint64>& ids);
    bool isListed(qint64 id) const;
    Place placeOf(int row) const;
    GroupStatements::GridGroup* groupAt(int row) const;
    Page* listedPage(int page) const;
    Page* commonPage(int page) const;
    Page* keep(QHash<int, Page>& pages, int page, QList<GroupStatements::GridGroup> rows) const;
    bool locateCommonPage(int page) const;
    void countCommonPart();
    int findListed(const QString& text, int from, int to);
    int findCommon(const QString& text, int from);

    mutable QSqlDatabase db_;
    int serverID_ = 0;
    int slot_ = 0;
    int listBound_ = 65536;
    QPixmap selectedPicture_;
    QPixmap unselectedPicture_;
    mutable QString lastError_;

    // The listed groups in grid order; the first `before_` of them stand before the common part.
    QList<qint64> listed_;
    int before_ = 0;
    // The groups of the common part: all of them once commonCounted_, else those read so far.
    int common_ = 0;
    bool commonCounted_ = true;
    int selected_ = 0;
    // One bit per key from listedFrom_ on: set for a listed group.
    std::vector<quint64> listedBits_;
    qint64 listedFrom_ = 0;

    mutable QHash<int, Page> listedPages_;
    mutable QHash<int, Page> commonPages_;
    mutable quint64 useClock_ = 0;
    // For each common page known so far, the key of the common group just before it (0 before
    // the first page).
    mutable QMap<int, qint64> commonStarts_;
};
