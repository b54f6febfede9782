#pragma once
// One timed step of a benchmark, printed as a line: what it did, how long, and its result.
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <functional>

inline void timed(const char* what, const std::function<QString()>& work)
{
    QElapsedTimer timer;
    timer.start();
    const QString result = work();
    std::printf("%-44s %8.1f ms   %s\n", what, timer.nsecsElapsed() / 1e6, qPrintable(result));
}
