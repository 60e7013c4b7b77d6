#pragma once

#include "corvelcollection.h"
#include "corvelitem.h"
#include "corvelitemfetchscope.h"
#include "corveljob.h"

namespace Corvel
{
// Reads items by id, or all items of one collection. Ids that name no item are left out
// of items() (an empty list for a single unknown id, not an error); the others come in the
// order asked, each once. A collection that does not exist is an error. Starts by itself.
class ItemFetchJob : public Job
{
    Q_OBJECT
public:
    explicit ItemFetchJob(const Item &item, QObject *parent = nullptr);
    explicit ItemFetchJob(const Item::List &items, QObject *parent = nullptr);
    explicit ItemFetchJob(const QList<Item::Id> &ids, QObject *parent = nullptr);
    // Every item of the collection (not of the collections below it), by id.
    explicit ItemFetchJob(const Collection &collection, QObject *parent = nullptr);
    ~ItemFetchJob() override;

    ItemFetchScope &fetchScope() { return mScope; }
    void setFetchScope(const ItemFetchScope &scope) { mScope = scope; }

    Item::List items() const { return mItems; }

protected:
    void doStart() override;

private:
    QList<Item::Id> mIds;
    Collection mCollection;
    bool mByCollection = false;
    ItemFetchScope mScope;
    Item::List mItems;
};
} // namespace Corvel
