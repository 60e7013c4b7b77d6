#pragma once

// Internal to the store library: the search indexes that follow the items.

#include "corvelitem.h"

#include <QHash>

#include <memory>

namespace Corvel
{
class StoreSession;
struct StoreOutcome;

// The index rows of one kind of item, written inside the caller's write transaction.
// A batch prepares its statements once, so that a bulk import pays for them once.
class IndexBatch
{
public:
    virtual ~IndexBatch();
    // Adds the rows of a new or changed item. A payload that does not parse adds no rows
    // (and is no error: the item stays stored and findable by id).
    virtual bool add(Item::Id id, const Item &item, StoreOutcome &out) = 0;
    virtual bool remove(Item::Id id, StoreOutcome &out) = 0;
};

// One search index (contacts, mail). New kinds of records get an index by adding an
// indexer to itemIndexers(); the write jobs call them through IndexUpdater.
class ItemIndexer
{
public:
    virtual ~ItemIndexer();
    virtual bool handles(const QString &mimeType) const = 0;
    virtual std::unique_ptr<IndexBatch> begin(StoreSession &session, StoreOutcome &out) const = 0;
};

const QList<const ItemIndexer *> &itemIndexers();

// Keeps every index in step with the items a write transaction touches.
class IndexUpdater
{
public:
    explicit IndexUpdater(StoreSession &session);
    ~IndexUpdater();

    bool add(Item::Id id, const Item &item, StoreOutcome &out);
    bool remove(Item::Id id, const QString &mimeType, StoreOutcome &out);

private:
    IndexBatch *batchFor(const QString &mimeType, StoreOutcome &out, bool &failed);

    StoreSession &mSession;
    QHash<const ItemIndexer *, std::shared_ptr<IndexBatch>> mBatches;
};
} // namespace Corvel
