/*
 * Decides whether a write to a collection is allowed and, if not, puts an error with a readable
 * reason into the outcome. mayHoldNewItem() checks the id, the MIME type and the kind of
 * collection, then leaves the question of rights to allows(), which also works alone for other
 * changes. Neither function alters the collection, and out is written only on refusal.
 */
#include "corvelwritechecks_p.h"

#include "corveljob.h"
#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"

using namespace Qt::StringLiterals;

namespace Corvel
{
bool mayHoldNewItem(const CollectionTree &tree, Collection::Id id, const QString &mimeType, bool ignoreRights,
                    StoreOutcome &out)
{
    // Id 0 is the root and gets its own message; negative or unknown ids count as not found. Both
    // tests come before tree.collection(id), which needs an id that the tree contains.
    if (id == 0) {
        out = StoreOutcome::failure(Job::AccessDeniedError, u"The root collection holds no items"_s);
        return false;
    }
    if (id < 0 || !tree.contains(id)) {
        out = collectionNotFound(id);
        return false;
    }
    const Collection collection = tree.collection(id);
    if (mimeType.isEmpty()) {
        out = StoreOutcome::failure(Job::InvalidRequestError, u"An item without a MIME type cannot be stored"_s);
        return false;
    }
    if (collection.isVirtual()) {
        out = StoreOutcome::failure(
            Job::AccessDeniedError,
            u"Collection %1 is virtual and holds no items of its own"_s.arg(describe(collection)));
        return false;
    }
    // The type itself has to be listed: a collection listing only text/plain refuses text/html.
    if (!collection.contentMimeTypes().contains(mimeType)) {
        out = StoreOutcome::failure(
            Job::AccessDeniedError,
            u"Collection %1 does not hold items of type %2"_s.arg(describe(collection), mimeType));
        return false;
    }
    // ignoreRights waives this last check alone; the ones above hold for every caller.
    return ignoreRights || allows(collection, Collection::Right::CanCreateItem, out);
}

bool allows(const Collection &collection, Collection::Right right, StoreOutcome &out)
{
    if (collection.rights().testFlag(right)) {
        return true;
    }
    // Completes the sentence below: a missing CanDeleteItem ends in "it does not allow removing
    // its items". The switch has no default, so compilers can warn when a new right has no
    // wording.
    QString what;
    switch (right) {
    case Collection::Right::CanCreateItem:
        what = u"new items"_s;
        break;
    case Collection::Right::CanChangeItem:
        what = u"changes to its items"_s;
        break;
    case Collection::Right::CanDeleteItem:
        what = u"removing its items"_s;
        break;
    case Collection::Right::CanCreateCollection:
        what = u"new child collections"_s;
        break;
    case Collection::Right::CanChangeCollection:
        what = u"changes to it"_s;
        break;
    case Collection::Right::CanDeleteCollection:
        what = u"its deletion"_s;
        break;
    case Collection::Right::ReadOnly:
    case Collection::Right::AllRights:
        what = u"this change"_s;
        break;
    }
    out = StoreOutcome::failure(Job::AccessDeniedError,
                                u"Collection %1 is read-only: it does not allow %2"_s.arg(describe(collection), what));
    return false;
}
} // namespace Corvel
