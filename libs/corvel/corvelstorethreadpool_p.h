#pragma once

// Internal to the store library.

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace Corvel
{
// The threads that run the store's work, each with a connection of its own (StoreSession).
// The thread that went idle last takes the next task, so that a steady run of calls stays
// on one warm connection and the others only run while calls overlap. An idle thread ends
// after the expiry, or when retireIdle() lets it go; its connection closes with it.
class StoreThreadPool
{
public:
    StoreThreadPool(const QString &name, int maxThreads, std::chrono::milliseconds expiry);
    // Waits for the tasks and ends the threads.
    ~StoreThreadPool();
    Q_DISABLE_COPY_MOVE(StoreThreadPool)

    void start(std::function<void()> task);
    // Blocks until no task is queued or running, then ends every thread.
    void waitForDone();
    // Ends the idle threads but the `keep` that went idle last and returns once they have
    // ended. Threads at work are left alone.
    void retireIdle(int keep);
    // Threads alive, at work or idle; the idle ones alone.
    int threadCount() const;
    int idleThreadCount() const;

private:
    struct Worker;
    void run(Worker *self);
    // Joins and deletes the threads that have ended.
    void reap();

    const QString mName;
    const int mMaxThreads;
    const std::chrono::milliseconds mExpiry;
    mutable QMutex mMutex;
    QWaitCondition mAllDone;
    std::deque<std::function<void()>> mQueue;
    int mBusy = 0;
    std::vector<std::unique_ptr<Worker>> mWorkers;
    // Idle threads; the last one went idle last.
    std::vector<Worker *> mIdle;
    std::vector<std::unique_ptr<Worker>> mEnded;
};
} // namespace Corvel
