#include "servers/SelectionGridModel.h"

#include <algorithm>

using namespace GroupStatements;

namespace {

const QString kSelected = QStringLiteral("Y");
const QString kUnselected = QStringLiteral("N");

bool isFlag(const QString& flag, const QString& value)
{
    return flag.compare(value, Qt::CaseInsensitive) == 0;
}

// Listed groups are looked for in runs of this many keys.
constexpr int kFindRun = 500;

} // namespace

SelectionGridModel::SelectionGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void SelectionGridModel::setPictures(const QPixmap& selected, const QPixmap& unselected)
{
    selectedPicture_ = selected;
    unselectedPicture_ = unselected;
}

bool SelectionGridModel::setup(const QSqlDatabase& db, int serverID, int slot,
                               const FlagCounts* counted)
{
    beginResetModel();
    db_ = db;
    serverID_ = serverID;
    slot_ = slot;
    lastError_.clear();
    forget();
    const bool ok = build(counted);
    if (!ok)
        forget();
    endResetModel();
    return ok;
}

void SelectionGridModel::clear()
{
    beginResetModel();
    forget();
    db_ = QSqlDatabase();
    endResetModel();
}

void SelectionGridModel::forget()
{
    listed_.clear();
    listedBits_.clear();
    before_ = common_ = selected_ = 0;
    commonCounted_ = true;
    listedPages_.clear();
    commonPages_.clear();
    commonStarts_.clear();
}

bool SelectionGridModel::build(const FlagCounts* counted)
{
    commonStarts_.insert(0, 0);
    QList<qint64> ids;
    QStringList flags;
    // Most lists hold few of a catalogue's groups: one pass finds every group with a flag, and
    // the groups without one are the common part, read from the name key. With many flagged,
    // the pass stops early.
    QList<qint64> flagged;
    const bool many = counted && counted->flagged > listBound_;
    if (!many && !readFlaggedKeys(db_, serverID_, slot_, listBound_ + 1, flagged, &lastError_))
        return false;
    if (!many && flagged.size() <= listBound_) {
        if (!readInGridOrder(db_, slot_, flagged, ids, flags, &lastError_))
            return false;
        setListed(ids);
        before_ = int(ids.size());
        selected_ = int(std::count_if(flags.cbegin(), flags.cend(),
                                      [](const QString& f) { return isFlag(f, kSelected); }));
        // The first page shows at once; the rest of the common part is counted when the view
        // scrolls beyond it (fetchMore) or a find needs it.
        common_ = 0;
        commonCounted_ = false;
        if (const Page* first = commonPage(0))
            common_ = int(first->rows.size());
        commonCounted_ = common_ < kPageRows;
        return lastError_.isEmpty();
    }
    // Many groups carry a flag ("<All>" was selected, say): the most common value becomes the
    // common part, and the groups of the other values are listed, unless there are none.
    FlagCounts counts;
    if (counted)
        counts = *counted;
    else if (!countFlags(db_, serverID_, slot_, counts, &lastError_))
        return false;
    const int none = counts.groups - counts.flagged;
    QVariant common;
    int commonCount = none;
    if (counts.selected > commonCount) {
        common = kSelected;
        commonCount = counts.selected;
    }
    if (counts.unselected > commonCount) {
        common = kUnselected;
        commonCount = counts.unselected;
    }
    if (commonCount < counts.groups
        && !readUncommonGroups(db_, serverID_, slot_, common, ids, flags, &lastError_))
        return false;
    setListed(ids);
    // The listed rows come in grid order: those whose flag sorts above the common one first.
    before_ = 0;
    if (common.isNull())
        before_ = int(ids.size());
    else
        while (before_ < flags.size() && !flags[before_].isEmpty()
               && flags[before_].compare(common.toString(), Qt::CaseInsensitive) > 0)
            ++before_;
    common_ = qMax(0, counts.groups - int(ids.size()));
    commonCounted_ = true;
    selected_ = counts.selected;
    return true;
}

