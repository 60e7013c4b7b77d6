#include "mailbatchwriter.h"

#include "ctlstore.h"

#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemdeletejob.h>

#include <mime/mimemessage.h>

#include <QEventLoop>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
namespace
{
// A batch is one transaction: large enough that its fixed costs vanish, small enough that
// two of them (one queued, one in the store) never hold much memory.
constexpr qsizetype BatchBytes = 64 * 1024 * 1024;
} // namespace

// A bulk job started and not yet waited for. The result handler fills it; the loop, when
// set, is the one waiting for it.
struct MailBatchWriter::Pending
{
    bool done = false;
    int error = 0;
    QString errorText;
    Corvel::Item::List created;
    QList<Corvel::ItemCreateJob::Outcome> outcomes;
    QEventLoop *loop = nullptr;
};

MailBatchWriter::MailBatchWriter(const Corvel::Collection &collection, qsizetype batchMails,
                                 Corvel::ItemCreateJob::DuplicatePolicy duplicates)
    : mCollection(collection)
    , mBatchMails(std::max<qsizetype>(batchMails, 1))
    , mDuplicates(duplicates)
{ }

MailBatchWriter::~MailBatchWriter()
{
    waitForPending();
}

bool MailBatchWriter::add(const QByteArray &raw, const Corvel::Item::Flags &flags)
{
    ++mAdded;
    if (mFailed) {
        return false;
    }
    Corvel::Item item(QString::fromLatin1(Mime::Message::mimeType()));
    // The bytes as they came: the store keeps a mail whole and reads it itself.
    item.setPayloadData(raw);
    item.setFlags(flags);
    mQueue.append(item);
    mQueuedBytes += raw.size();
    if (mQueue.size() >= mBatchMails || mQueuedBytes >= BatchBytes) {
        // The store works on one batch while the next one is read.
        if (!waitForPending()) {
            return false;
        }
        startBatch();
    }
    return true;
}

bool MailBatchWriter::finish()
{
    if (!waitForPending()) {
        return false;
    }
    if (!mQueue.isEmpty()) {
        startBatch();
    }
    return waitForPending();
}

void MailBatchWriter::startBatch()
{
    auto pending = std::make_shared<Pending>();
    auto *job = new Corvel::ItemCreateJob(mQueue, mCollection);
    job->setIgnoreCollectionRights(true);
    job->setDuplicatePolicy(mDuplicates);
    QObject::connect(job, &Desktop::Job::result, job, [pending](Desktop::Job *done) {
        pending->done = true;
        pending->error = done->error();
        pending->errorText = done->errorText();
        if (done->error() == 0) {
            const auto *create = static_cast<Corvel::ItemCreateJob *>(done);
            pending->created = create->items();
            pending->outcomes = create->outcomes();
        }
        if (pending->loop) {
            pending->loop->quit();
        }
    });
    // Started now rather than from the event loop: its work runs on the store's thread
    // while this one reads on.
    job->start();
    mPending = pending;
    mQueue.clear();
    mQueuedBytes = 0;
}

bool MailBatchWriter::waitForPending()
{
    if (!mPending) {
        return !mFailed;
    }
    const std::shared_ptr<Pending> pending = std::move(mPending);
    if (!pending->done) {
        QEventLoop loop;
        pending->loop = &loop;
        loop.exec();
        pending->loop = nullptr;
    }
    if (pending->error != 0) {
        mFailed = true;
        mErrorText = pending->errorText;
        mQueue.clear();
        rollBack();
        return false;
    }
    // Only the ids of new mails are needed later (to roll back); the payloads can go. A mail
    // that was there before is not this writer's to remove.
    for (qsizetype i = 0; i < pending->created.size(); ++i) {
        switch (pending->outcomes.value(i, Corvel::ItemCreateJob::Outcome::Created)) {
        case Corvel::ItemCreateJob::Outcome::Created:
            mStored.append(Corvel::Item(pending->created.at(i).id()));
            break;
        case Corvel::ItemCreateJob::Outcome::Skipped:
            ++mSkipped;
            break;
        case Corvel::ItemCreateJob::Outcome::Updated:
            ++mUpdated;
            break;
        }
    }
    return true;
}

void MailBatchWriter::rollBack()
{
    if (mStored.isEmpty()) {
        return;
    }
    const JobOutcome outcome = waitForJob(new Corvel::ItemDeleteJob(mStored));
    if (outcome.ok()) {
        mStored.clear();
        return;
    }
    // They stay, and stored() says how many.
    mErrorText +=
        u"; the %1 mails stored before could not be removed again: %2"_s.arg(mStored.size()).arg(outcome.errorText);
}
} // namespace CorvelCtl
