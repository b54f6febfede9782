#pragma once
// The progress window as the program shows it: with its work, in a program folder of its own,
// on the real steady clock, shown.
#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"

#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

struct ShownWindow {
    ShownWindow()
    {
        ws.setWork(&work);
        ws.show();
    }

    TempProgramDir dir;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    frmWS ws{pump};
    ServerWork work{ws, prompter, pump, clock, dir.paths()};
};
