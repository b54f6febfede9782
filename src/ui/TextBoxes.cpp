#include "ui/TextBoxes.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

class HighlightOnFocus : public QObject {
public:
    explicit HighlightOnFocus(QLineEdit* box) : QObject(box), box_(box) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            highlight(box_);
            // A mouse click places the cursor after the focus arrives: select again once the
            // click has been handled.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
                QPointer<QLineEdit> box = box_;
                QTimer::singleShot(0, box_, [box] {
                    if (box)
                        highlight(box);
                });
            }
        }
        return false;
    }

private:
    QLineEdit* box_;
};

class QuoteKeyFilter : public QObject {
public:
    explicit QuoteKeyFilter(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        return text == QLatin1String("'") || text == QLatin1String("\"");
    }
};

} // namespace

void highlight(QLineEdit* box)
{
    box->setSelection(0, box->text().size());
}

void highlightOnFocus(QLineEdit* box)
{
    box->installEventFilter(new HighlightOnFocus(box));
}

void discardTypedQuotes(QWidget* box)
{
    box->installEventFilter(new QuoteKeyFilter(box));
}
