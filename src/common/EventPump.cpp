#include "common/EventPump.h"

#include <QCoreApplication>
#include <QEventLoop>

EventPump::EventPump(int wakeMs)
{
    // A running timer guarantees that the blocking wait in idle() wakes up regularly.
    wake_.setInterval(wakeMs);
    wake_.setTimerType(Qt::PreciseTimer);
}

void EventPump::pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void EventPump::idle()
{
    // The one-argument form blocks until an event arrives; the two-argument form with a time
    // limit does not block at all on Qt 6.4 and would burn a core.
    if (!wake_.isActive())
        wake_.start();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void selectEventDispatcher()
{
    qputenv("QT_NO_GLIB", "1");
}
