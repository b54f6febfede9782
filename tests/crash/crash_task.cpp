// One of the program's long writes, run on a given program folder for the crash tests: they
// start it, wait for its word "busy", kill it with SIGKILL at a moment of their choosing and
// judge the file it was writing. It says "done" when the task ends uncut.
//   crash_task import <program dir> <user dir> <server> <groups>
//       downloads <groups> groups (crashGroupName) for the server from a fake server on
//       loopback and imports them, as Add server does
//   crash_task delete <program dir> <user dir> <server>
//       deletes the server with its groups, as the panel's delete does
//   crash_task selectall <program dir> <user dir> <server> <slot>
//       Select "<All>" in the real selection window (offscreen)
#include "CrashTask.h"
#include "FakeNntpServer.h"
#include "RecordingDisplay.h"
#include "ScriptedPrompter.h"
#include "servers/SelectFixture.h"

#include "catalogue/GroupDownload.h"
#include "engine/NntpConversation.h"
#include "engine/ServerAddress.h"
#include "StoreShortcuts.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <cstdio>

namespace {

void say(const char* word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

// Lets events run until `done` says so; false after a minute.
template <typename Done>
bool runUntil(Done done)
{
    QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return true;
}

int importGroups(const ProgramPaths& paths, int serverID, int groups)
{
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    RecordingDisplay display;
    display.onLogLine = [](const QString& line) {
        if (line == QLatin1String(" Importing groups into RW DB..."))
            say("busy");
    };
    NntpConversation conv(display, prompter, pump, clock);
    GroupDownload download(conv, display, prompter, pump, paths);
    FakeNntpServer fake;
    for (int i = 0; i < groups; ++i)
        fake.groups << crashGroupName(i).toUtf8();
    ServerConnection connection;
    connection.port = fake.port();
    fake.watchClient(&conv.ws());
    download.downloadGroups(QStringLiteral("127.0.0.1"), connection, {}, {}, serverID, 30);
    const bool ended = runUntil([&] { return !prompter.calls.isEmpty(); });
    download.closeListFile();
    if (!ended)
        return 2;
    say("done");
    return 0;
}

int deleteServer(const ProgramPaths& paths, int serverID)
{
    int result = 0;
    {
        QSqlDatabase db = openConnection(paths.databaseFile(), QStringLiteral("task"));
        QString error;
        say("busy");
        if (ServerStatements::deleteServerWithGroups(db, serverID, error))
            say("done");
        else
            result = 2;
    }
    closeConnection(QStringLiteral("task"));
    return result;
}

int selectAll(const ProgramPaths& paths, int serverID, int slot)
{
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    frmWS ws(pump);
    ServerWork work(ws, prompter, pump, clock, paths);
    ws.setWork(&work);
    TestWizardLink wizard;
    ServerPanel panel(wizard, paths, prompter, pump, work);
    panel.lstServers->addItem(QStringLiteral("Server"));
    panel.lstServers->setCurrentRow(0);
    panel.lstSelected->addItem(QStringLiteral("List  (0)"));
    panel.lstSelected->setCurrentRow(0);
    frmSelect w(panel, wizard, prompter, pump);
    w.main(paths.databaseFile(), qint16(slot), qint16(serverID));
    w.show();
    w.cmbSelect[0]->setEditText(GroupStatements::kAllKeyword);
    say("busy");
    QTest::mouseClick(w.cmdAction[4], Qt::LeftButton);
    say("done");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 1;
    ProgramPaths paths;
    paths.programDir = args[2];
    paths.userDir = args[3];
    const int serverID = args[4].toInt();
    if (args[1] == QLatin1String("import") && args.size() == 6)
        return importGroups(paths, serverID, args[5].toInt());
    if (args[1] == QLatin1String("delete"))
        return deleteServer(paths, serverID);
    if (args[1] == QLatin1String("selectall") && args.size() == 6)
        return selectAll(paths, serverID, args[5].toInt());
    return 1;
}
