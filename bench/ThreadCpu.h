#pragma once
// Processor time of the calling thread, not wall time: a benchmark's figure is the program's
// cost, whatever else the machine runs meanwhile.
#include <QtGlobal>

#include <ctime>

inline qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}
