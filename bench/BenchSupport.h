#pragma once
// Pieces shared by the attachment benchmarks: a random file written in blocks, every yEnc part of
// a file encoded into a sink that only counts, and a TCP peer on 127.0.0.1 in a thread of its own
// that reads everything it is sent and throws it away, at full speed or at a given rate.
#include "common/EventPump.h"
#include "engine/NntpConversation.h"
#include "engine/YencEncoder.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

// Every yEnc part of the file into a sink that only counts; the encoded bytes, or -1 on a
// failure.
inline qint64 encodeAllYencParts(const QString& path, qint64 size, quint32 fileCrc)
{
    qint64 total = 0;
    for (int n = 1; n <= yencPartCount(size); ++n) {
        if (!yencEncodePart(path, yencPart(size, n), fileCrc, [&](QByteArrayView lines) {
                total += lines.size();
                return true;
            }))
            return -1;
    }
    return total;
}

// Writes `bytes` random bytes to `path`, 1 MiB at a time.
inline bool writeRandomFile(const QString& path, qint64 bytes, quint32 seed = 1)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator gen(seed);
    std::vector<quint32> block(256 * 1024);
    while (bytes > 0) {
        gen.fillRange(block.data(), qsizetype(block.size()));
        const qint64 n = qMin<qint64>(bytes, qint64(block.size() * sizeof(quint32)));
        if (f.write(reinterpret_cast<const char*>(block.data()), n) != n)
            return false;
        bytes -= n;
    }
    return true;
}

// Lets the socket send what it holds, then closes the connection and waits until it is closed.
inline void drainAndClose(NntpConversation& conv, EventPump& pump)
{
    while (conv.ws().bytesToWrite() > 0 && conv.isConnected())
        pump.idle();
    conv.ws().disconnectFromHost();
    while (conv.ws().state() != QAbstractSocket::UnconnectedState)
        pump.idle();
}

// Peak resident memory of this process so far, in KiB.
inline long peakRssKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The memory the process holds now (resident), in MiB.
inline double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A socket listening on 127.0.0.1 on a port the system picks, written to `port`.
inline int listenOnLoopback(int backlog, quint16* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, backlog);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

// Accepts one connection and reads until the other end closes. With bytesPerSecond > 0 it reads
// no faster than that (reads of 64 KiB with sleeps in between).
class DiscardingPeer {
public:
    explicit DiscardingPeer(qint64 bytesPerSecond = 0) : rate_(bytesPerSecond)
    {
        listener_ = listenOnLoopback(1, &port_);
        thread_ = std::thread([this] { run(); });
    }
    ~DiscardingPeer()
    {
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }
    quint16 port() const { return port_; }
    qint64 received() const { return received_.load(); }
    bool finished() const { return finished_.load(); }
    // Waits for the other end to close; then received() is final.
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run()
    {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) {
            finished_ = true;
            return;
        }
        std::vector<char> buf(rate_ > 0 ? 64 * 1024 : 1024 * 1024);
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
            if (n <= 0)
                break;
            received_ += n;
            if (rate_ > 0) {
                // Sleep until the bytes read so far are due at the given rate.
                const auto due = start + std::chrono::microseconds(received_.load() * 1000000 / rate_);
                std::this_thread::sleep_until(due);
            }
        }
        ::close(fd);
        finished_ = true;
    }

    int listener_ = -1;
    quint16 port_ = 0;
    qint64 rate_ = 0;
    std::atomic<qint64> received_{0};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
