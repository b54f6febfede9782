#pragma once
// A TCP relay on 127.0.0.1 in front of a news server on 127.0.0.1:target, for the tests and
// benchmarks of several connections at once. It runs on a thread of its own (one poll loop), so
// it relays whatever the test's thread is doing. It can
//   - hold back every byte for a fixed time in each direction (a distant server's round trip);
//   - count the connections it accepted and the most that were relayed at once;
//   - refuse the connections beyond a limit itself, as providers refuse an account's extra ones;
//   - cut one chosen connection in the middle of an article: both sides closed at once.
// The settings may be changed while it runs; they apply to the connections accepted after.
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

class NntpRelay {
public:
    // How a connection beyond the limit is answered (the relay then closes it):
    enum class Refusal {
        Greeting400, // greeting "400 too many connections"
        Greeting502, // greeting "502 too many connections"
        AuthPass481, // greeting "200 ...", "381 ..." to AUTHINFO USER, then
                     // "481 too many connections" to AUTHINFO PASS
        Silent,      // no greeting and no answer ever: the connection is held open until the
                     // client closes it (a server that hangs)
        ModeReader502, // greeting "200 ...", then "502 too many connections" to MODE READER
    };

    explicit NntpRelay(quint16 target,
                       std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    NntpRelay(const NntpRelay&) = delete;
    NntpRelay& operator=(const NntpRelay&) = delete;
    // Stops the thread and closes every connection and socket it holds.
    ~NntpRelay();

    // The port the relay listens on; 0 when it could not listen.
    quint16 port() const { return port_; }

    // While `most` connections are being relayed, a new one is refused in the way given.
    // 0: no limit (the default).
    void limitConnections(int most, Refusal how = Refusal::Greeting400);

    // The `connection`-th accepted connection (counted from 1, refused ones included) is cut
    // once the client has sent `bytes` bytes after the server's first "340" reply on it (the
    // reply to POST): the server gets exactly those bytes, then both sides are closed.
    void cutConnection(int connection, qint64 bytes);

    int accepted() const { return accepted_.load(); } // every connection accepted
    int refused() const { return refused_.load(); }   // of those, refused over the limit
    int openNow() const { return open_.load(); }      // being relayed now
    int mostOpen() const { return mostOpen_.load(); } // the most relayed at once
    bool cutDone() const { return cutDone_.load(); }  // the chosen connection was cut

private:
    struct Loop;
    friend struct Loop;

    quint16 port_ = 0;
    std::atomic<int> limit_{0};
    std::atomic<Refusal> refusal_{Refusal::Greeting400};
    std::atomic<int> cutConnection_{0};
    std::atomic<qint64> cutBytes_{0};
    std::atomic<int> accepted_{0};
    std::atomic<int> refused_{0};
    std::atomic<int> open_{0};
    std::atomic<int> mostOpen_{0};
    std::atomic<bool> cutDone_{false};
    std::unique_ptr<Loop> loop_;
    std::thread thread_;
};
