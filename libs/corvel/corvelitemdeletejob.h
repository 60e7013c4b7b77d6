#pragma once

#include "corvelitem.h"
#include "corveljob.h"

namespace Corvel
{
// Deletes items, all or none: an item that does not exist, or whose collection does not
// allow removing items, fails the whole job. Starts by itself.
class ItemDeleteJob : public Job
{
    Q_OBJECT
public:
    explicit ItemDeleteJob(const Item &item, QObject *parent = nullptr);
    explicit ItemDeleteJob(const Item::List &items, QObject *parent = nullptr);
    ~ItemDeleteJob() override;

    Item::List deletedItems() const { return mItems; }

protected:
    void doStart() override;

private:
    Item::List mItems;
};
} // namespace Corvel
