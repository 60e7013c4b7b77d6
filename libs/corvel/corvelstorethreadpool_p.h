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
    // Work is about to come: wakes the idle thread that start() would pick, which then
    // waits up to `spin` for a task, awake, before it sleeps again. Its wake-up overlaps
    // what the caller does meanwhile. Does nothing when a thread waits so already, or
    // none is idle.
    void prime(std::chrono::microseconds spin);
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
    // A primed worker's wait for a task, with the mutex held on entry and on return.
    void waitPrimed(Worker *self, QMutexLocker<QMutex> &lock);
    // Joins and deletes the threads that have ended.
    void reap();

    const QString mName;
    const int mMaxThreads;
    const std::chrono::milliseconds mExpiry;
    mutable QMutex mMutex;
    QWaitCondition mAllDone;
    std::deque<std::function<void()>> mQueue;
    // Running a task or primed.
    int mBusy = 0;
    // Primed threads still waiting for a task; start() leaves them the first tasks.
    int mSpinning = 0;
    std::vector<std::unique_ptr<Worker>> mWorkers;
    // Idle threads; the last one went idle last.
    std::vector<Worker *> mIdle;
    std::vector<std::unique_ptr<Worker>> mEnded;
};
} // namespace Corvel
