#pragma once

// Internal to the store library.

#include "corvelitem.h"
#include "corvelitemfetchscope.h"
#include "corvelstoresql_p.h"

#include <QVariantList>

#include <optional>
#include <vector>

namespace Corvel
{
class StoreSession;
struct StoreOutcome;

// Reads items as a fetch scope asks, on a store thread: metadata, the payload or a part of
// it, and the ancestors of their collections.
class ItemReader
{
public:
    ItemReader(StoreSession &session, const ItemFetchScope &scope);

    bool collectionExists(Collection::Id id, StoreOutcome &out);
    // Items with these ids, in this order, each once; unknown ids are left out.
    bool readIds(const QList<Item::Id> &ids, Item::List &items, StoreOutcome &out);
    bool readCollection(Collection::Id id, Item::List &items, StoreOutcome &out);
    // A query of the library's own: SQL text fixed in the library, every value from outside
    // in binds. The items table is i; mail_envelopes is e when joinEnvelope is set.
    struct Selection
    {
        QString joins;
        QString where;
        QVariantList binds;
        QString orderBy = QStringLiteral("i.id");
        // < 0: no limit.
        int limit = -1;
        bool joinEnvelope = false;
    };
    // Appends the selected items.
    bool read(const Selection &selection, Item::List &items, StoreOutcome &out);
    // Items matching a condition, appended in id order.
    bool readWhere(const QString &where, const QVariantList &binds, Item::List &items, StoreOutcome &out,
                   int limit = -1);

private:
    void parsePayloads(Item::List &items, qsizetype from, const std::vector<bool> &settled);
    bool fillAncestors(Item::List &items, qsizetype from, StoreOutcome &out);

    StoreSession &mSession;
    ItemFetchScope mScope;
    std::optional<CollectionTree> mTree;
};

// JSON array text of ids, for binding to json_each().
QString idArray(const QList<qint64> &ids);
QString stringArray(const QStringList &strings);
} // namespace Corvel
