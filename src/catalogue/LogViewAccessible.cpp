#include "catalogue/LogViewAccessible.h"

#include "catalogue/LogView.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

namespace {
// One line of the log. It reads the line when asked, so it holds no copy of the text.
class LogLineAccessible : public QAccessibleInterface {
public:
    LogLineAccessible(LogView* view, int row) : view_(view), row_(row) {}

    bool isValid() const override { return view_ && row_ < view_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return view_ ? view_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        const QStandardItem* line = view_->item(row_);
        return line ? line->text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = view_->visualRect(view_->model()->index(row_, 0));
        return r.isValid() ? QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.selectable = true;
        if (!isValid())
            return s;
        s.selected = view_->currentRow() == row_;
        const int first = view_->verticalScrollBar()->value();
        const QRect r = view_->visualRect(view_->model()->index(row_, 0));
        s.offscreen = row_ < first || !r.isValid() || !view_->viewport()->rect().intersects(r);
        s.invisible = !view_->isVisible();
        return s;
    }

    LogView* view() const { return view_; }
    int row() const { return row_; }

private:
    QPointer<LogView> view_;
    int row_;
};

// The log as a list. The line interfaces are made when asked for and kept (by their ids) until
// the log's own interface goes.
class LogViewAccessible : public QAccessibleWidget {
public:
    explicit LogViewAccessible(LogView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~LogViewAccessible() override
    {
        // A line's interface may have gone already when the whole cache is emptied at exit.
        for (QAccessible::Id id : std::as_const(lines_))
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return view() ? view()->count() : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const auto found = lines_.constFind(index); found != lines_.cend())
            return QAccessible::accessibleInterface(*found);
        auto* line = new LogLineAccessible(view(), index);
        lines_.insert(index, QAccessible::registerAccessibleInterface(line));
        return line;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* line = dynamic_cast<const LogLineAccessible*>(child);
        return line && line->view() == view() && line->isValid() ? line->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!view())
            return nullptr;
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return view() && view()->hasFocus() ? child(view()->currentRow()) : nullptr;
    }

private:
    LogView* view() const { return static_cast<LogView*>(widget()); }

    mutable QHash<int, QAccessible::Id> lines_;
};
} // namespace

QAccessibleInterface* logViewAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("LogView"))
        if (auto* view = qobject_cast<LogView*>(object))
            return new LogViewAccessible(view);
    return nullptr;
}
