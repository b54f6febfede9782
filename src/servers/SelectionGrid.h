#pragma once
// The selection window's grid: a table view that reports the mouse press, the change of the
// current row, the mouse release and key presses in the order the window's rules are written
// for. Qt moves the current row while it handles the press, before the release; the rules
// expect the change after the release. So a change that comes during a click is held back and
// reported after the release, and a click on another row toggles it once. The second click of
// a double click reports no press, as the rules expect.
#include <QTableView>

class SelectionGrid : public QTableView {
    Q_OBJECT
public:
    explicit SelectionGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Brings the row into view, leaving the columns scrolled as they are: the name column is
    // wider than the grid, and a click on it must not scroll its start out of view.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The grid's Tag: "NOREFRESH" while the window closes (the refresh then keeps the rows).
    QString Tag;

signals:
    void MouseDown();
    void RowColChange();
    void MouseUp();
    // A key pressed in the grid, with its key code; a handler that takes it sets *handled.
    void KeyDown(int keyCode, bool* handled);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Typing letters does not search the rows (that would read every group).
    void keyboardSearch(const QString&) override {}

private:
    void currentRowChanged();

    // Between a press (or the second press of a double click) and its release.
    bool inClick_ = false;
    // While the view handles a double click, which may press again on its own.
    bool inDoubleClick_ = false;
    // A change of the current row came during the click.
    bool changeHeld_ = false;
};
