#include "catalogue/LogView.h"

#include "catalogue/LogViewAccessible.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <limits>

namespace {
// Room left and right of a line's text, in pixels.
constexpr int kTextMargin = 3;

// Sets a scroll bar's range from 0 to `max`. The scroll area hears of a new range through a
// queued notice, one wake-up of the event loop for every line a run logs; it needs it only when
// the bar is to appear or disappear, so otherwise the change is made quietly (when the value
// stays in range, since a clamped value must still scroll the view).
void setRange(QScrollBar* bar, int max)
{
    const bool visibilityChanges = (bar->maximum() > 0) != (max > 0);
    if (visibilityChanges || bar->value() > max) {
        bar->setRange(0, max);
        return;
    }
    const QSignalBlocker quiet(bar);
    bar->setRange(0, max);
}
} // namespace

// Paints one line: in the selection's colours when it is selected, the text on one line from
// the left, a focus frame on the current line while the view has the focus. The text is drawn
// from its baseline, not laid out in a box (which would look for places to break it, the larger
// part of the cost of a line); its width is measured for the horizontal scroll bar only when the
// line may be wider than `knownWidth`, the widest the view has room for or has seen.
class LogLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    mutable int widestPainted = 0;
    int knownWidth = 0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled)
                                               ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active)
                                               ? QPalette::Active
                                               : QPalette::Inactive;
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        const QFontMetrics& metrics = option.fontMetrics;
        QString text = index.data(Qt::DisplayRole).toString();
        // One line, as a list box shows it, whatever the text holds.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        const int baseline =
            option.rect.top() + (option.rect.height() - metrics.height()) / 2 + metrics.ascent();
        painter->drawText(QPoint(option.rect.left() + kTextMargin, baseline), text);
        const int mostWidth = int(std::min<qint64>(text.size() * qint64(metrics.maxWidth()),
                                                   std::numeric_limits<int>::max() / 2));
        if (mostWidth + 2 * kTextMargin > std::max(knownWidth, widestPainted))
            widestPainted = std::max(widestPainted,
                                     metrics.horizontalAdvance(text) + 2 * kTextMargin);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.backgroundColor =
                option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
            const QWidget* widget = option.widget;
            (widget ? widget->style() : QApplication::style())
                ->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }
};

LogView::LogView(QWidget* parent)
    : QAbstractItemView(parent), lines_(new QStandardItemModel(0, 1, this)),
      lineDelegate_(new LogLineDelegate(this))
{
    setModel(lines_);
    setItemDelegate(lineDelegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    // The vertical scroll bar counts rows, the horizontal one pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    fitRowHeight();
    static const bool accessible = [] {
        QAccessible::installFactory(logViewAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    // Every pass of the event loop (every pump, every round of a wait) begins with one of
    // these signals; the new lines are taken in then, once a frame. (Posting an event for it
    // would wake the event loop through the system once more for every line.)
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, &LogView::followInTime);
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &LogView::followInTime);
    }
    followLater_.setSingleShot(true);
    connect(&followLater_, &QTimer::timeout, this, &LogView::takeNewLines);
}

LogView::~LogView()
{
    qDeleteAll(newLines_);
}

void LogView::addLine(const QString& line)
{
    newLines_.append(new QStandardItem(line)); // never edited: edit() refuses
}

void LogView::followInTime()
{
    if (newLines_.isEmpty())
        return;
    const qint64 since = sinceFollow_.isValid() ? sinceFollow_.elapsed() : kFollowMs;
    if (since >= kFollowMs)
        takeNewLines();
    else if (!followLater_.isActive())
        followLater_.start(int(kFollowMs - since));
}

void LogView::takeNewLines()
{
    if (newLines_.isEmpty())
        return;
    sinceFollow_.start();
    if (followLater_.isActive())
        followLater_.stop();
    const int first = lines_->rowCount();
    lines_->invisibleRootItem()->appendRows(newLines_);
    newLines_.clear();
    fitScrollBars();
    following_ = true;
    setCurrentRow(lines_->rowCount() - 1);
    following_ = false;
    viewport()->update();
    if (QAccessible::isActive())
        tellAssistiveTechnology(first, lines_->rowCount() - 1);
}

// The new lines are there and the newest is the selected one.
void LogView::tellAssistiveTechnology(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        QAccessibleEvent created(this, QAccessible::ObjectCreated);
        created.setChild(row);
        QAccessible::updateAccessibility(&created);
    }
    QAccessibleEvent selected(this, QAccessible::Selection);
    selected.setChild(last);
    QAccessible::updateAccessibility(&selected);
}

void LogView::clear()
{
    qDeleteAll(newLines_);
    newLines_.clear();
    lines_->removeRows(0, lines_->rowCount());
    widest_ = 0;
    horizontalScrollBar()->setValue(0);
    updateGeometries();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent emptied(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&emptied);
    }
}

int LogView::count() const
{
    return lines_->rowCount() + int(newLines_.size());
}

QStandardItem* LogView::item(int row) const
{
    const int shown = lines_->rowCount();
    if (row < shown)
        return lines_->item(row);
    return newLines_.value(row - shown);
}

int LogView::currentRow() const
{
    return currentIndex().row();
}

