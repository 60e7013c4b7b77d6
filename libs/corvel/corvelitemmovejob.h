#pragma once

#include "corvelcollection.h"
#include "corvelitem.h"
#include "corveljob.h"

namespace Corvel
{
// Moves items into another collection, all or none. The destination must be able to take
// them as ItemCreateJob requires, and their collections must allow removing items; an item
// already in the destination stays as it is. items() are the items in their new place.
// Starts by itself.
class ItemMoveJob : public Job
{
    Q_OBJECT
public:
    ItemMoveJob(const Item &item, const Collection &destination, QObject *parent = nullptr);
    ItemMoveJob(const Item::List &items, const Collection &destination, QObject *parent = nullptr);
    ~ItemMoveJob() override;

    Collection destinationCollection() const { return mDestination; }
    Item::List items() const { return mItems; }

protected:
    void doStart() override;

private:
    Item::List mItems;
    Collection mDestination;
};
} // namespace Corvel
