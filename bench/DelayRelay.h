#pragma once
// A relay on 127.0.0.1 for the benchmarks that holds back every byte for a fixed time in each
// direction, so a run over loopback sees a round trip like a distant server's (the kernel here
// has no netem). Every connection made to port() is relayed to 127.0.0.1:target; each direction
// has a reader thread that stamps what arrives and a writer thread that sends it when its time
// has come.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DelayRelay {
public:
    DelayRelay(quint16 target, std::chrono::milliseconds delay) : target_(target), delay_(delay)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || listen(listener_, 64) != 0)
            return;
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { acceptAll(); });
    }

    ~DelayRelay()
    {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (acceptor_.joinable())
            acceptor_.join();
        std::lock_guard lock(mutex_);
        for (int fd : sockets_)
            shutdown(fd, SHUT_RDWR);
        for (std::thread& t : threads_)
            t.join();
        for (int fd : sockets_)
            close(fd);
    }

    // 0 when the relay could not listen.
    quint16 port() const { return port_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Pipe {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::pair<Clock::time_point, std::string>> queue; // empty text: the end
    };

    static void noDelay(int fd)
    {
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }

    void acceptAll()
    {
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            const int server = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(target_);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                close(client);
                close(server);
                continue;
            }
            noDelay(client);
            noDelay(server);
            std::lock_guard lock(mutex_);
            sockets_.push_back(client);
            sockets_.push_back(server);
            relay(client, server);
            relay(server, client);
        }
    }

    // One direction, from `from` to `to`, each piece sent `delay_` after it arrived.
    void relay(int from, int to)
    {
        auto pipe = std::make_shared<Pipe>();
        threads_.emplace_back([this, pipe, from] {
            char chunk[65536];
            for (;;) {
                const ssize_t n = recv(from, chunk, sizeof chunk, 0);
                std::lock_guard lock(pipe->mutex);
                pipe->queue.emplace_back(Clock::now() + delay_,
                                         n > 0 ? std::string(chunk, size_t(n)) : std::string());
                pipe->ready.notify_one();
                if (n <= 0)
                    return;
            }
        });
        threads_.emplace_back([pipe, to] {
            for (;;) {
                std::unique_lock lock(pipe->mutex);
                pipe->ready.wait(lock, [&] { return !pipe->queue.empty(); });
                auto [due, text] = std::move(pipe->queue.front());
                pipe->queue.pop_front();
                lock.unlock();
                std::this_thread::sleep_until(due);
                if (text.empty()) {
                    shutdown(to, SHUT_WR);
                    return;
                }
                for (size_t done = 0; done < text.size();) {
                    const ssize_t n = send(to, text.data() + done, text.size() - done, MSG_NOSIGNAL);
                    if (n <= 0)
                        return;
                    done += size_t(n);
                }
            }
        });
    }

    quint16 target_;
    std::chrono::milliseconds delay_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> threads_;
};
