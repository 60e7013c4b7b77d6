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

    // What to do with an item whose record the collection holds already: a stored item of the
    // same MIME type with the same identifier in its data (a mail's Message-ID, a card's or
    // calendar object's UID). Items without one are always stored.
    enum class DuplicatePolicy {
        Keep, // store it again (the default)
        Skip, // leave it out when a stored copy has the same bytes; store it otherwise
        Update, // replace the stored copy's content (the oldest copy's, when there are several)
    };
    Q_ENUM(DuplicatePolicy)

    // What became of each item.
    enum class Outcome {
        Created,
        Skipped, // a stored copy has the same bytes
        Updated, // a stored copy got the item's content
    };
    Q_ENUM(Outcome)

    // For the owner of the data (the command-line importer): fill a collection whose rights
    // let clients only read. The kind of items the collection holds is still checked.
    void setIgnoreCollectionRights(bool ignore) { mIgnoreRights = ignore; }
    void setDuplicatePolicy(DuplicatePolicy policy) { mDuplicates = policy; }

    Item item() const;
    // Every item given, in order: a created one with its new id, a skipped or updated one with
    // the id of the stored copy.
    Item::List items() const { return mItems; }
    // One per item of items(); all Created before the job has run.
    QList<Outcome> outcomes() const { return mOutcomes; }

protected:
    void doStart() override;

private:
    Item::List mItems;
    Collection mCollection;
    QList<Outcome> mOutcomes;
    bool mIgnoreRights = false;
    DuplicatePolicy mDuplicates = DuplicatePolicy::Keep;
};
} // namespace Corvel
