#include "common/ProgramPaths.h"
#include "common/WidgetPrompter.h"
#include "wizard/frmAttachmentPath.h"
#include "wizard/frmMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Only closing the main window ends the program, even while it is hidden during a run.
    app.setQuitOnLastWindowClosed(false);
    const ProgramPaths paths = ProgramPaths::forApplication();
    WidgetPrompter prompter;
    frmMain main(paths, prompter);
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
