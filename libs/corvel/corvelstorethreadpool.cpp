#include "corvelstorethreadpool_p.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <utility>

namespace Corvel
{
struct StoreThreadPool::Worker
{
    std::unique_ptr<QThread> thread;
    QWaitCondition wake;
    // Set (with the mutex held) by whoever takes the worker off the idle list.
    bool signalled = false;
    bool retire = false;
    // Set with `signalled` by prime(): how long to wait for a task before sleeping.
    std::chrono::microseconds spin{0};
};

StoreThreadPool::StoreThreadPool(const QString &name, int maxThreads, std::chrono::milliseconds expiry)
    : mName(name)
    , mMaxThreads(std::max(1, maxThreads))
    , mExpiry(expiry)
{ }

StoreThreadPool::~StoreThreadPool()
{
    waitForDone();
}

void StoreThreadPool::start(std::function<void()> task)
{
    std::vector<std::unique_ptr<Worker>> ended;
    {
        const QMutexLocker lock(&mMutex);
        ended = std::exchange(mEnded, {});
        mQueue.push_back(std::move(task));
        if (qsizetype(mQueue.size()) <= mSpinning) {
            // A primed thread is awake and takes it.
        } else if (!mIdle.empty()) {
            // The one that went idle last: its connection and its caches are the warmest.
            Worker *worker = mIdle.back();
            mIdle.pop_back();
            worker->signalled = true;
            worker->wake.wakeOne();
        } else if (int(mWorkers.size()) < mMaxThreads) {
            auto worker = std::make_unique<Worker>();
            Worker *self = worker.get();
            worker->thread.reset(QThread::create([this, self] { run(self); }));
            worker->thread->setObjectName(mName);
            mWorkers.push_back(std::move(worker));
            self->thread->start();
        }
        // Otherwise every thread is at work; the first one done takes the task.
    }
    for (const std::unique_ptr<Worker> &worker : ended) {
        worker->thread->wait();
    }
}

void StoreThreadPool::prime(std::chrono::microseconds spin)
{
    const QMutexLocker lock(&mMutex);
    if (mSpinning > 0 || !mQueue.empty() || mIdle.empty()) {
        return;
    }
    Worker *worker = mIdle.back();
    mIdle.pop_back();
    worker->signalled = true;
    worker->spin = spin;
    // Counted as busy until it stops waiting, so that waitForDone() sees it.
    ++mBusy;
    ++mSpinning;
    worker->wake.wakeOne();
}

void StoreThreadPool::run(Worker *self)
{
    QMutexLocker lock(&mMutex);
    for (;;) {
        if (!mQueue.empty()) {
            std::function<void()> task = std::move(mQueue.front());
            mQueue.pop_front();
            ++mBusy;
            lock.unlock();
            task();
            // What the task captured goes before the next one starts.
            task = nullptr;
            lock.relock();
            --mBusy;
            if (mBusy == 0 && mQueue.empty()) {
                mAllDone.wakeAll();
            }
            continue;
        }
        if (self->retire) {
            break;
        }
        self->signalled = false;
        mIdle.push_back(self);
        const QDeadlineTimer deadline(mExpiry);
        while (!self->signalled && !self->retire && self->wake.wait(&mMutex, deadline)) { }
        if (self->signalled) {
            if (self->spin.count() > 0) {
                waitPrimed(self, lock);
            }
            continue;
        }
        // Expired, or let go by retireIdle() (which took it off the idle list already).
        std::erase(mIdle, self);
        break;
    }
    // A worker that expired by itself is joined by reap(); retireIdle() owns the ones it
    // let go.
    const auto own = std::find_if(mWorkers.begin(), mWorkers.end(),
                                  [self](const std::unique_ptr<Worker> &worker) { return worker.get() == self; });
    if (own != mWorkers.end()) {
        mEnded.push_back(std::move(*own));
        mWorkers.erase(own);
    }
}

void StoreThreadPool::waitPrimed(Worker *self, QMutexLocker<QMutex> &lock)
{
    const auto until = std::chrono::steady_clock::now() + std::exchange(self->spin, {});
    while (mQueue.empty() && !self->retire && std::chrono::steady_clock::now() < until) {
        lock.unlock();
        // Yielding rather than spinning: the thread that is about to submit the work may
        // share this CPU.
        QThread::yieldCurrentThread();
        lock.relock();
    }
    --mSpinning;
    --mBusy;
    if (mBusy == 0 && mQueue.empty()) {
        mAllDone.wakeAll();
    }
}

void StoreThreadPool::retireIdle(int keep)
{
    std::vector<std::unique_ptr<Worker>> leaving;
    {
        const QMutexLocker lock(&mMutex);
        // The ones that went idle first go first.
        while (int(mIdle.size()) > std::max(0, keep)) {
            Worker *worker = mIdle.front();
            mIdle.erase(mIdle.begin());
            worker->retire = true;
            worker->wake.wakeOne();
            const auto own =
                std::find_if(mWorkers.begin(), mWorkers.end(),
                             [worker](const std::unique_ptr<Worker> &candidate) { return candidate.get() == worker; });
            leaving.push_back(std::move(*own));
            mWorkers.erase(own);
        }
    }
    for (const std::unique_ptr<Worker> &worker : leaving) {
        worker->thread->wait();
    }
    reap();
}

void StoreThreadPool::waitForDone()
{
    {
        const QMutexLocker lock(&mMutex);
        while (!mQueue.empty() || mBusy > 0) {
            mAllDone.wait(&mMutex);
        }
    }
    retireIdle(0);
}

int StoreThreadPool::threadCount() const
{
    const QMutexLocker lock(&mMutex);
    return int(mWorkers.size());
}

int StoreThreadPool::idleThreadCount() const
{
    const QMutexLocker lock(&mMutex);
    return int(mIdle.size());
}

void StoreThreadPool::reap()
{
    std::vector<std::unique_ptr<Worker>> ended;
    {
        const QMutexLocker lock(&mMutex);
        ended = std::exchange(mEnded, {});
    }
    for (const std::unique_ptr<Worker> &worker : ended) {
        worker->thread->wait();
    }
}
} // namespace Corvel
