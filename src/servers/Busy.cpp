#include "servers/Busy.h"

#include "catalogue/frmWS.h"
#include "common/Prompter.h"

namespace {
void tellBusy(Prompter& prompter)
{
    prompter.plain(QStringLiteral("Ravenwire"),
                   QStringLiteral("Ravenwire is busy.  Please wait until the work in the progress "
                                  "window has finished, or cancel it there."));
}
} // namespace

bool refusedWhileBusy(const frmWS& ws, Prompter& prompter)
{
    if (!ws.hasWorkInProgress())
        return false;
    tellBusy(prompter);
    return true;
}

bool refusedWhileFetching(frmWS& ws, Prompter& prompter, int serverID)
{
    const NntpSession& s = ws.session();
    if (!ws.hasWorkInProgress() || !s.gettingGroups || s.download.serverID != serverID)
        return false;
    tellBusy(prompter);
    return true;
}
