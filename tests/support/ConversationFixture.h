#pragma once
// A conversation with the recording display, the scripted prompter, an event pump and a steady
// clock: for tests that talk over a real socket and drive no time-out.
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/NntpConversation.h"

#include "LoopbackPeer.h"
#include "RecordingDisplay.h"
#include "ScriptedPrompter.h"

#include <QTimer>

struct ConversationFixture {
    RecordingDisplay display;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    NntpConversation conv{display, prompter, pump, clock};

    // Cancel as the progress window does it once `bytes` have reached `peer`: the stop flag set
    // and the connection closed. `watch` looks at every round of the event loop until then.
    void cancelOnceArrived(QTimer& watch, const LoopbackPeer& peer, qsizetype bytes)
    {
        QObject::connect(&watch, &QTimer::timeout, [this, &watch, &peer, bytes] {
            if (peer.received().size() < bytes)
                return;
            conv.s.aborted = true;
            conv.ws().abort();
            watch.stop();
        });
        watch.start(0);
    }
};
