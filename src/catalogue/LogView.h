#pragma once
// The progress window's log: text lines, the newest at the end, one line a row, all rows of one
// height; the newest line is kept selected and in view. Adding a line costs the same however
// long the log is: a row's place follows from its number, so nothing is laid out again, and
// only the rows on screen are ever painted. (The list views of Qt lay out every row again after
// each row added, or recompute their headers and scroll bars at every change of the current
// row; at hundreds of lines a second either costs a posting run more time than the server takes
// to answer.)
//
// A line added is in the log at once (count, item); the view takes in the lines added since the
// last time, selects the newest and scrolls it into view once: at a pass of the event loop at
// most once in kFollowMs, and when the window paints a frame (takeNewLines). A burst of lines
// costs one selection, not one each, and a run's articles (each a pump and two waits for the
// server) take one a frame, not one each.
//
// The lines are held in a QStandardItemModel, so they read like a list widget's items. To
// assistive technology the log is a list of its lines (LogViewAccessible).
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QList>
#include <QStandardItem>
#include <QTimer>

class LogLineDelegate;
class QStandardItemModel;

class LogView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit LogView(QWidget* parent = nullptr);
    ~LogView() override;

    // The view takes new lines in at most once in this many milliseconds (once a frame of the
    // progress window).
    static constexpr int kFollowMs = 100;

    // Appends one line at the end; the view follows within kFollowMs.
    void addLine(const QString& line);
    // Takes the lines added since the last time into the view now, selects the newest, scrolls
    // it into view.
    void takeNewLines();
    void clear();
    int count() const;
    // The line in `row` (counting from 0), or null.
    QStandardItem* item(int row) const;
    int currentRow() const;
    // Makes `row` the current and only selected line and scrolls it into view.
    void setCurrentRow(int row);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The log is never edited.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    // At a pass of the event loop: takes the new lines in when kFollowMs have passed since the
    // last time, else makes sure they are taken in when they have.
    void followInTime();
    // Tells a screen reader of the lines added in these rows.
    void tellAssistiveTechnology(int first, int last);
    // The rows that fit wholly in the viewport (at least 1).
    int rowsInView() const;
    int firstRowInView() const;
    // Puts `row` at the top of the view (as far as the scroll bar goes), without the scroll
    // area's notice of a moved bar.
    void scrollToRow(int row);
    int rowAt(int y) const;
    void fitRowHeight();
    // The scroll bars' ranges and steps for the lines and the widest line.
    void fitScrollBars();
    // A painted line wider than the widest so far widens the lines (the horizontal scroll bar).
    void widenTo(int width);

    QStandardItemModel* lines_;
    LogLineDelegate* lineDelegate_;
    QList<QStandardItem*> newLines_; // added, not yet in the view
    int rowHeight_ = 1;
    int widest_ = 0; // the widest line painted so far, in pixels
    bool following_ = false; // new lines are being taken in
    QElapsedTimer sinceFollow_;
    QTimer followLater_;
};
