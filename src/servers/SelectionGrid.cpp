#include "servers/SelectionGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

SelectionGrid::SelectionGrid(QWidget* parent) : QTableView(parent)
{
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
