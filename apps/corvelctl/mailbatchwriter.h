#pragma once

#include <corvel/corvelcollection.h>
#include <corvel/corvelitem.h>
#include <corvel/corvelitemcreatejob.h>

#include <QByteArray>
#include <QString>

#include <memory>

namespace CorvelCtl
{
// Stores the mails of one file or folder in bulk jobs of bounded size, one job running in
// the store while the next batch is read. A store failure ends the writer: what it stored
// before is removed again, so that the file or folder leaves nothing behind (mails it updated
// keep their new content), and every later add() is refused.
class MailBatchWriter
{
public:
    static constexpr qsizetype DefaultBatchMails = 5000;

    // batchMails: the most mails in one job (the default suits imports; tests take less).
    explicit MailBatchWriter(
        const Corvel::Collection &collection, qsizetype batchMails = DefaultBatchMails,
        Corvel::ItemCreateJob::DuplicatePolicy duplicates = Corvel::ItemCreateJob::DuplicatePolicy::Keep);
    // Waits for a job still running; what is queued and not finished is dropped.
    ~MailBatchWriter();
    Q_DISABLE_COPY_MOVE(MailBatchWriter)

    // Queues a mail (raw bytes as they were read) with its flags. False once the store failed.
    bool add(const QByteArray &raw, const Corvel::Item::Flags &flags = {});
    // Stores what is queued and waits for every job. True when all of it is stored.
    bool finish();

    // Mails given to add(), refused ones included.
    qsizetype added() const { return mAdded; }
    // Mails stored anew so far: after finish(), all of them; after a failure, those that could
    // not be removed again (normally none).
    qsizetype stored() const { return mStored.size(); }
    // Mails left out because the folder holds them already, and stored copies that got a
    // mail's new content (see Corvel::ItemCreateJob::DuplicatePolicy), of the finished jobs.
    qsizetype skipped() const { return mSkipped; }
    qsizetype updated() const { return mUpdated; }
    // Mails given and neither stored, skipped nor updated: after a failure, what it lost.
    qsizetype notStored() const { return mAdded - stored() - mSkipped - mUpdated; }
    bool failed() const { return mFailed; }
    // Why the store failed, for users; empty while it did not.
    QString errorText() const { return mErrorText; }

private:
    struct Pending;

    void startBatch();
    bool waitForPending();
    void rollBack();

    Corvel::Collection mCollection;
    qsizetype mBatchMails;
    Corvel::ItemCreateJob::DuplicatePolicy mDuplicates;
    qsizetype mAdded = 0;
    qsizetype mSkipped = 0;
    qsizetype mUpdated = 0;
    Corvel::Item::List mQueue;
    qsizetype mQueuedBytes = 0;
    Corvel::Item::List mStored;
    std::shared_ptr<Pending> mPending;
    QString mErrorText;
    bool mFailed = false;
};
} // namespace CorvelCtl
