// Times the group selection window on one server of 100,000 and of 1,000,000 groups, as the user
// runs it: the real window (offscreen), the keyword typed and the buttons clicked through QTest.
// For each size: opening the window to its first painted screen (a new list, and a list that
// already holds a few hundred groups), a keyword Select, Select of "<All>", a keyword Unselect
// after it, Refresh, and a Find that lands on the last row; after each, the memory the process
// holds above the same window opened on a server without groups. In the same run, as
// references: one bare pass of SQLite over the server's flags (the least a count of a list
// costs), and the grid as a QSqlQueryModel over the whole sorted query, to its first screen and
// to the last row.
// Run by hand: QT_QPA_PLATFORM=offscreen ./bench_select [groups...]
#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "servers/SelectionGrid.h"
#include "servers/SelectionGridModel.h"
#include "servers/ServerPanel.h"
#include "servers/WizardLink.h"
#include "servers/frmSelect.h"
#include "store/DatabaseConnection.h"
#include "store/GroupStatements.h"
#include "StoreShortcuts.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"

#include "BenchSupport.h"
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {

class BenchWizardLink : public WizardLink {
public:
    QString tag() const override { return tag_; }
    void setTag(const QString& text) override { tag_ = text; }
    bool newServer() const override { return newServer_; }
    void setNewServer(bool added) override { newServer_ = added; }
    UserParms userParms() const override { return parms_; }
    void keepUserParms(const UserParms& parms) override { parms_ = parms; }
    QSqlDatabase mainDatabase() const override { return db_; }
    void setPostTo(const QString&) override {}
    QWidget* wizardWindow() override { return &window_; }

private:
    QString tag_;
    bool newServer_ = false;
    UserParms parms_;
    QSqlDatabase db_;
    QWidget window_;
};

// Names as a large server lists them: a hierarchy, unsorted.
QStringList groupNames(int count)
{
    static const char* const tops[] = {"alt", "comp", "rec", "sci", "misc", "news", "soc",
                                       "talk", "de", "fr", "uk", "it", "nl", "japan", "humanities"};
    static const char* const middles[] = {"binaries", "pictures", "lang", "music", "games",
                                          "sport", "os", "culture", "test", "answers", "sources",
                                          "politics", "arts", "fan", "d", "discuss"};
    std::mt19937 rng(11);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString name = QLatin1String(tops[rng() % std::size(tops)]);
        const int depth = 1 + int(rng() % 3);
        for (int d = 0; d < depth; ++d)
            name += QLatin1Char('.') + QLatin1String(middles[rng() % std::size(middles)]);
        name += QStringLiteral(".g%1").arg(i);
        // Some servers list a few names with capitals.
        if (i % 7 == 0)
            name[0] = name[0].toUpper();
        names << name;
    }
    std::shuffle(names.begin(), names.end(), rng);
    return names;
}

struct Catalogue {
    TempProgramDir dir;
    int serverID = 0;
    int emptyServerID = 0;
    QString lastName;
};

bool makeCatalogue(Catalogue& c, int groups)
{
    const QString path = c.dir.paths().databaseFile();
    if (!createDatabaseFile(path))
        return false;
    bool ok = true;
    {
        QSqlDatabase db = openConnection(path, QStringLiteral("bench-make"));
        PasswordVault vault(c.dir.paths());
        ok = ServerStatements::insertServer(db, vault, "Big", "news.example", " ", " ", " ",
                                            &c.serverID)
             && ServerStatements::insertServer(db, vault, "Empty", "news.example", " ", " ", " ",
                                               &c.emptyServerID);
        QStringList names = groupNames(groups);
        // Stored as the import stores them.
        QList<QByteArray> bytes;
        bytes.reserve(names.size());
        for (const QString& name : names)
            bytes << name.toUtf8();
        db.transaction();
        qint32 stored = 0;
        {
            GroupAppender appender(db, c.serverID);
            ok = appender.appendAll(bytes, stored) && stored == bytes.size() && ok;
        }
        ok = db.commit() && ok;
        // A list of slot 3 that already holds a few hundred groups.
        QSqlQuery q(db);
        q.exec(QStringLiteral("UPDATE tblMaster SET List3 = 'Y' WHERE ID % 3001 = 7"));
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        c.lastName = names.isEmpty() ? QString() : names.last();
    }
    closeConnection(QStringLiteral("bench-make"));
    return ok;
}

// Everything the window needs around it.
struct Room {
    explicit Room(const ProgramPaths& paths)
        : ws(pump), work(ws, prompter, pump, clock, paths),
          panel(wizard, paths, prompter, pump, work)
    {
        ws.setWork(&work);
        panel.lstServers->addItem(QStringLiteral("Big"));
        panel.lstServers->setCurrentRow(0);
        panel.lstSelected->addItem(QStringLiteral("Bench  (0)"));
        panel.lstSelected->setCurrentRow(0);
    }
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    frmWS ws;
    ServerWork work;
    BenchWizardLink wizard;
    ServerPanel panel;
};

