#pragma once

// Internal to the store library: how the item jobs hand their changes to the files of folder
// resources.

#include "corvelcollection.h"
#include "corvelitem.h"
#include "corvelwriteback.h"

#include <QHash>
#include <QSqlQuery>

namespace Corvel
{
class StoreSession;
struct StoreOutcome;

// One job's view of the folder resources, read inside its write transaction. For an item of
// a collection that no folder resource owns, every call does nothing and succeeds.
class WriteBackSession
{
public:
    explicit WriteBackSession(StoreSession &session);

    bool load(StoreOutcome &out);
    bool isFileBacked(Collection::Id collection) const { return mTargets.contains(collection); }

    // After the item's row was written, before the commit.
    bool created(Collection::Id collection, const Item &item, StoreOutcome &out);
    bool modified(Collection::Id collection, const Item &item, bool payloadChanged, StoreOutcome &out);
    // Before the item's row goes.
    bool removing(Collection::Id collection, Item::Id id, StoreOutcome &out);
    // After the row moved; `item` carries the id and the flags.
    bool moved(Collection::Id from, Collection::Id to, const Item &item, StoreOutcome &out);

private:
    struct Target
    {
        WriteBackTarget target;
        bool readOnly = false;
    };
    // The handler of a collection's kind; false (out set) when this program has none or the
    // resource is read-only.
    bool handlerFor(const Target &target, std::shared_ptr<const WriteBackHandler> &handler, StoreOutcome &out) const;
    bool recorded(Item::Id id, FileState &state, StoreOutcome &out);
    bool record(Item::Id id, const FileState &state, StoreOutcome &out);
    bool forget(Item::Id id, StoreOutcome &out);
    bool readStored(Item::Id id, Item &item, StoreOutcome &out);
    // The handler's prepareNew(); a changed payload replaces the stored one (and its index rows).
    bool prepare(const WriteBackHandler &handler, Item &item, StoreOutcome &out);
    bool check(const WriteBackResult &result, StoreOutcome &out) const;

    StoreSession &mSession;
    QHash<Collection::Id, Target> mTargets;
};
} // namespace Corvel
