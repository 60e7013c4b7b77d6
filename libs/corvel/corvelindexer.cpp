#include "corvelindexer_p.h"

#include "corvelcontactindex_p.h"
#include "corvelmailindex_p.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace Corvel
{
IndexRows::~IndexRows() = default;
IndexBatch::~IndexBatch() = default;
ItemIndexer::~ItemIndexer() = default;
ExtractionContext::~ExtractionContext() = default;

std::shared_ptr<const IndexRows> ItemIndexer::extract(const Item &) const
{
    return nullptr;
}

std::shared_ptr<ExtractionContext> ItemIndexer::beginExtraction() const
{
    return nullptr;
}

std::shared_ptr<const IndexRows> ItemIndexer::extractAhead(const Item &item,
                                                           const std::shared_ptr<ExtractionContext> &) const
{
    return extract(item);
}

namespace
{
// Items per unit of work handed to the pool: large enough that handing it over costs
// little, small enough that the writer never waits long for the first one.
constexpr qsizetype ChunkItems = 32;

const ItemIndexer *indexerFor(const QString &mimeType)
{
    for (const ItemIndexer *indexer : itemIndexers()) {
        if (indexer->handles(mimeType)) {
            return indexer;
        }
    }
    return nullptr;
}
} // namespace

const QList<const ItemIndexer *> &itemIndexers()
{
    static const ContactIndexer sContacts;
    static const MailIndexer sMail;
    static const QList<const ItemIndexer *> sIndexers{&sContacts, &sMail};
    return sIndexers;
}

std::shared_ptr<const IndexRows> extractIndexRows(const Item &item)
{
    const ItemIndexer *indexer = indexerFor(item.mimeType());
    return indexer ? indexer->extract(item) : nullptr;
}

bool IndexBatch::finish(StoreOutcome &)
{
    return true;
}

IndexUpdater::IndexUpdater(StoreSession &session)
    : mSession(session)
{ }

IndexUpdater::~IndexUpdater() = default;

IndexBatch *IndexUpdater::batchFor(const QString &mimeType, StoreOutcome &out, bool &failed)
{
    failed = false;
    const ItemIndexer *indexer = indexerFor(mimeType);
    if (!indexer) {
        return nullptr;
    }
    auto it = mBatches.find(indexer);
    if (it == mBatches.end()) {
        std::shared_ptr<IndexBatch> batch = indexer->begin(mSession, out);
        if (!batch) {
            failed = true;
            return nullptr;
        }
        it = mBatches.insert(indexer, std::move(batch));
    }
    return it->get();
}

bool IndexUpdater::add(Item::Id id, const Item &item, StoreOutcome &out, const IndexRows *rows)
{
    bool failed = false;
    IndexBatch *batch = batchFor(item.mimeType(), out, failed);
    return !failed && (!batch || batch->add(id, item, rows, out));
}

bool IndexUpdater::finish(StoreOutcome &out)
{
    for (const std::shared_ptr<IndexBatch> &batch : std::as_const(mBatches)) {
        if (!batch->finish(out)) {
            return false;
        }
    }
    return true;
}

bool IndexUpdater::remove(Item::Id id, const QString &mimeType, StoreOutcome &out)
{
    bool failed = false;
    IndexBatch *batch = batchFor(mimeType, out, failed);
    return !failed && (!batch || batch->remove(id, out));
}

struct IndexExtractor::Chunk
{
    QFuture<void> done;
    std::vector<std::shared_ptr<const IndexRows>> rows;
};

IndexExtractor::IndexExtractor(const Item::List &items)
    : mItems(items)
{
    const qsizetype count = (mItems.size() + ChunkItems - 1) / ChunkItems;
    mChunks.resize(size_t(count));
    // Twice as many chunks in flight as there are threads keeps every thread busy while the
    // writer catches up.
    mAhead = std::max(2, QThreadPool::globalInstance()->maxThreadCount() * 2);
    // A single item is extracted by its batch on the writing thread: no hand-over for it.
    if (mItems.size() > 1) {
        for (const ItemIndexer *indexer : itemIndexers()) {
            mContexts.push_back(indexer->beginExtraction());
        }
        startChunks(mAhead);
    }
}

IndexExtractor::~IndexExtractor()
{
    for (const std::unique_ptr<Chunk> &chunk : mChunks) {
        if (chunk) {
            chunk->done.waitForFinished();
        }
    }
}

void IndexExtractor::startChunks(qsizetype upTo)
{
    for (qsizetype n = mFirstLive; n < upTo && n < qsizetype(mChunks.size()); ++n) {
        if (mChunks[size_t(n)]) {
            continue;
        }
        auto chunk = std::make_unique<Chunk>();
        const qsizetype first = n * ChunkItems;
        const qsizetype last = std::min(first + ChunkItems, mItems.size());
        chunk->rows.resize(size_t(last - first));
        Chunk *target = chunk.get();
        const Item::List &items = mItems;
        const std::vector<std::shared_ptr<ExtractionContext>> &contexts = mContexts;
        chunk->done = QtConcurrent::run([target, &items, &contexts, first, last] {
            const QList<const ItemIndexer *> &indexers = itemIndexers();
            for (qsizetype i = first; i < last; ++i) {
                const Item &item = items.at(i);
                for (qsizetype n = 0; n < indexers.size(); ++n) {
                    if (indexers.at(n)->handles(item.mimeType())) {
                        target->rows[size_t(i - first)] = indexers.at(n)->extractAhead(item, contexts[size_t(n)]);
                        break;
                    }
                }
            }
        });
        mChunks[size_t(n)] = std::move(chunk);
    }
}

const IndexRows *IndexExtractor::rows(qsizetype index)
{
    if (index < 0 || index >= mItems.size() || mItems.size() <= 1) {
        return nullptr;
    }
    const qsizetype n = index / ChunkItems;
    if (n < mFirstLive) {
        return nullptr;
    }
    // The writer goes forward: the rows of the chunks behind it are written and can go.
    for (; mFirstLive < n; ++mFirstLive) {
        if (std::unique_ptr<Chunk> &done = mChunks[size_t(mFirstLive)]) {
            done->done.waitForFinished();
            done.reset();
        }
    }
    startChunks(n + mAhead);
    Chunk &chunk = *mChunks[size_t(n)];
    chunk.done.waitForFinished();
    return chunk.rows[size_t(index - n * ChunkItems)].get();
}
} // namespace Corvel
