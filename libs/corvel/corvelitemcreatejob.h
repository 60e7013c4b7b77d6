#pragma once

#include "corvelcollection.h"
#include "corvelitem.h"
#include "corveljob.h"

namespace Corvel
{
// Stores new items in a collection, all in one transaction: all of them or none. The
// collection must exist, hold items of the items' MIME type, not be virtual, and allow
// creating items. items() are the stored items with their new ids, revision 0.
// Starts by itself.
class ItemCreateJob : public Job
{
    Q_OBJECT
public:
    ItemCreateJob(const Item &item, const Collection &collection, QObject *parent = nullptr);
    // A bulk import: one transaction for the whole list.
    ItemCreateJob(const Item::List &items, const Collection &collection, QObject *parent = nullptr);
    ~ItemCreateJob() override;

    // For the owner of the data (the command-line importer): fill a collection whose rights
    // let clients only read. The kind of items the collection holds is still checked.
    void setIgnoreCollectionRights(bool ignore) { mIgnoreRights = ignore; }

    Item item() const;
    Item::List items() const { return mItems; }

protected:
    void doStart() override;

private:
    Item::List mItems;
    Collection mCollection;
    bool mIgnoreRights = false;
};
} // namespace Corvel
