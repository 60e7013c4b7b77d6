#pragma once

// Internal to the store library: the search indexes that follow the items.

#include "corvelitem.h"

#include <QHash>

#include <memory>

namespace Corvel
{
class StoreSession;
struct StoreOutcome;

// What an indexer reads out of an item for its rows, worked out before the write.
struct IndexRows
{
    virtual ~IndexRows();
};

// What the threads that extract the rows of one list of items ahead share: an indexer's own.
struct ExtractionContext
{
    virtual ~ExtractionContext();
};

// The index rows of one kind of item, written inside the caller's write transaction.
// A batch prepares its statements once, so that a bulk import pays for them once.
class IndexBatch
{
public:
    virtual ~IndexBatch();
    // Adds the rows of a new or changed item, from rows the indexer extracted earlier when
    // given, else from the item. A payload that does not parse adds no rows (and is no
    // error: the item stays stored and findable by id).
    virtual bool add(Item::Id id, const Item &item, const IndexRows *rows, StoreOutcome &out) = 0;
    virtual bool remove(Item::Id id, StoreOutcome &out) = 0;
    // Writes what the batch gathered over its items; the writer calls it last, inside the
    // transaction.
    virtual bool finish(StoreOutcome &out);
};

// One search index (contacts, mail). New kinds of records get an index by adding an
// indexer to itemIndexers(); the write jobs call them through IndexUpdater.
class ItemIndexer
{
public:
    virtual ~ItemIndexer();
    virtual bool handles(const QString &mimeType) const = 0;
    virtual std::unique_ptr<IndexBatch> begin(StoreSession &session, StoreOutcome &out) const = 0;
    // The rows of an item, worked out from the item alone: safe on any thread and without
    // the store. Null when the indexer has nothing worth doing ahead (its batch reads the
    // item itself).
    virtual std::shared_ptr<const IndexRows> extract(const Item &item) const;
    // What the extraction of one list of items shares between its threads (null: nothing);
    // it lives as long as the list's extraction and the rows that hold on to it.
    virtual std::shared_ptr<ExtractionContext> beginExtraction() const;
    // The same as extract(), for one of a list of items, with what the list's extraction
    // shares (null when beginExtraction() gave nothing).
    virtual std::shared_ptr<const IndexRows> extractAhead(const Item &item,
                                                          const std::shared_ptr<ExtractionContext> &context) const;
};

const QList<const ItemIndexer *> &itemIndexers();

// The rows the item's indexer extracts ahead (ItemIndexer::extract), worked out now; null
// when its indexer extracts nothing ahead or there is none.
std::shared_ptr<const IndexRows> extractIndexRows(const Item &item);

// Keeps every index in step with the items a write transaction touches.
class IndexUpdater
{
public:
    explicit IndexUpdater(StoreSession &session);
    ~IndexUpdater();

    bool add(Item::Id id, const Item &item, StoreOutcome &out, const IndexRows *rows = nullptr);
    bool remove(Item::Id id, const QString &mimeType, StoreOutcome &out);
    // Finishes every batch (IndexBatch::finish); to be called once the items are written,
    // before the commit.
    bool finish(StoreOutcome &out);

private:
    IndexBatch *batchFor(const QString &mimeType, StoreOutcome &out, bool &failed);

    StoreSession &mSession;
    QHash<const ItemIndexer *, std::shared_ptr<IndexBatch>> mBatches;
};
// Works out the index rows of a list of items on the global thread pool, a stretch of
// items ahead of the caller who writes them: for a bulk import, parsing is most of the
// indexing work, and this way it runs on every core and overlaps the writing instead of
// preceding it. The extractor keeps its own copy of the list, so the caller may change
// its items meanwhile.
class IndexExtractor
{
public:
    explicit IndexExtractor(const Item::List &items);
    // Waits for work still running.
    ~IndexExtractor();
    Q_DISABLE_COPY_MOVE(IndexExtractor)

    // The rows of item `index`, waiting for them when needed; null when its indexer extracts
    // nothing ahead, and for an item of a chunk before the last one asked for (those rows
    // are released as the caller goes forward). Valid until the next call.
    const IndexRows *rows(qsizetype index);

private:
    struct Chunk;
    void startChunks(qsizetype upTo);

    const Item::List mItems;
    // Per indexer of itemIndexers(), in its order.
    std::vector<std::shared_ptr<ExtractionContext>> mContexts;
    std::vector<std::unique_ptr<Chunk>> mChunks;
    qsizetype mAhead = 0;
    qsizetype mFirstLive = 0;
};
} // namespace Corvel
