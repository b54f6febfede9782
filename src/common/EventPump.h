#pragma once
// Lets pending events run from inside a long procedure (the posting run, the download, the
// import). pump() runs what is pending and returns at once; idle() blocks in the event loop
// until an event arrives or a short timer fires, so waiting loops use almost no CPU.
#include <QObject>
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
