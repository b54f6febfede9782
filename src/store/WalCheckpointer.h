#pragma once
// Keeps the write-ahead log of rw.mdb short while one connection writes many small transactions
// (the import commits every hundred rows). Copying the log into the file (a checkpoint) waits
// for the disk; done by the writer, as SQLite does by itself, those waits fell on the window
// and took as long as the rows themselves. Here a thread of its own checkpoints every few
// milliseconds through a SQLite connection of its own; it shares nothing else with the program.
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

class WalCheckpointer {
public:
    // Starts checkpointing the database file at `path`; the connection `writer` leaves its
    // checkpoints to it meanwhile. When the thread cannot start, `writer` keeps doing its own.
    WalCheckpointer(const QString& path, const QSqlDatabase& writer);
    // Stops the thread (after one last checkpoint) and gives `writer` its checkpoints back.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    bool running() const { return thread_.joinable(); }

private:
    void run();

    QSqlDatabase writer_;
    sqlite3* own_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};
