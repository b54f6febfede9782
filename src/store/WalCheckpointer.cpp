#include "store/WalCheckpointer.h"

#include <QFile>
#include <QSqlQuery>

#include <chrono>
#include <sqlite3.h>

namespace {
// Often enough that the log stays a few megabytes long however fast the writer is.
constexpr std::chrono::milliseconds kInterval{20};
} // namespace

WalCheckpointer::WalCheckpointer(const QString& path, const QSqlDatabase& writer)
    : writer_(writer)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &own_, SQLITE_OPEN_READWRITE,
                        nullptr)
        != SQLITE_OK) {
        sqlite3_close(own_);
        own_ = nullptr;
        return;
    }
    // A checkpoint syncs the log before it writes the file, as the writer's own would.
    sqlite3_exec(own_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    QSqlQuery(writer_).exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    thread_ = std::thread([this] { run(); });
}

WalCheckpointer::~WalCheckpointer()
{
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
        QSqlQuery(writer_).exec(QStringLiteral("PRAGMA wal_autocheckpoint = 1000"));
    }
    sqlite3_close(own_);
}

void WalCheckpointer::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const bool stopping = wake_.wait_for(lock, kInterval, [this] { return stop_; });
        lock.unlock();
        // Passive: it copies what it can and never waits for, or holds up, the writer.
        sqlite3_wal_checkpoint_v2(own_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        if (stopping)
            return;
    }
}
