// Memory of a group download against the size of its arrivals, as the user runs it: a list of
// N groups into the real progress window, shown, and its import, once with arrivals of 64 KiB
// (the reference) and then with arrivals of one byte each, in the same process. The arrivals are
// handed to the window's reply handler as the socket would hand them (loopback cannot be made
// to deliver one byte an arrival). Read for each: the heap in use when the import begins (with
// nothing kept per arrival it is the same for both runs) and the peak resident memory.
// Run by hand: QT_QPA_PLATFORM=offscreen ./bench_download_arrivals [N]
#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "store/DatabaseConnection.h"

#include "BenchSupport.h"
#include "FakeNntpServer.h"
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <malloc.h>

namespace {

struct RunFigures {
    double seconds = -1;
    qint64 arrivals = 0;
    qint64 listFileBytes = 0;
    long peakAtImport = 0;   // KiB, when the import starts
    long heapAtImport = 0;   // KiB of heap in use then
    QString message;
};

RunFigures downloadInArrivals(int groups, qsizetype arrivalSize)
{
    TempProgramDir dir;
    RunFigures figures;
    if (!createDatabaseFile(dir.paths().databaseFile()))
        return figures;
    QByteArray list;
    for (int i = 0; i < groups; ++i)
        list += "alt.bench.group" + QByteArray::number(i) + " 0000000010 0000000001 y\r\n";
    list += ".\r\n";
    FakeNntpServer server;
    server.onCommand = [](FakeNntpServer& s, const QByteArray& line) {
        if (!line.toUpper().startsWith("LIST"))
            return false;
        s.send("215 list of newsgroups follows\r\n");
        return true;
    };
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    QWidget wizard;
    frmWS ws(pump);
    ServerWork work(ws, prompter, pump, clock, dir.paths());
    ws.setWork(&work);
    ws.setWizard(&wizard);
    ServerConnection connection;
    connection.port = server.port();
    prompter.onCall = [&](const PromptCall& call) {
        figures.message = call.text;
        figures.listFileBytes = QFileInfo(dir.paths().listFile()).size();
    };
    QObject::connect(&ws, &QWidget::windowTitleChanged, &ws, [&figures](const QString& title) {
        if (title == QStringLiteral("Importing Groups into DB..."))
        {
            figures.peakAtImport = peakRssKiB();
            const struct mallinfo2 heap = mallinfo2();
            figures.heapAtImport = long((heap.uordblks + heap.hblkhd) / 1024);
        }
    });
    ws.show();
    work.downloadGroups(QStringLiteral("127.0.0.1"), connection, {}, {}, 1, 30);
    // The reply to MODE READER may have ended the wait: the list begins with its status line.
    while (QFileInfo(dir.paths().listFile()).size() == 0)
        pump.idle();
    QElapsedTimer t;
    t.start();
    for (qsizetype at = 0; at < list.size() && figures.message.isEmpty(); at += arrivalSize) {
        work.conversation().groupDataHandler(list.mid(at, arrivalSize));
        ++figures.arrivals;
    }
    figures.seconds = t.nsecsElapsed() / 1e9;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QApplication app(argc, argv);
    const int groups = argc > 1 ? atoi(argv[1]) : 50000;
    std::printf("%d groups; peak resident memory before: %ld KiB\n", groups, peakRssKiB());
    const RunFigures reference = downloadInArrivals(groups, 64 * 1024);
    const long referencePeak = peakRssKiB();
    std::printf("  arrivals of 64 KiB: %lld arrivals, %.2f s, rw.txt %lld bytes, \"%s\"; "
                "peak %ld KiB (%ld KiB when the import began, heap %ld KiB)\n",
                static_cast<long long>(reference.arrivals), reference.seconds,
                static_cast<long long>(reference.listFileBytes), qPrintable(reference.message),
                referencePeak, reference.peakAtImport, reference.heapAtImport);
    const RunFigures bytes = downloadInArrivals(groups, 1);
    const long bytesPeak = peakRssKiB();
    std::printf("  arrivals of 1 byte: %lld arrivals, %.2f s, rw.txt %lld bytes, \"%s\"; "
                "peak %ld KiB (%ld KiB when the import began, heap %ld KiB)\n",
                static_cast<long long>(bytes.arrivals), bytes.seconds,
                static_cast<long long>(bytes.listFileBytes), qPrintable(bytes.message), bytesPeak,
                bytes.peakAtImport, bytes.heapAtImport);
    std::printf("  peak raised by the one-byte run: %ld KiB (%.1f bytes an arrival)\n",
                bytesPeak - referencePeak,
                bytes.arrivals ? (bytesPeak - referencePeak) * 1024.0 / bytes.arrivals : 0.0);
    return 0;
}
