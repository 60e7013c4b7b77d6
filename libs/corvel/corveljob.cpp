#include "corveljob.h"

#include "corvelstoreengine_p.h"
#include "corvelstoresession_p.h"

#include <QAbstractEventDispatcher>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <chrono>

namespace Corvel
{
namespace
{
// How long a thread that waits for store work of its own jobs keeps running before it
// sleeps. A quick read (a tool call listing a handful of collections) is back within tens
// of microseconds; a thread asleep in poll() would add its wake-up and the scheduler's
// delay to every such call. Work that takes longer costs this much CPU once, then the
// thread sleeps as before.
constexpr std::chrono::microseconds sResultSpin{100};

// Results of store work that are due to one thread's jobs: counted up when the work is
// submitted, down by the store thread once the result is posted (or the work is dropped).
struct ResultsDue
{
    std::atomic<int> pending{0};
    // Submissions so far; each allows one spin, so that a thread whose event loop turns
    // while long work runs does not spin on every turn.
    std::atomic<quint64> submitted{0};
    quint64 spunFor = 0; // the owning thread's alone
};

void spinForResults(ResultsDue &due)
{
    const quint64 submitted = due.submitted.load(std::memory_order_relaxed);
    // Only for a lone result: with several under way (calls of many clients), the loop
    // likely has their requests and answers to see to meanwhile.
    if (due.pending.load(std::memory_order_acquire) != 1 || due.spunFor == submitted) {
        return;
    }
    due.spunFor = submitted;
    const auto until = std::chrono::steady_clock::now() + sResultSpin;
    while (due.pending.load(std::memory_order_acquire) > 0 && std::chrono::steady_clock::now() < until) {
        // The store thread is often woken on this very CPU; a plain spin would keep it
        // from running until the scheduler preempts the spinner.
        QThread::yieldCurrentThread();
    }
}

// The calling thread's counter. While its event loop is about to block with results due,
// the thread waits for them briefly first; the result's posted event then finds it awake.
std::shared_ptr<ResultsDue> resultsDueHere()
{
    thread_local std::shared_ptr<ResultsDue> due;
    // Guarded: a dispatcher that went (a thread's loop ended) must not be taken for a new one.
    thread_local QPointer<QAbstractEventDispatcher> watched;
    if (!due) {
        due = std::make_shared<ResultsDue>();
    }
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (dispatcher && dispatcher != watched) {
        watched = dispatcher;
        QObject::connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [due = due]() { spinForResults(*due); },
            Qt::DirectConnection);
    }
    return due;
}
} // namespace

// What the job and the store thread share. The store thread posts the outcome to the job
// only while holding the mutex, and the job clears `job` under the same mutex before it
// goes: an outcome is never posted to a job that is gone (and one posted before is
// dropped with the job's events).
struct Job::Handback
{
    QMutex mutex;
    Job *job = nullptr;
    std::atomic<bool> canceled{false};
};

Job::Job(QObject *parent)
    : Desktop::Job(parent)
{ }

Job::~Job()
{
    // Destroyed before its end (its parent went away): the result has nobody to reach, so
    // the work stops as on a kill.
    abandonWork();
}

void Job::runInStore(Work work, std::function<void()> onSuccess)
{
    abandonWork();
    auto handback = std::make_shared<Handback>();
    handback->job = this;
    mHandback = handback;
    mOnSuccess = std::move(onSuccess);

    std::shared_ptr<ResultsDue> due = resultsDueHere();
    due->pending.fetch_add(1, std::memory_order_relaxed);
    due->submitted.fetch_add(1, std::memory_order_relaxed);
    StoreEngine::instance().submit([handback, due, work = std::move(work)] {
        // After the outcome is posted, however the work ends.
        const auto posted = qScopeGuard([&due] { due->pending.fetch_sub(1, std::memory_order_release); });
        if (handback->canceled.load()) {
            return;
        }
        StoreOutcome outcome;
        {
            StoreSession &session = StoreSession::current();
            const StoreSession::Work held(session);
            session.setCancelCheck([handback] { return handback->canceled.load(); });
            if (session.ensureOpen(outcome)) {
                // The work's statements share one read transaction, which a write ends when
                // it begins: each statement on its own would take and give back the file's
                // read lock.
                const ReadSnapshot snapshot(session);
                outcome = work(session);
            }
            if (session.inTransaction()) {
                // Work that returned from inside a transaction failed half-way.
                session.rollback();
            }
            session.setCancelCheck({});
        }
        const QMutexLocker lock(&handback->mutex);
        if (Job *job = handback->job) {
            QMetaObject::invokeMethod(
                job, [job, outcome] { job->workDone(outcome); }, Qt::QueuedConnection);
        }
    });
}

void Job::workDone(const StoreOutcome &outcome)
{
    if (!mHandback || mHandback->canceled.load()) {
        return;
    }
    mHandback.reset();
    const std::function<void()> onSuccess = std::exchange(mOnSuccess, {});
    if (outcome.isOk()) {
        if (onSuccess) {
            onSuccess();
        }
    } else {
        setError(outcome.error);
        setErrorText(outcome.errorText);
    }
    emitResult();
}

void Job::abandonWork()
{
    if (!mHandback) {
        return;
    }
    {
        const QMutexLocker lock(&mHandback->mutex);
        mHandback->job = nullptr;
    }
    mHandback->canceled.store(true);
    mHandback.reset();
    mOnSuccess = {};
}

void Job::doKill()
{
    // Tells the store thread; work that has not begun is skipped, a write that has not
    // committed is rolled back.
    abandonWork();
}
} // namespace Corvel
