#pragma once
// Driving the modal windows a test opens with a click: a short timer finds the active modal
// window and hands it to the next step of a script, so the click that blocks in the window's
// exec() returns once the step has closed it.
#include <QApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers modal windows as they open: each new one gets the next step. A window that opens
// when no step is left, or after the test has failed, is closed and noted, and a window that
// a step left open is closed after a while, so a test never hangs on a modal window.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    ModalScript()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }
    ~ModalScript() override { timer_.stop(); }

    ModalScript& then(Step step)
    {
        steps_.append(std::move(step));
        return *this;
    }
    // Every step has been given its window.
    bool done() const { return steps_.isEmpty(); }
    // Windows that came when no step was left, or were left open by their step.
    QStringList unexpected;

private:
    void tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (isHandled(w)) {
            // A step that forgot its window: close it once the step has had time enough.
            if (w == current_ && ++ticksOnCurrent_ > kTicksBeforeClosing) {
                unexpected << w->objectName() + QStringLiteral(" left open");
                w->close();
            }
            return;
        }
        handled_.append(w);
        current_ = w;
        ticksOnCurrent_ = 0;
        if (steps_.isEmpty() || QTest::currentTestFailed()) {
            unexpected << w->objectName();
            w->close();
            return;
        }
        Step step = steps_.takeFirst();
        QPointer<QWidget> target = w;
        // Run outside this tick: a step that opens a further modal window blocks in it, and
        // the next window must still be answered.
        QTimer::singleShot(0, w, [step, target] {
            if (target)
                step(target);
        });
    }

    bool isHandled(QWidget* w) const
    {
        for (const QPointer<QWidget>& h : handled_)
            if (h == w)
                return true;
        return false;
    }

    static constexpr int kTicksBeforeClosing = 1500;
    QTimer timer_;
    QList<Step> steps_;
    QList<QPointer<QWidget>> handled_;
    QPointer<QWidget> current_;
    int ticksOnCurrent_ = 0;
};

// The open top-level window named `name`, or null.
template <typename W = QWidget> W* openWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return qobject_cast<W*>(w);
    return nullptr;
}
