#pragma once
// A main window started on its own program folder (with an empty rw.mdb) and a scripted
// prompter, and a private settings store for the whole test program.
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "servers/ServerPanel.h"
#include "store/DatabaseConnection.h"
#include "store/SettingsStore.h"
#include "wizard/ClickableLabel.h"
#include "wizard/frmMain.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Points the per-user settings at a temporary folder. Call before the first settings access.
inline void useTemporarySettings()
{
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

inline void clearSettings()
{
    SettingsStore store;
    store.removeSection();
    store.sync();
}

struct WizardFixture {
    TempProgramDir dir;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    // The one progress window, as the program makes it.
    frmWS ws{prompter, pump, clock, dir.paths()};
    std::unique_ptr<frmMain> w;

    // Builds the window as the program does, without its start-up.
    void build()
    {
        w = std::make_unique<frmMain>(dir.paths(), prompter, pump, ws);
        ws.setWizard(w.get());
    }

    // Makes rw.mdb, builds the window and runs its start-up; true when the window came up.
    bool start()
    {
        if (!QFile::exists(dir.paths().databaseFile())
            && !createDatabaseFile(dir.paths().databaseFile()))
            return false;
        build();
        return w->Form_Load();
    }

    // Presses Next until the window shows `step` (every step check passes for now).
    void goToStep(int step)
    {
        for (int guard = 0; w->CurrStep < step && guard < 8; ++guard)
            w->cmdNext_Click();
    }

    // Shows the window and waits until it is the active window (keys and mnemonics reach it).
    bool showActive()
    {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    }
};
