// Times deleting a server of 100,000 and of 1,000,000 groups as the user does it: the real main
// window (offscreen) on step 1, the server's "&Del" clicked, Yes to the deletion and No to the
// compaction. For each size: the time until the click returns, how soon the status box was
// first painted, how often the status box and the main window were painted while the click
// ran, and the longest stretch in which neither was painted (the window stood still). In the
// same run, as the reference: the bare statement deleting the same server's groups from a
// copy of the same file.
// Run by hand: QT_QPA_PLATFORM=offscreen ./bench_delete_server [groups...]
#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "servers/ServerPanel.h"
#include "store/DatabaseConnection.h"
#include "store/GroupStatements.h"
#include "StoreShortcuts.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"
#include "wizard/frmMain.h"

#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>

namespace {

// The server "Big" with `groups` groups, and the server "Small" with a few.
bool makeCatalogue(const ProgramPaths& paths, int groups, int& bigID)
{
    if (!createDatabaseFile(paths.databaseFile()))
        return false;
    bool ok = true;
    {
        QSqlDatabase db = openConnection(paths.databaseFile(), QStringLiteral("bench-make"));
        PasswordVault vault(paths);
        int smallID = 0;
        ok = ServerStatements::insertServer(db, vault, "Big", "news.example", " ", " ", " ",
                                            &bigID)
             && ServerStatements::insertServer(db, vault, "Small", "news.example", " ", " ", " ",
                                               &smallID);
        db.transaction();
        {
            GroupAppender big(db, bigID);
            QList<QByteArray> names;
            qint32 stored = 0;
            for (int i = 0; i < groups; ++i) {
                names << QByteArray("alt.bench.hierarchy.group") + QByteArray::number(i);
                if (names.size() == 1000 || i == groups - 1) {
                    ok = big.appendAll(names, stored) && ok;
                    names.clear();
                }
            }
            GroupAppender small(db, smallID);
            ok = small.appendAll({"alt.small.one", "alt.small.two"}, stored) && ok;
        }
        ok = db.commit() && ok;
    }
    closeConnection(QStringLiteral("bench-make"));
    return ok;
}

// Notes when the status box and the main window are painted.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* main) : main_(main) { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }

    QElapsedTimer clock;
    QList<qint64> statusPaints, mainPaints;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || !clock.isValid())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        const qint64 now = clock.nsecsElapsed() / 1000;
        if (window->objectName() == QLatin1String("frmStatus"))
            note(statusPaints, now);
        else if (window == main_)
            note(mainPaints, now);
        return false;
    }

private:
    // One note per window and moment (a window paints its children one after the other).
    static void note(QList<qint64>& list, qint64 us)
    {
        if (list.isEmpty() || us - list.last() > 1000)
            list << us;
    }
    QWidget* main_;
};

// The longest time between the start, the paints and `end`, in ms.
double longestStill(QList<qint64> paints, qint64 end)
{
    std::sort(paints.begin(), paints.end());
    qint64 last = 0, longest = 0;
    for (qint64 t : paints) {
        longest = qMax(longest, t - last);
        last = t;
    }
    return double(qMax(longest, end - last)) / 1000.0;
}

void benchOne(int groups)
{
    TempProgramDir dir;
    int bigID = 0;
    if (!makeCatalogue(dir.paths(), groups, bigID)) {
        std::printf("cannot make the catalogue of %d groups\n", groups);
        return;
    }
    const QString copy = dir.paths().databaseFile() + QStringLiteral(".copy");
    QFile::copy(dir.paths().databaseFile(), copy);

    // The reference: the bare statement on a copy of the file.
    double bareMs = 0;
    {
        QSqlDatabase db = openConnection(copy, QStringLiteral("bench-bare"));
        QElapsedTimer t;
        t.start();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM tblMaster WHERE ServerID = ?"));
        q.addBindValue(bigID);
        q.exec();
        bareMs = t.nsecsElapsed() / 1e6;
    }
    closeConnection(QStringLiteral("bench-bare"));
    QFile::remove(copy);

    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    frmWS ws(pump);
    ServerWork work(ws, prompter, pump, clock, dir.paths());
    ws.setWork(&work);
    frmMain w(dir.paths(), prompter, pump, work);
    ws.setWizard(&w);
    if (!w.Form_Load()) {
        std::printf("the main window did not start\n");
        return;
    }
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::printf("the main window was not shown\n");
    w.cmdNext_Click(); // step 1
    ServerPanel& panel = *w.panel;
    panel.lstServers->setCurrentRow(0);
    prompter.answers = {true, false}; // delete; do not compact
    PaintLog log(&w);
    QElapsedTimer total;
    log.clock.start();
    total.start();
    QTest::mouseClick(panel.Command2, Qt::LeftButton);
    const qint64 endUs = log.clock.nsecsElapsed() / 1000;
    const double clickMs = total.nsecsElapsed() / 1e6;
    QList<qint64> all = log.statusPaints + log.mainPaints;
    const bool deleted = panel.lstServers->count() == 1;
    std::printf("%9d groups: Del click %8.1f ms (bare statement %7.1f ms)%s\n", groups, clickMs,
                bareMs, deleted ? "" : "  NOT DELETED");
    std::printf("                status box first painted after %6.1f ms, painted %d times, "
                "main window painted %d times\n",
                log.statusPaints.isEmpty() ? -1.0 : log.statusPaints.first() / 1000.0,
                int(log.statusPaints.size()), int(log.mainPaints.size()));
    std::printf("                longest stretch without a paint %8.1f ms\n",
                longestStill(all, endUs));
    w.hide();
}

} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << atoi(argv[i]);
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    for (int groups : sizes)
        benchOne(groups);
    return 0;
}
