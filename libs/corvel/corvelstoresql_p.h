#pragma once

// Internal to the store library: reading and writing rows of collections and items.

#include "corvelcollection.h"
#include "corvelitem.h"
#include "corvelitemfetchscope.h"

#include <QHash>

class QSqlQuery;

namespace Corvel
{
class StoreSession;
struct StoreOutcome;

// All collections, in tree order: each folder before its children, siblings by id.
struct CollectionTree
{
    Collection::List ordered;
    QHash<Collection::Id, Collection> byId;
    QHash<Collection::Id, QList<Collection::Id>> children;

    bool contains(Collection::Id id) const { return id == 0 || byId.contains(id); }
    Collection collection(Collection::Id id) const { return id == 0 ? Collection::root() : byId.value(id); }
    // id and every collection below it.
    QSet<Collection::Id> subtree(Collection::Id id) const;
    // The collection with its ancestors filled as the retrieval asks.
    Collection withAncestors(Collection::Id id, ItemFetchScope::AncestorRetrieval retrieval) const;
};

bool loadCollectionTree(StoreSession &session, CollectionTree &tree, StoreOutcome &out);
// The same for work that starts at a collection: false with the not-found failure in `out`
// when `start` is not in the tree.
bool loadCollectionTreeAt(StoreSession &session, const Collection &start, CollectionTree &tree, StoreOutcome &out);

namespace ItemRows
{
// The columns of an item row, in order, as the start of a select list; `payload` follows
// them when the payload is read (the item reader decodes them).
QString columns(const QString &tableAlias = QString());
// How many columns() names.
constexpr int ColumnCount = 7;
// The payload expression for a scope: the whole payload, the mail's header block, or NULL.
QString payloadColumn(const ItemFetchScope &scope, const QString &itemAlias, const QString &envelopeAlias);

QString encodeFlags(const Item::Flags &flags);
Item::Flags decodeFlags(const QString &text);
// Flags are atoms: not empty, no white space or control characters.
bool validFlags(const Item::Flags &flags, QString &bad);
} // namespace ItemRows

// A text for a NOT NULL column: Qt binds a null QString as SQL NULL.
inline QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The collection's display text in messages: "Name" (id).
QString describe(const Collection &collection);
StoreOutcome collectionNotFound(Collection::Id id);
StoreOutcome itemNotFound(Item::Id id);
} // namespace Corvel
