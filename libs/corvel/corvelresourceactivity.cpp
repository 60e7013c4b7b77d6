#include "corvelresourceactivity.h"

#include "corvelagentmanager.h"
#include "corvelstore.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// Beside the database, one lock per resource (its identifier made safe as a file name).
QString lockPath(const QString &identifier)
{
    const QString folder = QFileInfo(Store::databasePath()).absolutePath() + u"/activity"_s;
    QDir().mkpath(folder);
    return folder + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(identifier)) + u".lock"_s;
}

bool setStatus(const QString &identifier, AgentInstance::Status status, const QString &message)
{
    AgentManager *manager = AgentManager::self();
    AgentInstance instance = manager->instance(identifier);
    if (!instance.isValid()) {
        return false;
    }
    instance.setStatus(status);
    instance.setStatusMessage(message);
    return manager->saveInstance(instance);
}
} // namespace

ResourceActivity::ResourceActivity(const QString &resourceIdentifier, const QString &message)
    : mIdentifier(resourceIdentifier)
    , mLock(std::make_unique<QLockFile>(lockPath(resourceIdentifier)))
{
    // A lock is stale only when its program is gone: the work may take hours.
    mLock->setStaleLockTime(0);
    if (!mLock->tryLock(1000)) {
        return;
    }
    mActive = setStatus(mIdentifier, AgentInstance::Running, message);
    if (!mActive) {
        mLock->unlock();
    }
}

ResourceActivity::~ResourceActivity()
{
    if (mActive) {
        setStatus(mIdentifier, AgentInstance::Idle, QString());
        mLock->unlock();
    }
}

bool ResourceActivity::isActive() const
{
    return mActive;
}

bool ResourceActivity::isHeld(const QString &resourceIdentifier)
{
    QLockFile probe(lockPath(resourceIdentifier));
    probe.setStaleLockTime(0);
    // Taking it succeeds when nobody holds it or its holder died; give it back at once.
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}
} // namespace Corvel
