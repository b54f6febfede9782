// The progress window's bar and figures of a run over several connections, in the real window
// (frmWS, shown): the processor time of 1000 reports, each followed by a pump (the wait for the
// next reply), as a run of 4 connections makes them. Once back to back (all within a few
// frames), once paced at one report every 2 ms (a run of 500 articles/s; the repaints it needs
// included). References in the same run: the pumps (or the paced waits) alone; the status
// caption set to a new text at every report (what a one-connection run does per article); a
// plain QProgressBar and QLabel handed every report.
//
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_runprogress [reports]
#include "catalogue/RunProgressText.h"
#include "catalogue/frmWS.h"
#include "common/EventPump.h"

#include "ShownWindow.h"
#include "ThreadCpu.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

// The run's report at its i-th answered article: three articles a post, a millisecond apart.
RunProgress reportAt(int i)
{
    RunProgress p;
    p.postsTotal = 100000;
    p.postsDone = i / 3;
    p.articlesDone = i;
    p.bytesSent = qint64(i) * 400000;
    p.elapsedMs = i;
    p.connectionsInUse = 4;
    p.connections = 4;
    return p;
}

// Milliseconds of processor time for n reports, each followed by a pump, or with pacedMs > 0
// by a wait of that long in the event loop.
double cpuMs(const std::function<void(int)>& report, EventPump& pump, int n, int pacedMs)
{
    const qint64 start = threadCpuNs();
    for (int i = 1; i <= n; ++i) {
        report(i);
        if (pacedMs > 0)
            QTest::qWait(pacedMs);
        else
            pump.pump();
    }
    QTest::qWait(50); // the last report painted
    return (threadCpuNs() - start) / 1e6;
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
    QWidget plain;
    plain.resize(ws.size());
    auto* plainBar = new QProgressBar(&plain);
    plainBar->setFormat(QStringLiteral("%v of %m posts"));
    plainBar->setGeometry(40, 32, 160, 17);
    plainBar->setRange(0, 100000);
    auto* plainFigures = new QLabel(&plain);
    plainFigures->setWordWrap(true);
    plainFigures->setGeometry(8, 68, 280, 32);
    plain.show();
    if (!QTest::qWaitForWindowExposed(&ws) || !QTest::qWaitForWindowExposed(&plain))
        std::printf("(a window was not exposed)\n");

    const auto nothing = [](int) {};
    const auto status = [&](int i) { ws.setStatus(QStringLiteral("Posting article %1").arg(i)); };
    const auto window = [&](int i) { ws.showRunProgress(reportAt(i)); };
    const auto sameReport = [&](int) { ws.showRunProgress(reportAt(n)); };
    const auto plainWidgets = [&](int i) {
        const RunProgress p = reportAt(i);
        plainBar->setValue(p.postsDone);
        plainFigures->setText(runProgressText(p));
    };

    for (int round = 1; round <= 3; ++round) {
        for (int paced : {0, 2}) {
            const double alone = cpuMs(nothing, pump, n, paced);
            const double caption = cpuMs(status, pump, n, paced) - alone;
            const double reports = cpuMs(window, pump, n, paced) - alone;
            const double same = cpuMs(sameReport, pump, n, paced) - alone;
            const double plainCost = cpuMs(plainWidgets, pump, n, paced) - alone;
            std::printf("round %d, %s: %d reports cost beyond the %s (%.1f ms): frmWS %.2f ms, "
                        "the same report again %.2f ms; status caption %.2f ms, plain bar and "
                        "label %.2f ms\n",
                        round, paced ? "paced 2 ms" : "back to back", n,
                        paced ? "waits" : "pumps", alone, reports, same, caption, plainCost);
        }
    }
    return 0;
}
