#pragma once
// A news server on 127.0.0.1 for the posting benchmarks that speaks just enough NNTP (greeting,
// MODE READER, POST, 340, the article up to its closing dot, 240, QUIT) and throws the articles
// away, in a thread per connection, at full speed or reading no faster than a given rate.
#include "BenchSupport.h"

#include <QtGlobal>

#include <emmintrin.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The end of the first CR LF "." CR LF in [p, end), or nullptr: sixteen places at a time, a "."
// with LF before it and CR after it, then the whole five checked.
inline const char* afterClosingDot(const char* p, const char* end)
{
    const char* at = p + 2;
    for (; end - at >= 18; at += 16) {
        const auto load = [](const char* q) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        };
        const __m128i hits = _mm_and_si128(
            _mm_cmpeq_epi8(load(at), _mm_set1_epi8('.')),
            _mm_and_si128(_mm_cmpeq_epi8(load(at - 1), _mm_set1_epi8('\n')),
                          _mm_cmpeq_epi8(load(at + 1), _mm_set1_epi8('\r'))));
        for (unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask; mask &= mask - 1) {
            const char* dot = at + __builtin_ctz(mask);
            if (dot[-2] == '\r' && dot[2] == '\n')
                return dot + 3;
        }
    }
    const void* rest = memmem(at - 2, size_t(end - (at - 2)), "\r\n.\r\n", 5);
    return rest ? static_cast<const char*>(rest) + 5 : nullptr;
}

class DiscardingNntpPeer {
public:
    explicit DiscardingNntpPeer(qint64 bytesPerSecond = 0) : rate_(bytesPerSecond)
    {
        listener_ = listenOnLoopback(8, &port_);
        acceptor_ = std::thread([this] { acceptAll(); });
    }
    ~DiscardingNntpPeer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (std::thread& t : connections_)
            t.join();
        ::close(listener_);
    }
    quint16 port() const { return port_; }
    // Articles taken (answered 240) and their bytes, the closing dot included, so far.
    int articles() const { return articles_.load(); }
    qint64 articleBytes() const { return articleBytes_.load(); }
    // Command lines it did not know (answered 500).
    int unknownCommands() const { return unknown_.load(); }

private:
    void acceptAll()
    {
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    static void say(int fd, const char* line) { ::send(fd, line, std::strlen(line), MSG_NOSIGNAL); }

    void serve(int fd)
    {
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        say(fd, "200 discarding server ready\r\n");
        std::vector<char> buf(rate_ > 0 ? 64 * 1024 : 1024 * 1024);
        std::string command;  // the unfinished command line
        bool inArticle = false;
        char tail[4] = {};    // the article's last four bytes read so far
        qint64 bytes = 0;     // of the article so far
        qint64 total = 0;
        const auto start = std::chrono::steady_clock::now();
        bool open = true;
        while (open) {
            const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
            if (n <= 0)
                break;
            total += n;
            const char* p = buf.data();
            const char* const end = p + n;
            while (p < end && open) {
                if (inArticle) {
                    // The article ends at CR LF "." CR LF, which may straddle two reads.
                    std::string window(tail, sizeof tail);
                    window.append(p, size_t(std::min<qint64>(end - p, 4)));
                    const char* stop = nullptr;
                    const auto early = window.find("\r\n.\r\n");
                    if (early != std::string::npos && early < sizeof tail)
                        stop = p + (early + 5 - sizeof tail);
                    else if (end - p >= 5)
                        stop = afterClosingDot(p, end);
                    const char* const upTo = stop ? stop : end;
                    bytes += upTo - p;
                    const qint64 keep = std::min<qint64>(upTo - p, 4);
                    std::memmove(tail, tail + keep, sizeof tail - size_t(keep));
                    std::memcpy(tail + sizeof tail - keep, upTo - keep, size_t(keep));
                    p = upTo;
                    if (stop) {
                        inArticle = false;
                        articleBytes_ += bytes;
                        ++articles_;
                        say(fd, "240 article discarded\r\n");
                    }
                    continue;
                }
                const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
                command.append(p, nl ? nl + 1 - p : end - p);
                p = nl ? nl + 1 : end;
                if (!nl)
                    continue;
                if (command.rfind("POST", 0) == 0) {
                    inArticle = true;
                    bytes = 0;
                    std::memcpy(tail, "\0\0\r\n", 4); // the article starts a line
                    say(fd, "340 send the article\r\n");
                } else if (command.rfind("MODE READER", 0) == 0) {
                    say(fd, "200 reader mode\r\n");
                } else if (command.rfind("QUIT", 0) == 0) {
                    say(fd, "205 bye\r\n");
                    open = false;
                } else {
                    ++unknown_;
                    say(fd, "500 what?\r\n");
                }
                command.clear();
            }
            if (rate_ > 0) // sleep until the bytes read so far are due at the given rate
                std::this_thread::sleep_until(start
                                              + std::chrono::microseconds(total * 1000000 / rate_));
        }
        ::close(fd);
    }

    int listener_ = -1;
    quint16 port_ = 0;
    qint64 rate_ = 0;
    std::atomic<int> articles_{0};
    std::atomic<qint64> articleBytes_{0};
    std::atomic<int> unknown_{0};
    std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};
