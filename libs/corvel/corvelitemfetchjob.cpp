/*
 * Reads items either by a list of ids or by collection, as chosen by the constructor used. Both
 * ways go through an ItemReader set up with the fetch scope and fill one shared list, which
 * becomes the job's result at the end.
 */
#include "corvelitemfetchjob.h"

#include "corvelitemreader_p.h"
#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"

namespace Corvel
{
ItemFetchJob::ItemFetchJob(const Item &item, QObject *parent)
    : ItemFetchJob(QList<Item::Id>{item.id()}, parent)
{ }

ItemFetchJob::ItemFetchJob(const Item::List &items, QObject *parent)
    : Job(parent)
{
    mIds.reserve(items.size());
    for (const Item &item : items) {
        // Only the id is kept; the rest of the caller's item plays no part in the read.
        mIds.append(item.id());
    }
    startLater();
}

ItemFetchJob::ItemFetchJob(const QList<Item::Id> &ids, QObject *parent)
    : Job(parent)
    , mIds(ids)
{
    startLater();
}

ItemFetchJob::ItemFetchJob(const Collection &collection, QObject *parent)
    : Job(parent)
    , mCollection(collection)
    , mByCollection(true)
{
    startLater();
}

ItemFetchJob::~ItemFetchJob() = default;

void ItemFetchJob::doStart()
{
    // The ids and the scope are copied here, so a fetch scope changed after this point has no
    // effect on the read.
    auto found = std::make_shared<Item::List>();
    runInStore(
        [found, ids = mIds, collection = mCollection, byCollection = mByCollection,
         scope = mScope](StoreSession &session) {
            StoreOutcome out;
            ItemReader reader(session, scope);
            if (byCollection) {
                if (collection.id() == 0) {
                    // The root holds no items of its own.
                    return out;
                }
                // False has two meanings: with out still ok the collection does not exist,
                // otherwise the look-up itself failed and its error is passed on.
                if (!reader.collectionExists(collection.id(), out)) {
                    return out.isOk() ? collectionNotFound(collection.id()) : out;
                }
                reader.readCollection(collection.id(), *found, out);
            } else {
                reader.readIds(ids, *found, out);
            }
            return out;
        },
        [this, found] { mItems = std::move(*found); });
}
} // namespace Corvel