// Counts the grid's paints, to tell when a screen has been shown.
class PaintWatch : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void waitForPaint(PaintWatch& watch, int before)
{
    for (int guard = 0; watch.paints == before && guard < 1000; ++guard)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void line(const char* what, double ms, double mib, const QString& note = {})
{
    std::printf("  %-46s %9.1f ms %8.1f MiB  %s\n", what, ms, mib, qPrintable(note));
    std::fflush(stdout);
}

double elapsedMs(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Opens the window on `serverID` and `slot` to its first painted screen.
std::unique_ptr<frmSelect> openWindow(Room& room, const QString& path, int slot, int serverID,
                                      PaintWatch& watch, double& ms)
{
    QElapsedTimer t;
    t.start();
    auto w = std::make_unique<frmSelect>(room.panel, room.wizard, room.prompter, room.pump);
    w->dbGrid1->viewport()->installEventFilter(&watch);
    const int before = watch.paints;
    w->main(path, qint16(slot), qint16(serverID));
    w->show();
    waitForPaint(watch, before);
    ms = elapsedMs(t);
    return w;
}

void typeKeyword(frmSelect& w, const QString& keyword)
{
    QLineEdit* edit = w.cmbSelect[0]->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, keyword);
}

// A click on a button, until the grid has painted what the action left.
double clickAndWait(frmSelect& w, QPushButton* button, PaintWatch& watch)
{
    QElapsedTimer t;
    t.start();
    const int before = watch.paints;
    QTest::mouseClick(button, Qt::LeftButton);
    w.dbGrid1->viewport()->update();
    waitForPaint(watch, before);
    return elapsedMs(t);
}

void benchSize(int groups)
{
    std::printf("\n%d groups on one server (stored unsorted)\n", groups);
    Catalogue c;
    QElapsedTimer t;
    t.start();
    if (!makeCatalogue(c, groups)) {
        std::printf("  could not make the catalogue\n");
        return;
    }
    std::printf("  (catalogue made in %.1f s)\n", elapsedMs(t) / 1000);
    const QString path = c.dir.paths().databaseFile();
    Room room(c.dir.paths());
    PaintWatch watch;

    // The window's own memory: open on a server without groups.
    double ms = 0;
    double own = 0;
    {
        auto w = openWindow(room, path, 1, c.emptyServerID, watch, ms);
        own = residentMiB();
        line("window on a server without groups", ms, own, QStringLiteral("(the window's own)"));
    }

    // The floor: one bare pass over the server's flags.
    {
        QSqlDatabase db = openConnection(path, QStringLiteral("bench-floor"));
        QSqlQuery q(db);
        t.restart();
        q.exec(QStringLiteral("SELECT count(*) FROM tblMaster NOT INDEXED WHERE ServerID = %1 "
                              "AND List1 = 'Y'")
                   .arg(c.serverID));
        q.next();
        line("reference: one bare SQLite pass over the flags", elapsedMs(t), 0);
    }
    closeConnection(QStringLiteral("bench-floor"));

    {
        auto w = openWindow(room, path, 3, c.serverID, watch, ms);
        line("open to first screen, list of a few hundred", ms, residentMiB() - own,
             w->lblStatus->text());
    }
    auto w = openWindow(room, path, 1, c.serverID, watch, ms);
    line("open to first screen, new list", ms, residentMiB() - own,
         QStringLiteral("%1 rows").arg(w->groups().rowCount()));
    w->activateWindow();

    typeKeyword(*w, QStringLiteral("binaries"));
    ms = clickAndWait(*w, w->cmdAction[4], watch);
    line("Select \"binaries\" (statement and refresh)", ms, residentMiB() - own,
         w->lblStatus->text());

    typeKeyword(*w, QStringLiteral("<All>"));
    ms = clickAndWait(*w, w->cmdAction[4], watch);
    line("Select \"<All>\" (statement and refresh)", ms, residentMiB() - own,
         w->lblStatus->text());

    typeKeyword(*w, QStringLiteral("binaries"));
    ms = clickAndWait(*w, w->cmdAction[5], watch);
    line("Unselect \"binaries\" after \"<All>\"", ms, residentMiB() - own, w->lblStatus->text());

    ms = clickAndWait(*w, w->cmdAction[0], watch);
    line("Refresh", ms, residentMiB() - own, w->lblStatus->text());

    room.prompter.inputs << c.lastName;
    ms = clickAndWait(*w, w->cmdAction[1], watch);
    const int row = w->dbGrid1->currentIndex().row();
    line("Find of the last row's name", ms, residentMiB() - own,
         QStringLiteral("row %1 of %2").arg(row + 1).arg(w->groups().rowCount()));

    room.prompter.inputs << QStringLiteral("no.such.group");
    ms = clickAndWait(*w, w->cmdAction[1], watch);
    line("Find that matches nothing", ms, residentMiB() - own,
         room.prompter.calls.isEmpty() ? QString() : room.prompter.calls.last().text);
    w.reset();

    // Reference: the whole sorted query in a QSqlQueryModel under a plain table view.
    {
        QSqlDatabase db = openConnection(path, QStringLiteral("bench-reference"));
        const double before = residentMiB();
        QSqlQueryModel model;
        QTableView view;
        view.resize(800, 600);
        PaintWatch refWatch;
        view.viewport()->installEventFilter(&refWatch);
        t.restart();
        GroupStatements::setupSelectionModel(model, db, c.serverID, 2);
        view.setModel(&model);
        view.show();
        waitForPaint(refWatch, 0);
        line("reference: QSqlQueryModel, first screen", elapsedMs(t), residentMiB() - before);
        t.restart();
        const int last = GroupStatements::findGroupRow(model, c.lastName, 0);
        line("reference: QSqlQueryModel, find to the last row", elapsedMs(t),
             residentMiB() - before, QStringLiteral("row %1").arg(last + 1));
        view.setModel(nullptr);
        model.clear();
    }
    closeConnection(QStringLiteral("bench-reference"));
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
    std::printf("%-48s %12s %12s\n", "", "time", "memory");
    for (int size : sizes)
        benchSize(size);
    return 0;
}
