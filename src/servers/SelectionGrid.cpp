#include "servers/SelectionGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {
// Shows a cell's text cut to what its width can show before the style elides it: the style
// measures every character it is given, and a name can be a thousand characters long.
class CheapElideDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Characters beyond this many cannot fit even if each were as narrow as the
        // narrowest (one more, so that a cut text still ends in the ellipsis).
        const qsizetype room = option->rect.width() / narrowest(option->font) + 1;
        if (option->text.size() > room)
            option->text.truncate(room);
    }

private:
    // The narrowest advance of the font's printable Latin-1 characters, at least one pixel.
    int narrowest(const QFont& font) const
    {
        if (known_ && font == narrowestFont_)
            return narrowest_;
        const QFontMetrics metrics(font);
        int least = metrics.horizontalAdvance(QLatin1Char(' '));
        for (int c = 0x21; c <= 0xFF; ++c)
            if (c < 0x7F || c > 0xA0)
                least = qMin(least, metrics.horizontalAdvance(QChar(c)));
        narrowestFont_ = font;
        narrowest_ = qMax(1, least);
        known_ = true;
        return narrowest_;
    }

    mutable bool known_ = false;
    mutable QFont narrowestFont_;
    mutable int narrowest_ = 1;
};
} // namespace

SelectionGrid::SelectionGrid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new CheapElideDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setWordWrap(false);
    // Every row as high as the first: nothing measures the rows one by one.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setStretchLastSection(false);
}

void SelectionGrid::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &SelectionGrid::currentRowChanged);
}

void SelectionGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* columns = horizontalScrollBar();
    const int left = columns->value();
    QTableView::scrollTo(index, hint);
    columns->setValue(left);
}

void SelectionGrid::mousePressEvent(QMouseEvent* event)
{
    if (!inDoubleClick_) {
        inClick_ = true;
        emit MouseDown();
    }
    QTableView::mousePressEvent(event);
}

void SelectionGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double click as this event alone.
    inClick_ = true;
    inDoubleClick_ = true;
    QTableView::mouseDoubleClickEvent(event);
    inDoubleClick_ = false;
}

void SelectionGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    const bool click = inClick_;
    inClick_ = false;
    if (!click)
        return;
    emit MouseUp();
    if (changeHeld_) {
        changeHeld_ = false;
        emit RowColChange();
    }
}

void SelectionGrid::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    emit KeyDown(event->key(), &handled);
    if (handled)
        event->accept();
    else
        QTableView::keyPressEvent(event);
}

void SelectionGrid::currentRowChanged()
{
    if (inClick_)
        changeHeld_ = true;
    else
        emit RowColChange();
}
