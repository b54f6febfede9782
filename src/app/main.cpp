#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "common/ProgramPaths.h"
#include "ui/WidgetPrompter.h"
#include "wizard/frmAttachmentPath.h"
#include "wizard/frmMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    selectEventDispatcher();
    QApplication app(argc, argv);
    // Only closing the main window ends the program, even while it is hidden during a run.
    app.setQuitOnLastWindowClosed(false);

    // The seams, made once here and handed down: nothing below makes one of its own.
    const ProgramPaths paths = ProgramPaths::forApplication();
    WidgetPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    // The one progress window, reused by every run and download, and the network work it
    // shows, made over it.
    frmWS ws(pump);
    ServerWork work(ws, prompter, pump, clock, paths);
    ws.setWork(&work);
    frmMain main(paths, prompter, pump, work);
    ws.setWizard(&main);
    prompter.setParent(&main);
    prompter.setDirectoryChooser([&main](const QString&, const QString& startDir) {
        return frmAttachmentPath::choose(startDir, &main);
    });
    // A refused database has been reported; the program ends without its window.
    if (!main.Form_Load())
        return 1;
    main.show();
    return app.exec();
}
