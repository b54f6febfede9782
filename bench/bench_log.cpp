// The progress window's log at the pace of a posting run, in the real window (frmWS, shown):
// the processor time per article's worth of log (two lines, the status caption and the two
// pumps of the waits) while the log holds few lines and while it holds many. (Processor time of
// this thread, not wall time: the figure is the window's cost, whatever else the machine runs.) References in the same run: the
// pumps alone, and a plain QListWidget of the same size that adds each line and selects it
// (addItem, setCurrentRow), as the log did before.
//
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_log [articles]
#include "catalogue/frmWS.h"
#include "common/EventPump.h"

#include "ShownWindow.h"
#include "ThreadCpu.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

// A log under test: add a line (and select it, where the log does that itself), clear, count.
struct Log {
    std::function<void(const QString&)> add;
    std::function<void()> clear;
    std::function<int()> count;
};

// Fills the log with `lines` lines.
void fill(const Log& log, EventPump& pump, int lines)
{
    log.clear();
    for (int i = 0; i < lines; ++i)
        log.add(QStringLiteral("filler %1").arg(i));
    pump.pump();
}

// Microseconds per article as a posting run logs it: a line, a pump (the wait for the reply to
// POST), a line and the status caption, a pump (the wait for the reply to the article). The log
// is held between `low` and `high` lines: past `high` it is filled to `low` again, outside the
// time taken. With `withLines` false only the pumps.
double articles(const Log& log, const std::function<void(const QString&)>& status,
                EventPump& pump, int n, int low, int high, bool withLines = true)
{
    fill(log, pump, low);
    qint64 ns = 0;
    for (int i = 0; i < n; ++i) {
        if (log.count() > high)
            fill(log, pump, low);
        const qint64 start = threadCpuNs();
        if (withLines)
            log.add(QStringLiteral("Posting to : rw.bench.g%1").arg(i));
        pump.pump();
        if (withLines) {
            log.add(QStringLiteral("    Subject: the benchmark's subject"));
            status(QStringLiteral("%1 of %2 groups posted.").arg(i).arg(n));
        }
        pump.pump();
        ns += threadCpuNs() - start;
    }
    return ns / 1e3 / n;
}

} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    ShownWindow shown;
    frmWS& ws = shown.ws;
    EventPump& pump = shown.pump;
    QListWidget list;
    list.setGeometry(ws.List1->geometry());
    list.show();
    if (!QTest::qWaitForWindowExposed(&ws) || !QTest::qWaitForWindowExposed(&list))
        std::printf("(a window was not exposed)\n");

    const Log window{[&](const QString& line) { ws.addLogLine(line); }, [&] { ws.clearLog(); },
                     [&] { return ws.logLineCount(); }};
    const auto windowStatus = [&](const QString& text) { ws.setStatus(text); };
    const Log listWidget{[&](const QString& line) {
                             list.addItem(line);
                             list.setCurrentRow(list.count() - 1);
                         },
                         [&] { list.clear(); }, [&] { return int(list.count()); }};
    const auto noStatus = [](const QString&) {};

    for (int round = 1; round <= 3; ++round) {
        const double idle = articles(window, windowStatus, pump, n, 0, 999, false);
        const double fewLines = articles(window, windowStatus, pump, n, 10, 100);
        const double manyLines = articles(window, windowStatus, pump, n, 900, 999);
        std::printf("round %d: frmWS per article: pumps alone %.1f us; log of 10 to 100 lines "
                    "%.1f us, of 900 to 999 lines %.1f us (%.2f times)\n",
                    round, idle, fewLines, manyLines, manyLines / fewLines);
        const int listN = std::min(n, 300);
        const double listFew = articles(listWidget, noStatus, pump, listN, 10, 100);
        const double listMany = articles(listWidget, noStatus, pump, listN, 900, 999);
        std::printf("round %d: QListWidget as the log was: log of 10 to 100 lines %.1f us, of 900 "
                    "to 999 lines %.1f us (%.2f times)\n",
                    round, listFew, listMany, listMany / listFew);
    }
    return 0;
}
