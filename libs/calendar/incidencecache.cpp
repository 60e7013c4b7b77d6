#include "incidencecache.h"

#include "incidence_p.h"

#include <QCache>
#include <QMutex>
#include <QThread>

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
    Incidence incidence;
    IncidenceType type = IncidenceType::Event;
    // The one thread that may read the parse; null until a thread asked for the incidence.
    Qt::HANDLE owner = nullptr;
};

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

    // A parse this thread made and nobody else has seen yet.
    void insert(qint64 key, const QByteArray &payload, const Incidence &incidence, Qt::HANDLE owner)
    {
        auto *entry = new Entry{payload, incidence, incidence.type(), owner};
        QMutexLocker locker(&mutex);
        // QCache refuses (and deletes) an entry dearer than its whole capacity.
        entries.insert(key, entry, costOf(payload));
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
    const Qt::HANDLE thread = QThread::currentThreadId();
    {
        QMutexLocker locker(&d->mutex);
        if (Entry *entry = d->find(key, payload)) {
            if (entry->incidence.isNull())
                return {};
            if (!entry->owner)
                entry->owner = thread;
            if (entry->owner == thread)
                return entry->incidence;
            // Kept for its owner: this thread reads a parse of its own (and keeps none).
            locker.unlock();
            return parse(payload);
        }
    }
    // Parsed outside the lock: other threads' lookups need not wait for it.
    const Incidence parsed = parse(payload);
    d->insert(key, payload, parsed, thread);
    return parsed;
}

bool IncidenceCache::type(qint64 key, const QByteArray &payload, IncidenceType *type)
{
    {
        QMutexLocker locker(&d->mutex);
        if (const Entry *entry = d->find(key, payload)) {
            if (entry->incidence.isNull())
                return false;
            if (type)
                *type = entry->type;
            return true;
        }
    }
    const Incidence parsed = parse(payload);
    const bool found = !parsed.isNull();
    if (found && type)
        *type = parsed.type();
    // Nobody's yet: the first thread to ask for the incidence gets to share it.
    d->insert(key, payload, parsed, nullptr);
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