void SelectionGridModel::setListed(const QList<qint64>& ids)
{
    listed_ = ids;
    listedBits_.clear();
    if (ids.isEmpty())
        return;
    const auto [low, high] = std::minmax_element(ids.cbegin(), ids.cend());
    listedFrom_ = *low;
    listedBits_.assign(size_t((*high - *low) / 64 + 1), 0);
    for (qint64 id : ids) {
        const quint64 bit = quint64(id - listedFrom_);
        listedBits_[bit / 64] |= quint64(1) << (bit % 64);
    }
}

bool SelectionGridModel::isListed(qint64 id) const
{
    if (id < listedFrom_)
        return false;
    const quint64 bit = quint64(id - listedFrom_);
    return bit / 64 < listedBits_.size() && (listedBits_[bit / 64] >> (bit % 64) & 1);
}

SelectionGridModel::Place SelectionGridModel::placeOf(int row) const
{
    if (row < before_)
        return {true, row};
    if (row < before_ + common_)
        return {false, row - before_};
    return {true, row - common_};
}

SelectionGridModel::Page* SelectionGridModel::keep(QHash<int, Page>& pages, int page,
                                                   QList<GridGroup> rows) const
{
    if (listedPages_.size() + commonPages_.size() >= kKeptPages) {
        // Let go of the page used longest ago, in either part.
        QHash<int, Page>* oldestPages = nullptr;
        int oldest = 0;
        quint64 oldestUse = ~quint64(0);
        for (QHash<int, Page>* part : {&listedPages_, &commonPages_})
            for (auto it = part->cbegin(); it != part->cend(); ++it)
                if (it->used < oldestUse) {
                    oldestUse = it->used;
                    oldestPages = part;
                    oldest = it.key();
                }
        if (oldestPages)
            oldestPages->remove(oldest);
    }
    Page& kept = pages[page];
    kept.rows = std::move(rows);
    kept.used = ++useClock_;
    return &kept;
}

SelectionGridModel::Page* SelectionGridModel::listedPage(int page) const
{
    auto it = listedPages_.find(page);
    if (it != listedPages_.end()) {
        it->used = ++useClock_;
        return &*it;
    }
    const QList<qint64> ids = listed_.mid(qsizetype(page) * kPageRows, kPageRows);
    QHash<qint64, GridGroup> found;
    if (!readGroupsByKey(db_, slot_, ids, found, &lastError_))
        return nullptr;
    QList<GridGroup> rows;
    rows.reserve(ids.size());
    for (qint64 id : ids)
        rows << found.value(id, GridGroup{id, {}, {}});
    return keep(listedPages_, page, std::move(rows));
}

SelectionGridModel::Page* SelectionGridModel::commonPage(int page) const
{
    auto it = commonPages_.find(page);
    if (it != commonPages_.end()) {
        it->used = ++useClock_;
        return &*it;
    }
    if (!locateCommonPage(page))
        return nullptr;
    qint64 after = commonStarts_.value(page);
    QList<GridGroup> rows;
    // The name key holds the listed groups too: read on past them until the page is full.
    while (rows.size() < kPageRows) {
        QList<GridGroup> run;
        if (!readGroupsInNameOrder(db_, serverID_, slot_, after, kPageRows, run, &lastError_))
            return nullptr;
        for (const GridGroup& group : run) {
            if (rows.size() == kPageRows)
                break;
            after = group.id;
            if (!isListed(group.id))
                rows << group;
        }
        if (run.size() < kPageRows)
            break;
    }
    if (rows.size() == kPageRows)
        commonStarts_.insert(page + 1, rows.last().id);
    return keep(commonPages_, page, std::move(rows));
}

bool SelectionGridModel::locateCommonPage(int page) const
{
    auto known = commonStarts_.upperBound(page);
    --known; // page 0 is always known
    if (known.key() == page)
        return true;
    // Walk the name key from the nearest page known before, noting every page start passed.
    int at = known.key() * kPageRows;
    GroupNameWalk walk(db_, serverID_, known.value());
    while (walk.next()) {
        if (isListed(walk.id()))
            continue;
        if (++at % kPageRows == 0) {
            commonStarts_.insert(at / kPageRows, walk.id());
            if (at / kPageRows == page)
                return true;
        }
    }
    if (walk.failed())
        lastError_ = walk.errorText();
    return false;
}

