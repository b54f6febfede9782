#pragma once
// A conversation with the recording display, the scripted prompter, an event pump and a steady
// clock: for tests that talk over a real socket and drive no time-out.
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/NntpConversation.h"

#include "RecordingDisplay.h"
#include "ScriptedPrompter.h"

struct ConversationFixture {
    RecordingDisplay display;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    NntpConversation conv{display, prompter, pump, clock};
};
