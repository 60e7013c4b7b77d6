#include "corvelstoreengine_p.h"

#include "corvelstorethreadpool_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>

#include <optional>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcCorvelStore, "corvel.store")

namespace Corvel
{
namespace
{
// Long enough to ride out another process' import transaction, short enough that a stuck
// writer shows up as an error in the job instead of a hung tool call.
constexpr int DefaultBusyTimeoutMs = 5000;
// SQLite writes one transaction at a time; a few threads are enough to let reads run
// beside a write.
constexpr int MaxStoreThreads = 4;
// How long an idle store thread, and with it its connection, stays when nobody says that
// the work is over (Store::releaseMemory()). Opening a connection means reading the schema,
// checking the file and preparing the statements again, about 2 ms; the pool hands work
// that comes one job after the other to the same thread, so a steady run of calls stays
// on one warm connection.
constexpr std::chrono::minutes IdleThreadExpiry{5};

QBasicMutex sEngineMutex;
StoreEngine *sEngine = nullptr;
} // namespace

StoreEngine::StoreEngine()
    : mBusyTimeoutMs(DefaultBusyTimeoutMs)
    , mPool(std::make_unique<StoreThreadPool>(u"CorvelStore"_s, MaxStoreThreads, IdleThreadExpiry))
    , mSyncPool(std::make_unique<QThreadPool>())
{
    mSyncPool->setMaxThreadCount(1);
    mSyncPool->setObjectName(u"CorvelStoreSync"_s);
}

StoreEngine::~StoreEngine()
{
    // Joins the threads; each closes its connection as it ends.
    mPool->waitForDone();
    mSyncPool->waitForDone();
    mPool.reset();
    mSyncPool.reset();
}

StoreEngine &StoreEngine::instance()
{
    QMutexLocker lock(&sEngineMutex);
    if (!sEngine) {
        sEngine = new StoreEngine;
        // The threads and their connections must end while Qt is still whole, not during
        // static destruction.
        qAddPostRoutine(&StoreEngine::shutdown);
    }
    return *sEngine;
}

void StoreEngine::shutdown()
{
    StoreEngine *engine = nullptr;
    {
        QMutexLocker lock(&sEngineMutex);
        engine = sEngine;
        sEngine = nullptr;
    }
    delete engine;
}

StoreEngine::Config StoreEngine::config() const
{
    QMutexLocker lock(&mMutex);
    Config config;
    config.path = mPathOverride.isEmpty() ? defaultPath() : mPathOverride;
    config.busyTimeoutMs = mBusyTimeoutMs;
    return config;
}

void StoreEngine::setPathOverride(const QString &path)
{
    QMutexLocker lock(&mMutex);
    mPathOverride = path;
}

void StoreEngine::setBusyTimeout(int milliseconds)
{
    QMutexLocker lock(&mMutex);
    mBusyTimeoutMs = qMax(0, milliseconds);
}

QString StoreEngine::defaultPath()
{
    // The data location follows XDG_DATA_HOME (or HOME) as it is now. Every piece of store
    // work asks, so the location is only worked out again when what it comes from changed.
    struct Known
    {
        QByteArray dataHome;
        QByteArray home;
        bool testMode = false;
        QString path;
    };
    static QMutex mutex;
    static std::optional<Known> known;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray home = qgetenv("HOME");
    const bool testMode = QStandardPaths::isTestModeEnabled();
    const QMutexLocker lock(&mutex);
    if (!known || known->dataHome != dataHome || known->home != home || known->testMode != testMode) {
        known =
            Known{dataHome, home, testMode,
                  QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/corvel/store.sqlite"_s};
    }
    return known->path;
}

QString StoreEngine::displayPath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString data = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (!data.isEmpty() && absolute.startsWith(data + u'/')) {
        return absolute.mid(data.size() + 1);
    }
    const QString home = QDir::cleanPath(QDir::homePath());
    if (home.size() > 1 && absolute.startsWith(home + u'/')) {
        return u"~"_s + absolute.mid(home.size());
    }
    return absolute;
}

void StoreEngine::submit(std::function<void()> task)
{
    mPool->start(std::move(task));
}

void StoreEngine::expectWork()
{
    // Long enough for a request to be read and handed to its tool on a busy machine;
    // short enough that requests without store work waste little.
    constexpr std::chrono::microseconds spin{200};
    mPool->prime(spin);
}

void StoreEngine::submitSync(std::function<void()> task)
{
    mSyncPool->start(std::move(task));
}

void StoreEngine::waitForIdle()
{
    mPool->waitForDone();
    mSyncPool->waitForDone();
}

void StoreEngine::retireIdleThreads()
{
    mPool->retireIdle(0);
}
} // namespace Corvel
