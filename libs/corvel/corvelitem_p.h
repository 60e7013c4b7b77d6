#pragma once

// Internal to the store library.

#include "corvelitem.h"

#include <QMutex>

#include <any>
#include <functional>
#include <optional>

namespace Corvel
{
class ItemPrivate : public QSharedData
{
public:
    ItemPrivate() = default;
    ItemPrivate(const ItemPrivate &other);

    Item::Id id = -1;
    QString mimeType;
    Collection parent;
    Item::Flags flags;
    int revision = -1;
    QString remoteId;
    QDateTime modificationTime;
    QByteArray payload;

    // The payload parsed into its model object, filled on first typed access. Reading a
    // const item fills it, so it has a lock of its own: copies of an item share this
    // private until one of them changes.
    mutable QMutex cacheMutex;
    mutable std::any cached;
    mutable const char *cacheKey = nullptr;
};

// How the payload traits keep the parsed object with the item.
class ItemPayloadCache
{
public:
    // The object cached under key, or, on first use, what parse makes of the item (an
    // empty std::any when the bytes do not parse, which is remembered too).
    static std::any get(const Item &item, const char *key, const std::function<std::any(const Item &)> &parse);
    // The object cached under key, if any; never parses.
    static std::any peek(const Item &item, const char *key);
    // The same when it is a T, copied out of the cache without a copy of the std::any (which
    // keeps anything larger than a pointer on the heap).
    template<typename T> static std::optional<T> peekAs(const Item &item, const char *key)
    {
        const ItemPrivate *d = item.d.constData();
        QMutexLocker lock(&d->cacheMutex);
        if (d->cacheKey != key) {
            return std::nullopt;
        }
        const T *value = std::any_cast<T>(&d->cached);
        return value ? std::optional<T>(*value) : std::nullopt;
    }
    // Keeps an object made from the payload without parsing it (what the store kept beside
    // the item); the payload bytes stay as they are.
    static void seed(const Item &item, const char *key, std::any value);
    // Sets the payload bytes and the object they came from.
    static void set(Item &item, const char *key, const QByteArray &data, std::any value);
};
} // namespace Corvel
