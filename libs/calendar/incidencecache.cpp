#include "incidencecache.h"

#include "incidence_p.h"
#include "timezonedefinitions_p.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QRandomGenerator>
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
// When full, one newcomer in this many takes the place of an entry (see insert()).
constexpr int AdmitOneIn = 8;

struct Entry
{
    QByteArray payload;
    Incidence incidence;
    IncidenceType type = IncidenceType::Event;
    // The one thread that may read the parse; null until a thread asked for the incidence.
    Qt::HANDLE owner = nullptr;
    qsizetype cost = 0;
    qsizetype slot = 0; // its place in IncidenceCachePrivate::keys
};

Incidence parse(const QByteArray &payload)
{
    Incidence incidence = Incidence::fromPayload(payload);
    if (const IncidencePrivate *d = IncidenceAccess::get(incidence); d && d->root)
        Internal::TimezoneDefinitions::instance().dropGenerated(d->root);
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
        const auto it = entries.find(key);
        if (it == entries.end())
            return nullptr;
        // Bytes handed out by keptPayload() are the entry's own: no need to compare them.
        const bool same = it->payload.constData() == payload.constData() ? it->payload.size() == payload.size()
                                                                         : it->payload == payload;
        return same ? &*it : nullptr;
    }

    // A parse this thread made and nobody else has seen yet.
    void insert(qint64 key, const QByteArray &payload, const Incidence &incidence, Qt::HANDLE owner)
    {
        Entry entry{payload, incidence, incidence.type(), owner, costOf(payload), 0};
        QMutexLocker locker(&mutex);
        ++parses;
        remove(key);
        if (entry.cost > capacity)
            return;
        // With no room left, a newcomer gets in only now and then, in place of an entry
        // chosen at random. The calendars are read whole, in the same order at every call:
        // evicting the least recently used entry would always evict the one needed next,
        // and letting every newcomer in would still throw out most of what the next read
        // needs. So a calendar larger than the room keeps finding about as much of itself
        // as fits, while entries nobody reads any more still age out.
        if (totalCost + entry.cost > capacity && random.bounded(AdmitOneIn) != 0)
            return;
        while (totalCost + entry.cost > capacity && !keys.isEmpty())
            remove(keys.at(random.bounded(keys.size())));
        entry.slot = keys.size();
        keys.append(key);
        totalCost += entry.cost;
        entries.insert(key, std::move(entry));
    }

    void remove(qint64 key)
    {
        const auto it = entries.find(key);
        if (it == entries.end())
            return;
        const qsizetype slot = it->slot;
        totalCost -= it->cost;
        entries.erase(it);
        // The last key takes the freed place.
        const qint64 last = keys.takeLast();
        if (slot < keys.size()) {
            keys[slot] = last;
            entries[last].slot = slot;
        }
    }

    void clear()
    {
        entries.clear();
        keys.clear();
        totalCost = 0;
    }

    mutable QMutex mutex;
    QHash<qint64, Entry> entries;
    QList<qint64> keys;
    qsizetype totalCost = 0;
    qsizetype capacity = 0;
    qsizetype parses = 0;
    QRandomGenerator random{20261014};
};

IncidenceCache::IncidenceCache(qsizetype capacity)
    : d(std::make_unique<IncidenceCachePrivate>())
{
    d->capacity = capacity;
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

QByteArray IncidenceCache::keptPayload(qint64 key, QByteArrayView payload) const
{
    QMutexLocker locker(&d->mutex);
    const auto it = d->entries.constFind(key);
    return it != d->entries.cend() && QByteArrayView(it->payload) == payload ? it->payload : QByteArray();
}

void IncidenceCache::remove(qint64 key)
{
    QMutexLocker locker(&d->mutex);
    d->remove(key);
}

void IncidenceCache::clear()
{
    QMutexLocker locker(&d->mutex);
    d->clear();
}

qsizetype IncidenceCache::count() const
{
    QMutexLocker locker(&d->mutex);
    return d->entries.size();
}

qsizetype IncidenceCache::cost() const
{
    QMutexLocker locker(&d->mutex);
    return d->totalCost;
}

qsizetype IncidenceCache::capacity() const
{
    QMutexLocker locker(&d->mutex);
    return d->capacity;
}

void IncidenceCache::setCapacity(qsizetype capacity)
{
    QMutexLocker locker(&d->mutex);
    d->capacity = capacity;
    while (d->totalCost > d->capacity && !d->keys.isEmpty())
        d->remove(d->keys.at(d->random.bounded(d->keys.size())));
}

qsizetype IncidenceCache::parses() const
{
    QMutexLocker locker(&d->mutex);
    return d->parses;
}
} // namespace Calendar
