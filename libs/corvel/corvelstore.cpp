/*
 * Gives programs blocking calls around the store's jobs. Settings and thread control go straight
 * to the engine, while open() and checkIntegrity() pass a function to runSync(), which runs it on
 * the engine's synchronous thread with an open session and waits for the outcome.
 */
#include "corvelstore.h"

#include "corvelschema_p.h"
#include "corvelstoreengine_p.h"
#include "corvelstoresession_p.h"
#include "corvelsyncrun_p.h"

#include <QFuture>
#include <QPromise>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Corvel
{
// The work must not call runSync() itself: the synchronous pool has a single thread, which would
// then wait for its own next task.
StoreOutcome runSync(const std::function<StoreOutcome(StoreSession &)> &work)
{
    // Shared because std::function needs a copyable callable and QPromise can only be moved.
    auto promise = std::make_shared<QPromise<StoreOutcome>>();
    QFuture<StoreOutcome> future = promise->future();
    promise->start();
    StoreEngine::instance().submitSync([promise, &work] {
        StoreSession &session = StoreSession::current();
        const StoreSession::Work held(session);
        StoreOutcome outcome;
        // When opening fails, the work is skipped and the outcome that ensureOpen() filled in goes
        // to the caller.
        if (session.ensureOpen(outcome)) {
            outcome = work(session);
        }
        // A transaction the work left open is undone before the result is published, so it does
        // not reach the next task on this session.
        if (session.inTransaction()) {
            session.rollback();
        }
        promise->addResult(outcome);
        promise->finish();
    });
    // work is captured by reference: it lives on this stack until the result is in.
    return future.result();
}

QString Store::databasePath()
{
    return StoreEngine::instance().config().path;
}

void Store::setDatabasePath(const QString &path)
{
    StoreEngine::instance().setPathOverride(path);
}

int Store::busyTimeout()
{
    return StoreEngine::instance().config().busyTimeoutMs;
}

void Store::setBusyTimeout(int milliseconds)
{
    StoreEngine::instance().setBusyTimeout(milliseconds);
}

int Store::schemaVersion()
{
    return Schema::Version;
}

bool Store::open(QString *errorText)
{
    // The work does nothing, since runSync() opens the database before calling it.
    const StoreOutcome outcome = runSync([](StoreSession &) { return StoreOutcome(); });
    if (errorText) {
        *errorText = outcome.errorText;
    }
    return outcome.isOk();
}

std::optional<QStringList> Store::checkIntegrity(QString *errorText)
{
    // Enough to see how far the damage goes; SQLite stops after this many.
    constexpr int MaxProblems = 1000;
    QStringList problems;
    const StoreOutcome outcome = runSync([&problems](StoreSession &session) {
        QSqlQuery query(session.database());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("PRAGMA integrity_check(%1)").arg(MaxProblems))) {
            return session.failureFor(query.lastError());
        }
        while (query.next()) {
            problems << query.value(0).toString();
        }
        // A sound file yields the single row "ok", which becomes an empty list; two rows
        // describing damage stay a list of two.
        if (problems == QStringList{QStringLiteral("ok")}) {
            problems.clear();
        }
        return StoreOutcome();
    });
    if (errorText) {
        *errorText = outcome.errorText;
    }
    if (!outcome.isOk()) {
        return std::nullopt;
    }
    return problems;
}

void Store::waitForIdle()
{
    // Waits for both pools, so a call from a store thread would wait for itself.
    StoreEngine::instance().waitForIdle();
}

void Store::releaseMemory()
{
    // Idle threads close their connections first, then the remaining sessions are asked to release
    // memory, so that the trim below finds all of it already freed.
    StoreEngine::instance().retireIdleThreads();
    StoreSession::releaseIdleMemory();
#if defined(__GLIBC__)
    // The page caches went back to the allocator, which keeps freed memory for reuse
    // unless asked to give it back; the store threads' heaps included.
    malloc_trim(0);
#endif
}

void Store::expectWork()
{
    StoreEngine::instance().expectWork();
}
} // namespace Corvel
