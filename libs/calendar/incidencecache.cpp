#include "incidencecache.h"

#include "incidence_p.h"

#include <QCache>
#include <QMutex>

namespace Calendar
{
namespace
{
// What an entry costs beyond its payload text: libical keeps every property, value and
// parameter as separate allocations, which comes to about four times the text. Measured
// on typical events; an estimate, only meant to keep the bound meaningful.
constexpr qsizetype BytesPerPayloadByte = 4;
constexpr qsizetype BytesPerEntry = 1024;

struct Entry
{
    QByteArray payload;
    Incidence incidence; // never handed out
};

// A copy that shares nothing with the original: the caller may change it, and reading it
// never touches the kept object's libical cursors.
Incidence deepCopy(const Incidence &incidence)
{
    const IncidencePrivate *d = IncidenceAccess::get(incidence);
    if (!d || !d->main)
        return {};
    return IncidenceAccess::create(new IncidencePrivate(*d));
}

Incidence parse(const QByteArray &payload)
{
    Incidence incidence = Incidence::fromPayload(payload);
    if (const IncidencePrivate *d = IncidenceAccess::get(incidence); d && d->root)
        Internal::dropGeneratedTimezones(d->root);
    return incidence;
}
} // namespace

class IncidenceCachePrivate
{
public:
    static qsizetype costOf(const QByteArray &payload) { return payload.size() * BytesPerPayloadByte + BytesPerEntry; }

    // Under mutex: the entry of key when it was parsed from these bytes.
    Entry *find(qint64 key, const QByteArray &payload)
    {
        Entry *entry = entries.object(key);
        return entry && entry->payload == payload ? entry : nullptr;
    }

    void insert(qint64 key, const QByteArray &payload, const Incidence &incidence)
    {
        QMutexLocker locker(&mutex);
        // QCache refuses (and deletes) an entry dearer than its whole capacity.
        entries.insert(key, new Entry{payload, incidence}, costOf(payload));
    }

    mutable QMutex mutex;
    QCache<qint64, Entry> entries;
};

IncidenceCache::IncidenceCache(qsizetype capacity)
    : d(std::make_unique<IncidenceCachePrivate>())
{
    d->entries.setMaxCost(capacity);
}

IncidenceCache::~IncidenceCache() = default;

IncidenceCache &IncidenceCache::instance()
{
    static IncidenceCache cache;
    return cache;
}

qsizetype IncidenceCache::defaultCapacity()
{
    // Some 50,000 ordinary events: a large personal calendar, at a few tens of megabytes.
    return 64 * 1024 * 1024;
}

Incidence IncidenceCache::incidence(qint64 key, const QByteArray &payload)
{
    {
        QMutexLocker locker(&d->mutex);
        if (const Entry *entry = d->find(key, payload))
            return deepCopy(entry->incidence);
    }
    // Parsed outside the lock: other threads' lookups need not wait for it. Until it is
    // inserted the new incidence belongs to this thread alone, so copying it needs no lock.
    const Incidence parsed = parse(payload);
    Incidence copy = deepCopy(parsed);
    d->insert(key, payload, parsed);
    return copy;
}

bool IncidenceCache::type(qint64 key, const QByteArray &payload, IncidenceType *type)
{
    Incidence parsed;
    {
        QMutexLocker locker(&d->mutex);
        if (const Entry *entry = d->find(key, payload)) {
            if (entry->incidence.isNull())
                return false;
            if (type)
                *type = entry->incidence.type();
            return true;
        }
    }
    parsed = parse(payload);
    const bool found = !parsed.isNull();
    if (found && type)
        *type = parsed.type();
    d->insert(key, payload, parsed);
    return found;
}

void IncidenceCache::remove(qint64 key)
{
    QMutexLocker locker(&d->mutex);
    d->entries.remove(key);
}

void IncidenceCache::clear()
{
    QMutexLocker locker(&d->mutex);
    d->entries.clear();
}

qsizetype IncidenceCache::count() const
{
    QMutexLocker locker(&d->mutex);
    return d->entries.size();
}

qsizetype IncidenceCache::cost() const
{
    QMutexLocker locker(&d->mutex);
    return d->entries.totalCost();
}

qsizetype IncidenceCache::capacity() const
{
    QMutexLocker locker(&d->mutex);
    return d->entries.maxCost();
}

void IncidenceCache::setCapacity(qsizetype capacity)
{
    QMutexLocker locker(&d->mutex);
    d->entries.setMaxCost(capacity);
}
} // namespace Calendar
