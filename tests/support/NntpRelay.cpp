#include "NntpRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// A direction stops being read while this much waits to be sent on, so a slow reader holds the
// sender back instead of filling memory.
constexpr size_t kMostQueued = 4 * 1024 * 1024;

void setNoDelayNonBlocking(int fd)
{
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

sockaddr_in loopback(quint16 port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Bytes on their way from one socket to the other, each piece sent when it is due.
struct Direction {
    struct Piece {
        Clock::time_point due;
        std::string bytes; // empty: the end (the sender closed its side)
    };
    std::deque<Piece> queue;
    size_t sentOfFront = 0;
    size_t queued = 0;
    bool readEnded = false;    // the sender closed its side (or is no longer read)
    bool writeEnded = false;   // the end was passed on
    bool wantsWrite = false;   // the receiver's buffer was full at the last send

    void push(Clock::time_point due, std::string bytes)
    {
        queued += bytes.size();
        queue.push_back({due, std::move(bytes)});
    }
    bool empty() const { return queue.empty(); }
};

// One accepted connection: relayed to the server, or answered by the relay itself.
struct Link {
    int number = 0; // in the order accepted, from 1
    int client = -1;
    int server = -1; // -1 when the relay answers the client itself
    Direction up;    // client to server (or to the relay when refused)
    Direction down;  // server (or relay) to client
    bool failed = false;
    // The cut: the server's lines are watched for the first 340 reply; from then on the
    // client's bytes are counted.
    std::string serverLine;
    bool counting = false;
    qint64 carried = 0;
    bool cutReached = false;
    // A refused connection: the client's command line being read.
    std::string clientLine;
    bool silent = false; // refused by saying nothing at all
};
} // namespace

struct NntpRelay::Loop {
    NntpRelay& relay;
    quint16 target;
    std::chrono::milliseconds delay;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::list<Link> links;

    Loop(NntpRelay& r, quint16 t, std::chrono::milliseconds d) : relay(r), target(t), delay(d) {}

    ~Loop()
    {
        for (Link& link : links)
            closeLink(link);
        for (int fd : {listener, wake[0], wake[1]})
            if (fd >= 0)
                close(fd);
    }

    bool listen()
    {
        if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int one = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr = loopback(0);
        if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || ::listen(listener, 64) != 0)
            return false;
        socklen_t len = sizeof addr;
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        relay.port_ = ntohs(addr.sin_port);
        return true;
    }

    void closeLink(Link& link)
    {
        for (int* fd : {&link.client, &link.server})
            if (*fd >= 0) {
                shutdown(*fd, SHUT_RDWR);
                close(*fd);
                *fd = -1;
            }
    }

    void run()
    {
        std::vector<pollfd> fds;
        for (;;) {
            fds.clear();
            fds.push_back({wake[0], POLLIN, 0});
            fds.push_back({listener, POLLIN, 0});
            for (Link& link : links) {
                fds.push_back({link.client, events(link.up, link.down), 0});
                if (link.server >= 0)
                    fds.push_back({link.server, events(link.down, link.up), 0});
            }
            timespec wait{};
            const std::optional<Clock::duration> untilDue = nextDue();
            if (untilDue) {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*untilDue);
                wait.tv_sec = time_t(ns.count() / 1000000000);
                wait.tv_nsec = long(ns.count() % 1000000000);
            }
            if (ppoll(fds.data(), nfds_t(fds.size()), untilDue ? &wait : nullptr, nullptr) < 0
                && errno != EINTR)
                return;
            if (fds[0].revents)
                return; // the destructor asks the loop to end
            size_t index = 2;
            for (Link& link : links) {
                // A socket reset, or gone while nothing more is read from it: the link ends.
                const auto gone = [&](const pollfd& p) {
                    return (p.revents & POLLERR) || ((p.revents & POLLHUP) && !(p.events & POLLIN));
                };
                if (gone(fds[index++]))
                    link.failed = true;
                if (link.server >= 0 && gone(fds[index++]))
                    link.failed = true;
            }
            if (fds[1].revents)
                acceptAll(); // after the links polled above, whose events are at fds[2...]
            for (auto it = links.begin(); it != links.end();) {
                serve(*it);
                if (finished(*it)) {
                    if (it->server >= 0)
                        --relay.open_;
                    if (it->cutReached)
                        relay.cutDone_ = true;
                    closeLink(*it);
                    it = links.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    // What to poll a socket for: reading what it sends (`in`), writing what waits for it (`out`).
    static short events(const Direction& in, const Direction& out)
    {
        short e = 0;
        if (!in.readEnded && in.queued < kMostQueued)
            e |= POLLIN;
        if (out.wantsWrite)
            e |= POLLOUT;
        return e;
    }

    // The time until the earliest piece not yet due; none when nothing waits for its time.
    std::optional<Clock::duration> nextDue() const
    {
        std::optional<Clock::time_point> earliest;
        for (const Link& link : links)
            for (const Direction* d : {&link.up, &link.down})
                if (!d->empty() && !d->wantsWrite
                    && (!earliest || d->queue.front().due < *earliest))
                    earliest = d->queue.front().due;
        if (!earliest)
            return std::nullopt;
        return std::max(Clock::duration::zero(), *earliest - Clock::now());
    }

    void acceptAll()
    {
        for (;;) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            setNoDelayNonBlocking(client);
            Link& link = links.emplace_back();
            link.number = ++relay.accepted_;
            link.client = client;
            const int limit = relay.limit_.load();
            if (limit > 0 && relay.open_.load() >= limit) {
                ++relay.refused_;
                refuse(link);
                continue;
            }
            link.server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in addr = loopback(target);
            if (connect(link.server, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
                close(link.server);
                link.server = -1;
                link.failed = true;
                continue;
            }
            setNoDelayNonBlocking(link.server);
            const int open = ++relay.open_;
            int most = relay.mostOpen_.load();
            while (open > most && !relay.mostOpen_.compare_exchange_weak(most, open)) {
            }
        }
    }

    // The relay's own answer to a connection over the limit.
    void refuse(Link& link)
    {
        switch (relay.refusal_.load()) {
        case Refusal::Greeting400:
            answer(link, "400 too many connections\r\n", true);
            break;
        case Refusal::Greeting502:
            answer(link, "502 too many connections\r\n", true);
            break;
        case Refusal::AuthPass481:
        case Refusal::ModeReader502:
            answer(link, "200 news server ready - posting ok\r\n", false);
            break;
        case Refusal::Silent:
            link.silent = true;
            break;
        }
    }

    void answer(Link& link, const std::string& line, bool thenClose)
    {
        link.down.push(Clock::now(), line);
        if (thenClose) {
            link.down.push(Clock::now(), std::string());
            link.down.readEnded = true;
        }
    }

    // A command line from a client refused in the AUTHINFO way.
    void answerCommand(Link& link, std::string line)
    {
        std::transform(line.begin(), line.end(), line.begin(),
                       [](unsigned char c) { return char(toupper(c)); });
        const auto is = [&](const char* command) { return line.rfind(command, 0) == 0; };
        if (is("AUTHINFO USER"))
            answer(link, "381 PASS required\r\n", false);
        else if (is("AUTHINFO PASS"))
            answer(link, "481 too many connections\r\n", true);
        else if (is("MODE READER") && relay.refusal_.load() == Refusal::ModeReader502)
            answer(link, "502 too many connections\r\n", true);
        else if (is("MODE READER"))
            answer(link, "200 posting ok\r\n", false);
        else if (is("QUIT"))
            answer(link, "205 bye\r\n", true);
        else
            answer(link, "480 authentication required\r\n", false);
    }

    void serve(Link& link)
    {
        if (link.server < 0) {
            serveRefused(link);
            return;
        }
        readFrom(link, link.client, link.up);
        readFrom(link, link.server, link.down);
        writeTo(link, link.server, link.up);
        writeTo(link, link.client, link.down);
    }

    // A refused connection: the relay answers its commands until its last answer, then reads
    // the client until it closes (closing with unread bytes would reset the connection, and the
    // client could lose the answer).
    void serveRefused(Link& link)
    {
        char chunk[4096];
        const ssize_t n = link.up.readEnded ? 0 : recv(link.client, chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            link.up.readEnded = true;
        if (n > 0 && !link.down.readEnded && !link.silent) {
            link.clientLine.append(chunk, size_t(n));
            for (size_t end; !link.down.readEnded
                             && (end = link.clientLine.find('\n')) != std::string::npos;) {
                answerCommand(link, link.clientLine.substr(0, end));
                link.clientLine.erase(0, end + 1);
            }
        }
        writeTo(link, link.client, link.down);
    }

    bool finished(const Link& link) const
    {
        if (link.failed)
            return true;
        if (link.server < 0)
            return link.up.readEnded && link.down.empty();
        if (link.cutReached)
            return link.up.empty() && link.down.empty();
        return link.up.writeEnded && link.down.writeEnded;
    }

    void readFrom(Link& link, int fd, Direction& d)
    {
        if (d.readEnded || d.queued >= kMostQueued || link.failed)
            return;
        char chunk[65536];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                link.failed = true;
            return;
        }
        const Clock::time_point due = Clock::now() + delay;
        if (n == 0) {
            d.readEnded = true;
            d.push(due, std::string());
            return;
        }
        std::string bytes(chunk, size_t(n));
        if (link.server >= 0 && link.number == relay.cutConnection_.load()) {
            if (&d == &link.down)
                watchForPostReply(link, bytes);
            else if (link.counting)
                countTowardsCut(link, bytes);
        }
        if (!bytes.empty())
            d.push(due, std::move(bytes));
    }

    // Counting starts with the first line from the server that begins "340".
    void watchForPostReply(Link& link, const std::string& bytes)
    {
        if (link.counting)
            return;
        link.serverLine += bytes;
        for (size_t end; (end = link.serverLine.find('\n')) != std::string::npos;) {
            if (link.serverLine.rfind("340", 0) == 0) {
                link.counting = true;
                link.serverLine.clear();
                if (relay.cutBytes_.load() <= 0)
                    reachCut(link);
                return;
            }
            link.serverLine.erase(0, end + 1);
        }
    }

    // Passes on no more than the bytes left before the cut; at the cut nothing more is read.
    void countTowardsCut(Link& link, std::string& bytes)
    {
        const qint64 left = relay.cutBytes_.load() - link.carried;
        if (qint64(bytes.size()) >= left) {
            bytes.resize(size_t(left));
            reachCut(link);
        }
        link.carried += qint64(bytes.size());
    }

    static void reachCut(Link& link)
    {
        link.cutReached = true;
        link.up.readEnded = true;
        link.down.readEnded = true;
    }

    // Sends the pieces that are due; stops at a full buffer (then polls for room).
    void writeTo(Link& link, int fd, Direction& d)
    {
        d.wantsWrite = false;
        while (!d.empty() && !link.failed && d.queue.front().due <= Clock::now()) {
            Direction::Piece& piece = d.queue.front();
            if (piece.bytes.empty()) {
                shutdown(fd, SHUT_WR);
                d.writeEnded = true;
                d.queue.pop_front();
                continue;
            }
            const ssize_t n = send(fd, piece.bytes.data() + d.sentOfFront,
                                   piece.bytes.size() - d.sentOfFront, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    d.wantsWrite = true;
                else if (errno != EINTR)
                    link.failed = true;
                return;
            }
            d.sentOfFront += size_t(n);
            if (d.sentOfFront == piece.bytes.size()) {
                d.queued -= piece.bytes.size();
                d.sentOfFront = 0;
                d.queue.pop_front();
            }
        }
    }
};

NntpRelay::NntpRelay(quint16 target, std::chrono::milliseconds delay)
    : loop_(std::make_unique<Loop>(*this, target, delay))
{
    if (!loop_->listen()) {
        port_ = 0;
        return;
    }
    thread_ = std::thread([this] { loop_->run(); });
}

NntpRelay::~NntpRelay()
{
    if (thread_.joinable()) {
        const char stop = 1;
        while (write(loop_->wake[1], &stop, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    // Closes every connection and socket the loop still holds.
    loop_.reset();
}

void NntpRelay::limitConnections(int most, Refusal how)
{
    refusal_ = how;
    limit_ = most;
}

void NntpRelay::cutConnection(int connection, qint64 bytes)
{
    cutBytes_ = bytes;
    cutConnection_ = connection;
}