void LogView::setCurrentRow(int row)
{
    const QModelIndex index = lines_->index(row, 0);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

bool LogView::edit(const QModelIndex&, EditTrigger, QEvent*)
{
    return false;
}

void LogView::fitRowHeight()
{
    rowHeight_ = std::max(1, fontMetrics().height() + 2);
    updateGeometries();
}

void LogView::changeEvent(QEvent* event)
{
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitRowHeight();
}

int LogView::rowsInView() const
{
    return std::max(1, viewport()->height() / rowHeight_);
}

int LogView::firstRowInView() const
{
    return verticalScrollBar()->value();
}

int LogView::rowAt(int y) const
{
    return firstRowInView() + (y >= 0 ? y / rowHeight_ : -1);
}

QRect LogView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != lines_)
        return {};
    const int width = std::max(widest_, viewport()->width());
    return {-horizontalOffset(), (index.row() - firstRowInView()) * rowHeight_, width,
            rowHeight_};
}

void LogView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const int first = firstRowInView();
    const int rows = rowsInView();
    switch (hint) {
    case PositionAtTop:
        scrollToRow(row);
        break;
    case PositionAtBottom:
        scrollToRow(row - rows + 1);
        break;
    case PositionAtCenter:
        scrollToRow(row - rows / 2);
        break;
    case EnsureVisible:
        if (row < first)
            scrollToRow(row);
        else if (row >= first + rows)
            scrollToRow(row - rows + 1);
        break;
    }
}

// The scroll area hears of a moved bar through its valueChanged signal and answers each move by
// starting a zero-time timer on both bars (for styles whose bars fade), which keeps the next
// wait of the event loop from sleeping: a run scrolls the log once for every line. The view
// scrolls itself instead; a bar the user drags still goes the usual way.
void LogView::scrollToRow(int row)
{
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    {
        const QSignalBlocker quiet(bar);
        bar->setValue(row);
    }
    if (bar->value() != before)
        scrollContentsBy(0, (before - bar->value()) * rowHeight_);
}

QModelIndex LogView::indexAt(const QPoint& point) const
{
    const int row = rowAt(point.y());
    if (point.y() < 0 || row >= lines_->rowCount())
        return {};
    return lines_->index(row, 0);
}

QModelIndex LogView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int last = lines_->rowCount() - 1;
    if (last < 0)
        return {};
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    int to = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        to = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        to = row + 1;
        break;
    case MovePageUp:
        to = row - rowsInView();
        break;
    case MovePageDown:
        to = row + rowsInView();
        break;
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = last;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return lines_->index(std::clamp(to, 0, last), 0);
}

int LogView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int LogView::verticalOffset() const
{
    return firstRowInView() * rowHeight_;
}

bool LogView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void LogView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const int last = lines_->rowCount() - 1;
    if (last < 0)
        return;
    const QRect r = rect.normalized();
    const int from = std::clamp(rowAt(r.top()), 0, last);
    const int to = std::clamp(rowAt(r.bottom()), 0, last);
    selectionModel()->select(QItemSelection(lines_->index(from, 0), lines_->index(to, 0)),
                             command);
}

QRegion LogView::visualRegionForSelection(const QItemSelection& selection) const
{
    // Only the part of each selected range that is on screen.
    const int first = firstRowInView();
    const int last = first + rowsInView();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top <= bottom)
            region += visualRect(lines_->index(top, 0)).united(visualRect(lines_->index(bottom, 0)));
    }
    return region;
}

// The view's own answer to a new current line repaints the old and the new line and scrolls
// the new one into view; while new lines are taken in, the whole viewport is repainted and the
// newest line scrolled to anyway, so only what else it does is done here. (A hidden view, and a
// view read by assistive technology, get the full answer.)
void LogView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (!following_ || !isVisible() || QAccessible::isActive()) {
        QAbstractItemView::currentChanged(current, previous);
        return;
    }
    setAttribute(Qt::WA_InputMethodEnabled,
                 current.isValid() && (current.flags() & Qt::ItemIsEditable));
}

// Likewise the repainting of the lines whose selection changed.
void LogView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!following_ || !isVisible() || QAccessible::isActive())
        QAbstractItemView::selectionChanged(selected, deselected);
}

void LogView::updateGeometries()
{
    fitScrollBars();
    QAbstractItemView::updateGeometries();
}

// The item view's own part of updateGeometries (editors, which the log has none of, and a
// zero-time timer to fetch more rows, which its model never has) is left out here.
void LogView::fitScrollBars()
{
    QScrollBar* v = verticalScrollBar();
    v->setSingleStep(1);
    v->setPageStep(rowsInView());
    setRange(v, std::max(0, lines_->rowCount() - rowsInView()));
    QScrollBar* h = horizontalScrollBar();
    h->setSingleStep(std::max(1, rowHeight_));
    h->setPageStep(viewport()->width());
    setRange(h, std::max(0, widest_ - viewport()->width()));
}

void LogView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void LogView::widenTo(int width)
{
    if (width <= widest_)
        return;
    widest_ = width;
    updateGeometries();
}

void LogView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const int first = std::max(0, rowAt(event->rect().top()));
    const int last = std::min(lines_->rowCount() - 1, rowAt(event->rect().bottom()));
    lineDelegate_->widestPainted = 0;
    lineDelegate_->knownWidth = std::max(widest_, viewport()->width());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = lines_->index(row, 0);
        QStyleOptionViewItem o = option;
        o.rect = visualRect(index);
        if (selectionModel()->isSelected(index))
            o.state |= QStyle::State_Selected;
        if (index == current && hasFocus())
            o.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, o, index);
    }
    // Widened after this painting; the scroll bar's change paints the view again.
    const int widest = lineDelegate_->widestPainted;
    if (widest > widest_)
        QMetaObject::invokeMethod(this, [this, widest] { widenTo(widest); }, Qt::QueuedConnection);
}
