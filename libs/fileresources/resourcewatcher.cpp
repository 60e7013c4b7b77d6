#include "resourcewatcher.h"

#include "resourcescanner.h"

#include <corvel/corvelfileindex.h>

#include <QFile>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace FileResources
{
namespace
{
// What changes a folder's item files: names that come and go, and files written in place.
constexpr uint32_t WatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
} // namespace

ResourceWatcher::ResourceWatcher(QObject *parent)
    : QObject(parent)
    , mPool(std::make_unique<QThreadPool>())
{
    mPool->setMaxThreadCount(1);
    mSettle.setSingleShot(true);
    mSettle.setInterval(300);
    connect(&mSettle, &QTimer::timeout, this, &ResourceWatcher::startNextScan);
    mPoll.setInterval(3000);
    connect(&mPoll, &QTimer::timeout, this, &ResourceWatcher::poll);
}

ResourceWatcher::~ResourceWatcher()
{
    if (mRunning) {
        mRunning->waitForFinished();
    }
    mPool->waitForDone();
    if (mInotify >= 0) {
        ::close(mInotify);
    }
}

void ResourceWatcher::setSettleTime(int milliseconds)
{
    mSettle.setInterval(milliseconds);
}

void ResourceWatcher::setPollInterval(int milliseconds)
{
    mPoll.setInterval(milliseconds);
}

void ResourceWatcher::start()
{
    if (mInotify < 0) {
        mInotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (mInotify >= 0) {
            mNotifier = new QSocketNotifier(mInotify, QSocketNotifier::Read, this);
            connect(mNotifier, &QSocketNotifier::activated, this, &ResourceWatcher::readEvents);
        }
    }
    mPoll.start();
    poll();
}

void ResourceWatcher::poll()
{
    QString error;
    const QList<Corvel::FolderResource> resources = Corvel::FileIndex::resources(&error);
    if (!error.isEmpty()) {
        return; // the store is busy or gone for now; the next poll tries again
    }
    QSet<QString> now;
    for (const Corvel::FolderResource &resource : resources) {
        now.insert(resource.identifier);
        if (!mKnown.contains(resource.identifier)) {
            markDirty(resource.identifier);
        }
    }
    for (const QString &gone : mKnown - now) {
        unwatch(gone);
        mDirty.remove(gone);
        mBroken.remove(gone);
        mFailed.remove(gone);
    }
    mKnown = now;
    // A folder that was missing may be back: no watch tells of it. A scan that failed left
    // the changes that woke it unread, and no further event may come for them.
    for (const QString &identifier : std::as_const(mBroken) + mFailed) {
        markDirty(identifier);
    }
}

void ResourceWatcher::readEvents()
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(mInotify, buffer, sizeof buffer);
        if (length <= 0) {
            if (length < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost (a sync program's burst outran us): look at everything.
                for (const QString &identifier : std::as_const(mKnown)) {
                    markDirty(identifier);
                }
                continue;
            }
            const QString identifier = mWatches.value(event->wd);
            if (identifier.isEmpty()) {
                continue;
            }
            if (event->mask & IN_IGNORED) {
                mWatches.remove(event->wd);
                mWatchesOf[identifier].removeAll(event->wd);
                markDirty(identifier);
                continue;
            }
            // Temporary files (ours and other programs') come and go without meaning.
            if (event->len > 0 && event->name[0] == '.' && !(event->mask & IN_ISDIR)) {
                continue;
            }
            markDirty(identifier);
        }
    }
}

void ResourceWatcher::markDirty(const QString &identifier)
{
    mDirty.insert(identifier);
    // Started by the first change, not restarted by later ones: a folder that changes
    // without a pause (a long sync, a client writing all the time) is still read soon.
    if (!mRunning && !mSettle.isActive()) {
        mSettle.start();
    }
}

void ResourceWatcher::startNextScan()
{
    if (mRunning || mDirty.isEmpty()) {
        return;
    }
    const QString identifier = *mDirty.cbegin();
    mDirty.remove(identifier);
    const std::optional<Corvel::FolderResource> resource = Corvel::FileIndex::resource(identifier);
    if (!resource) {
        startNextScan();
        return;
    }
    mRunningIdentifier = identifier;
    mRunning = new QFutureWatcher<ScanReport>(this);
    connect(mRunning, &QFutureWatcherBase::finished, this, &ResourceWatcher::scanFinished);
    mRunning->setFuture(
        QtConcurrent::run(mPool.get(), [resource = *resource] { return ResourceScanner::scan(resource); }));
}

void ResourceWatcher::scanFinished()
{
    const ScanReport report = mRunning->result();
    const QString identifier = mRunningIdentifier;
    mRunning->deleteLater();
    mRunning = nullptr;
    mRunningIdentifier.clear();
    if (report.failed) {
        mFailed.insert(identifier);
    } else {
        mFailed.remove(identifier);
    }
    if (report.broken) {
        mBroken.insert(identifier);
        unwatch(identifier);
    } else {
        mBroken.remove(identifier);
        if (mKnown.contains(identifier)) {
            watchFolders(identifier, report.watchedFolders);
        }
    }
    Q_EMIT scanned(identifier);
    if (!mDirty.isEmpty()) {
        mSettle.start();
    }
}

void ResourceWatcher::watchFolders(const QString &identifier, const QStringList &folders)
{
    if (mInotify < 0) {
        return;
    }
    QList<int> descriptors;
    for (const QString &folder : folders) {
        // Adding a folder watched already returns its descriptor again.
        const int wd = ::inotify_add_watch(mInotify, QFile::encodeName(folder).constData(), WatchMask);
        if (wd >= 0) {
            descriptors.append(wd);
            mWatches.insert(wd, identifier);
        } else if (errno == ENOENT || errno == ENOTDIR) {
            // Gone between the scan and now: no watch would ever tell, so look again.
            markDirty(identifier);
        }
    }
    for (const int old : mWatchesOf.value(identifier)) {
        if (!descriptors.contains(old)) {
            ::inotify_rm_watch(mInotify, old);
            mWatches.remove(old);
        }
    }
    mWatchesOf.insert(identifier, descriptors);
}

void ResourceWatcher::unwatch(const QString &identifier)
{
    for (const int wd : mWatchesOf.take(identifier)) {
        if (mInotify >= 0) {
            ::inotify_rm_watch(mInotify, wd);
        }
        mWatches.remove(wd);
    }
}
} // namespace FileResources
