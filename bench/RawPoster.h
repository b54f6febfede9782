#pragma once
// The benchmarks' own raw poster: lock-step NNTP on plain blocking sockets (POST, 340, article,
// 240), no event loop, no window. With N connections each one posts every Nth group in a thread
// of its own, all started together.
#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Reads one reply line; false when the connection ended.
inline bool rawReadLine(int fd, std::string& buffer, std::string& line)
{
    for (;;) {
        const auto end = buffer.find("\r\n");
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            return true;
        }
        char chunk[4096];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, size_t(n));
    }
}

inline bool rawSendAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.constData() + done, size_t(bytes.size() - done), 0);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A connection to 127.0.0.1:port, past the greeting and MODE READER; -1 when it failed.
inline int rawConnect(quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    std::string buffer, line;
    rawReadLine(fd, buffer, line); // greeting
    rawSendAll(fd, "MODE READER\r\n");
    rawReadLine(fd, buffer, line);
    return fd;
}

// Posts one article a group, in lock step, over a connection made by rawConnect; returns the
// number of 240 replies.
inline int rawPostLockStep(int fd, const QStringList& groups, const QByteArray& body)
{
    std::string buffer, line;
    int stored = 0;
    for (const QString& g : groups) {
        rawSendAll(fd, "POST\r\n");
        if (!rawReadLine(fd, buffer, line) || line.rfind("340", 0) != 0)
            break;
        rawSendAll(fd, "From: raw@example.com\r\nNewsgroups: " + g.toUtf8()
                           + "\r\nSubject: raw client\r\n\r\n" + body + "\r\n.\r\n");
        if (!rawReadLine(fd, buffer, line))
            break;
        if (line.rfind("240", 0) == 0)
            ++stored;
    }
    return stored;
}

inline void rawQuit(int fd)
{
    rawSendAll(fd, "QUIT\r\n");
    close(fd);
}

// Posts to the groups over `connections` connections to 127.0.0.1:port; returns the number of
// 240 replies, and in `seconds` the time from the first POST to the last reply (the connections
// are made before the clock starts). -1 when a connection could not be made.
inline int rawPoster(quint16 port, const QStringList& groups, const QByteArray& body,
                     double& seconds, int connections = 1)
{
    std::vector<int> fds;
    for (int c = 0; c < connections; ++c) {
        const int fd = rawConnect(port);
        if (fd < 0) {
            for (int open : fds)
                close(open);
            return -1;
        }
        fds.push_back(fd);
    }
    std::vector<QStringList> shares(static_cast<size_t>(connections));
    for (qsizetype i = 0; i < groups.size(); ++i)
        shares[size_t(i % connections)] << groups[i];
    QElapsedTimer timer;
    timer.start();
    std::atomic<int> stored{0};
    if (connections == 1) {
        stored = rawPostLockStep(fds[0], shares[0], body);
    } else {
        std::vector<std::thread> threads;
        for (size_t c = 0; c < fds.size(); ++c)
            threads.emplace_back([&, c] { stored += rawPostLockStep(fds[c], shares[c], body); });
        for (std::thread& t : threads)
            t.join();
    }
    seconds = timer.nsecsElapsed() / 1e9;
    for (int fd : fds)
        rawQuit(fd);
    return stored;
}