GridGroup* SelectionGridModel::groupAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const Place place = placeOf(row);
    Page* page = place.listed ? listedPage(place.index / kPageRows)
                              : commonPage(place.index / kPageRows);
    const int at = place.index % kPageRows;
    if (!page || at >= page->rows.size())
        return nullptr;
    return &page->rows[at];
}

QString SelectionGridModel::flag(int row) const
{
    const GridGroup* group = groupAt(row);
    return group ? group->flag : QString();
}

bool SelectionGridModel::toggle(int row)
{
    GridGroup* group = groupAt(row);
    if (!group)
        return false;
    const QString flag = isFlag(group->flag, kSelected) ? kUnselected : kSelected;
    if (!setGroupFlag(db_, group->id, slot_, flag)) {
        lastError_ = QStringLiteral("the flag of group %1 was not saved").arg(group->id);
        return false;
    }
    group->flag = flag;
    emit dataChanged(index(row, 0), index(row, 0));
    return true;
}

void SelectionGridModel::countCommonPart()
{
    int groups = 0;
    if (!countGroups(db_, serverID_, groups, &lastError_))
        return;
    commonCounted_ = true;
    const int total = qMax(common_, groups - int(listed_.size()));
    if (total == common_)
        return;
    // Nothing is listed after the common part while it is being counted (its flag is no value).
    beginInsertRows({}, before_ + common_, before_ + total - 1);
    common_ = total;
    endInsertRows();
}

int SelectionGridModel::find(const QString& text, int fromRow)
{
    if (text.isEmpty())
        return -1;
    if (!commonCounted_)
        countCommonPart();
    int row = qMax(0, fromRow);
    if (row < before_) {
        const int found = findListed(text, row, before_);
        if (found >= 0)
            return found;
        row = before_;
    }
    if (row < before_ + common_) {
        const int found = findCommon(text, row - before_);
        if (found >= 0)
            return before_ + found;
        row = before_ + common_;
    }
    const int found = findListed(text, row - common_, int(listed_.size()));
    return found >= 0 ? found + common_ : -1;
}

int SelectionGridModel::findListed(const QString& text, int from, int to)
{
    for (int start = from; start < to; start += kFindRun) {
        const QList<qint64> run = listed_.mid(start, qMin(kFindRun, to - start));
        QSet<qint64> matching;
        if (!matchingKeys(db_, run, text, matching, &lastError_))
            return -1;
        for (int i = 0; i < run.size(); ++i)
            if (matching.contains(run[i]))
                return start + i;
    }
    return -1;
}

int SelectionGridModel::findCommon(const QString& text, int from)
{
    const int page = from / kPageRows;
    if (!locateCommonPage(page))
        return -1;
    int at = page * kPageRows;
    GroupNameWalk walk(db_, serverID_, commonStarts_.value(page), text);
    while (walk.next()) {
        if (isListed(walk.id()))
            continue;
        const int place = at++;
        if (at % kPageRows == 0)
            commonStarts_.insert(at / kPageRows, walk.id());
        // Groups added since the setup have no row in the grid.
        if (place >= common_)
            break;
        if (place >= from && walk.matches())
            return place;
    }
    if (walk.failed())
        lastError_ = walk.errorText();
    return -1;
}

int SelectionGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(listed_.size()) + common_;
}

int SelectionGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant SelectionGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != FlagRole)
        return {};
    const GridGroup* group = groupAt(index.row());
    if (!group)
        return {};
    if (index.column() == kGroupNameColumn)
        return role == Qt::DisplayRole ? QVariant(group->name) : QVariant();
    if (role == FlagRole)
        return group->flag;
    // Column 0 shows a picture instead of the letter.
    if (role == Qt::DecorationRole) {
        if (isFlag(group->flag, kSelected))
            return selectedPicture_;
        if (isFlag(group->flag, kUnselected))
            return unselectedPicture_;
    }
    return {};
}

QVariant SelectionGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == kSelectedColumn)
        return QStringLiteral("Selected");
    if (section == kGroupNameColumn)
        return QStringLiteral("Group Name");
    return {};
}

Qt::ItemFlags SelectionGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool SelectionGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !commonCounted_;
}

void SelectionGridModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        countCommonPart();
}
