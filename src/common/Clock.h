#pragma once
// Monotonic elapsed time. Waits and time-outs read it; tests hand in a clock they drive.
#include <QElapsedTimer>
#include <QtGlobal>

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a clock that never jumps backwards.
    virtual qint64 nowMs() const = 0;
};

class SteadyClock : public Clock {
public:
    SteadyClock() { timer_.start(); }
    qint64 nowMs() const override { return timer_.elapsed(); }

private:
    QElapsedTimer timer_;
};
