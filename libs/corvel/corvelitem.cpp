#include "corvelitem.h"
#include "corvelitem_p.h"

namespace Corvel
{
ItemPrivate::ItemPrivate(const ItemPrivate &other)
    : QSharedData(other)
    , id(other.id)
    , mimeType(other.mimeType)
    , parent(other.parent)
    , flags(other.flags)
    , revision(other.revision)
    , remoteId(other.remoteId)
    , modificationTime(other.modificationTime)
    , payload(other.payload)
{
    QMutexLocker lock(&other.cacheMutex);
    cached = other.cached;
    cacheKey = other.cacheKey;
}

Item::Item()
    : d(new ItemPrivate)
{ }

Item::Item(Id id)
    : d(new ItemPrivate)
{
    d->id = id;
}

Item::Item(const QString &mimeType)
    : d(new ItemPrivate)
{
    d->mimeType = mimeType;
}

Item::Item(const Item &other) = default;
Item::Item(Item &&other) noexcept = default;
Item &Item::operator=(const Item &other) = default;
Item &Item::operator=(Item &&other) noexcept = default;
Item::~Item() = default;

Item::Id Item::id() const
{
    return d->id;
}

void Item::setId(Id id)
{
    d->id = id;
}

bool Item::isValid() const
{
    return d->id >= 0;
}

QString Item::mimeType() const
{
    return d->mimeType;
}

void Item::setMimeType(const QString &mimeType)
{
    if (d->mimeType == mimeType) {
        return;
    }
    d->mimeType = mimeType;
    // A parse is only good for the type it was made under.
    QMutexLocker lock(&d->cacheMutex);
    d->cached.reset();
    d->cacheKey = nullptr;
}

Collection Item::parentCollection() const
{
    return d->parent;
}

void Item::setParentCollection(const Collection &collection)
{
    d->parent = collection;
}

Item::Flags Item::flags() const
{
    return d->flags;
}

void Item::setFlags(const Flags &flags)
{
    d->flags = flags;
}

bool Item::hasFlag(const Flag &flag) const
{
    return d->flags.contains(flag);
}

void Item::setFlag(const Flag &flag)
{
    d->flags.insert(flag);
}

void Item::clearFlag(const Flag &flag)
{
    d->flags.remove(flag);
}

int Item::revision() const
{
    return d->revision;
}

void Item::setRevision(int revision)
{
    d->revision = revision;
}

QString Item::remoteId() const
{
    return d->remoteId;
}

void Item::setRemoteId(const QString &remoteId)
{
    d->remoteId = remoteId;
}

QDateTime Item::modificationTime() const
{
    return d->modificationTime;
}

void Item::setModificationTime(const QDateTime &time)
{
    d->modificationTime = time;
}

QByteArray Item::payloadData() const
{
    return d->payload;
}

void Item::setPayloadData(const QByteArray &data)
{
    d->payload = data;
    QMutexLocker lock(&d->cacheMutex);
    d->cached.reset();
    d->cacheKey = nullptr;
}

bool Item::hasPayload() const
{
    return !d->payload.isEmpty();
}

bool Item::operator==(const Item &other) const
{
    return d->id >= 0 && d->id == other.d->id;
}

std::any ItemPayloadCache::get(const Item &item, const char *key, const std::function<std::any(const Item &)> &parse)
{
    const ItemPrivate *d = item.d.constData();
    {
        QMutexLocker lock(&d->cacheMutex);
        if (d->cacheKey == key) {
            return d->cached;
        }
    }
    // Parse outside the lock: parsing a large payload must not hold up other readers.
    std::any parsed = parse(item);
    QMutexLocker lock(&d->cacheMutex);
    d->cached = parsed;
    d->cacheKey = key;
    return parsed;
}

std::any ItemPayloadCache::peek(const Item &item, const char *key)
{
    const ItemPrivate *d = item.d.constData();
    QMutexLocker lock(&d->cacheMutex);
    return d->cacheKey == key ? d->cached : std::any();
}

void ItemPayloadCache::seed(const Item &item, const char *key, std::any value)
{
    const ItemPrivate *d = item.d.constData();
    QMutexLocker lock(&d->cacheMutex);
    d->cached = std::move(value);
    d->cacheKey = key;
}

void ItemPayloadCache::set(Item &item, const char *key, const QByteArray &data, std::any value)
{
    ItemPrivate *d = item.d.data();
    d->payload = data;
    QMutexLocker lock(&d->cacheMutex);
    d->cached = std::move(value);
    d->cacheKey = key;
}
} // namespace Corvel
