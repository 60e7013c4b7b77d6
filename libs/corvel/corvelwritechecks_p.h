#pragma once

// Internal to the store library: the checks that every write makes against a collection.

#include "corvelcollection.h"

namespace Corvel
{
struct StoreOutcome;
struct CollectionTree;

// The collection may take new items of this MIME type; else out explains why not.
bool mayHoldNewItem(const CollectionTree &tree, Collection::Id id, const QString &mimeType, bool ignoreRights,
                    StoreOutcome &out);
// The collection's rights include right; else out says what is refused.
bool allows(const Collection &collection, Collection::Right right, StoreOutcome &out);
} // namespace Corvel
