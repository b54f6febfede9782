#pragma once
// Lets pending events run from inside a long procedure (the posting run, the download, the
// import). pump() runs what is pending and returns at once; idle() blocks in the event loop
// until an event arrives or a short timer fires, so waiting loops use almost no CPU.
#include <QTimer>

class EventPump {
public:
    explicit EventPump(int wakeMs = 50);
    virtual ~EventPump() = default;

    // Run every pending event once.
    virtual void pump();
    // One round of a waiting loop: sleep in the event loop until something happens (at most
    // wakeMs milliseconds), run it, return.
    virtual void idle();

private:
    QTimer wake_;
};

// Called once, before the application object is made: the program runs on Qt's own event
// dispatcher instead of GLib's. GLib's wakes the event loop through the system at every change
// of a socket notifier (twice for every command a run sends and every reply it reads); Qt's
// does not, and a posting run spends markedly less time in the system.
void selectEventDispatcher();
