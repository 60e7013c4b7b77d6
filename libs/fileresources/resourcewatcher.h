#pragma once

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>

class QSocketNotifier;
class QThreadPool;

namespace FileResources
{
struct ScanReport;

// Keeps the store's index of every folder resource in step while the program runs: a scan
// of each at start, then a rescan of a resource soon after any of its folders changes
// (inotify: entries created, removed, renamed or written), so that a sync program's
// update of thousands of files is one pass. A resource whose folder went away is Broken and
// looked at again every few seconds, and so is the list of resources (corvelctl adds and
// removes them). Scans run one at a time on a thread of their own.
class ResourceWatcher : public QObject
{
    Q_OBJECT
public:
    explicit ResourceWatcher(QObject *parent = nullptr);
    // Waits for a scan that is running.
    ~ResourceWatcher() override;

    void start();

    // How long after the first change a rescan starts, and how often broken resources and
    // the list of resources are looked at again, in milliseconds.
    void setSettleTime(int milliseconds);
    void setPollInterval(int milliseconds);

Q_SIGNALS:
    // A scan of the resource ended (whatever it found).
    void scanned(const QString &identifier);

private:
    void readEvents();
    void poll();
    void markDirty(const QString &identifier);
    void startNextScan();
    void scanFinished();
    void watchFolders(const QString &identifier, const QStringList &folders);
    void unwatch(const QString &identifier);

    int mInotify = -1;
    QSocketNotifier *mNotifier = nullptr;
    QTimer mSettle;
    QTimer mPoll;
    std::unique_ptr<QThreadPool> mPool;
    QFutureWatcher<ScanReport> *mRunning = nullptr;
    QString mRunningIdentifier;
    QSet<QString> mKnown;
    QSet<QString> mDirty;
    QSet<QString> mBroken;
    // Resources whose last scan failed (the store was busy, say): looked at again at the next poll.
    QSet<QString> mFailed;
    // Watch descriptor -> resource, and each resource's descriptors.
    QHash<int, QString> mWatches;
    QHash<QString, QList<int>> mWatchesOf;
};
} // namespace FileResources
