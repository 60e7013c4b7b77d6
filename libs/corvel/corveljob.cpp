#include "corveljob.h"

#include "corvelstoreengine_p.h"
#include "corvelstoresession_p.h"

#include <QFutureWatcher>
#include <QPromise>

namespace Corvel
{
Job::Job(QObject *parent)
    : Desktop::Job(parent)
{ }

Job::~Job()
{
    // Destroyed before its end (its parent went away): the result has nobody to reach, so
    // the work stops as on a kill.
    if (mWatcher && !isFinished()) {
        mWatcher->cancel();
    }
}

void Job::runInStore(Work work, std::function<void()> onSuccess)
{
    // The promise is shared: the store thread fills it even when this job is long gone.
    auto promise = std::make_shared<QPromise<StoreOutcome>>();
    auto *watcher = new QFutureWatcher<StoreOutcome>(this);
    mWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, onSuccess = std::move(onSuccess)] {
        if (watcher->isCanceled() || watcher->future().resultCount() == 0) {
            return;
        }
        const StoreOutcome outcome = watcher->result();
        if (outcome.isOk()) {
            if (onSuccess) {
                onSuccess();
            }
        } else {
            setError(outcome.error);
            setErrorText(outcome.errorText);
        }
        emitResult();
    });
    watcher->setFuture(promise->future());
    promise->start();

    StoreEngine::instance().submit([promise, work = std::move(work)] {
        if (!promise->isCanceled()) {
            StoreSession &session = StoreSession::current();
            const StoreSession::Work held(session);
            session.setCancelCheck([promise] { return promise->isCanceled(); });
            StoreOutcome outcome;
            if (session.ensureOpen(outcome)) {
                outcome = work(session);
            }
            if (session.inTransaction()) {
                // Work that returned from inside a transaction failed half-way.
                session.rollback();
            }
            session.setCancelCheck({});
            promise->addResult(outcome);
        }
        promise->finish();
    });
}

void Job::doKill()
{
    if (mWatcher) {
        mWatcher->disconnect(this);
        // Tells the store thread; work that has not begun is skipped, a write that has not
        // committed is rolled back.
        mWatcher->cancel();
    }
}
} // namespace Corvel
