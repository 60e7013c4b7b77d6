#pragma once

// Internal to the store library.

#include <QLoggingCategory>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

class QThreadPool;

namespace Corvel
{
class StoreThreadPool;
}

Q_DECLARE_LOGGING_CATEGORY(lcCorvelStore)

namespace Corvel
{
// The process-wide part of the store client: where the database is, how long to wait for
// a lock, and the threads that run the SQL. Every statement runs on one of these threads,
// each with a database connection of its own (StoreSession), never on the caller's thread.
class StoreEngine
{
public:
    struct Config
    {
        QString path;
        int busyTimeoutMs = 0;
    };

    static StoreEngine &instance();

    Config config() const;
    void setPathOverride(const QString &path);
    void setBusyTimeout(int milliseconds);
    static QString defaultPath();
    // How texts for the user name a store file: by its path inside the user's data folder
    // ("corvel/store.sqlite"), else with the home folder as "~", so that tool results and
    // logs do not show where the user's home is.
    static QString displayPath(const QString &path);

    // Runs task on a store thread.
    void submit(std::function<void()> task);
    // A task is likely to be submitted soon: a thread gets ready for it (see
    // StoreThreadPool::prime()).
    void expectWork();
    // Runs task on the thread kept for synchronous calls, so that they never queue behind
    // jobs (a long import, writes waiting for a lock).
    void submitSync(std::function<void()> task);
    // Blocks until every submitted task has run, and ends the threads.
    void waitForIdle();
    // Ends the idle store threads, and with them their connections; returns once they are
    // closed. Threads at work go on.
    void retireIdleThreads();

    ~StoreEngine();

private:
    StoreEngine();
    static void shutdown();

    mutable QMutex mMutex;
    QString mPathOverride;
    int mBusyTimeoutMs;
    std::unique_ptr<StoreThreadPool> mPool;
    std::unique_ptr<QThreadPool> mSyncPool;
};
} // namespace Corvel
