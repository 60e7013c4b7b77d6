#include "corveljob.h"

#include "corvelstoreengine_p.h"
#include "corvelstoresession_p.h"

#include <QMutex>

#include <atomic>

namespace Corvel
{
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

    StoreEngine::instance().submit([handback, work = std::move(work)] {
        if (handback->canceled.load()) {
            return;
        }
        StoreOutcome outcome;
        {
            StoreSession &session = StoreSession::current();
            const StoreSession::Work held(session);
            session.setCancelCheck([handback] { return handback->canceled.load(); });
            if (session.ensureOpen(outcome)) {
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
