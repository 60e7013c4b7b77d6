#include "corvelstore.h"

#include "corvelschema_p.h"
#include "corvelstoreengine_p.h"
#include "corvelstoresession_p.h"
#include "corvelsyncrun_p.h"

#include <QFuture>
#include <QPromise>

namespace Corvel
{
StoreOutcome runSync(const std::function<StoreOutcome(StoreSession &)> &work)
{
    auto promise = std::make_shared<QPromise<StoreOutcome>>();
    QFuture<StoreOutcome> future = promise->future();
    promise->start();
    StoreEngine::instance().submitSync([promise, &work] {
        StoreSession &session = StoreSession::current();
        StoreOutcome outcome;
        if (session.ensureOpen(outcome)) {
            outcome = work(session);
        }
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
    const StoreOutcome outcome = runSync([](StoreSession &) { return StoreOutcome(); });
    if (errorText) {
        *errorText = outcome.errorText;
    }
    return outcome.isOk();
}

void Store::waitForIdle()
{
    StoreEngine::instance().waitForIdle();
}
} // namespace Corvel
