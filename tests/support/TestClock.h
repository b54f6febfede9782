#pragma once
// A clock that tests drive. Each reading moves it on by stepMs, so a waiting loop that reads
// the clock once a round reaches a 45-second time-out in 45000/stepMs rounds, not in 45 s.
#include "common/Clock.h"

class TestClock : public Clock {
public:
    explicit TestClock(qint64 stepMs = 0) : stepMs(stepMs) {}
    qint64 nowMs() const override
    {
        const qint64 t = now;
        now += stepMs;
        return t;
    }
    void advance(qint64 ms) { now += ms; }

    mutable qint64 now = 0;
    qint64 stepMs;
};
