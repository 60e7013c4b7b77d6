#pragma once

#include "incidence.h"

#include <QByteArray>

#include <memory>

namespace Calendar
{
class IncidenceCachePrivate;

// Parsed payloads kept for reuse, so that objects read again and again (every event of a
// store, listed at each call) are parsed once. Entries are filed under a key of the
// caller's (the store's item id) and hold the bytes they were parsed from: a lookup with
// other bytes under the same key parses again and replaces the entry, so a stale entry is
// never returned, whoever changed the object.
//
// Thread-safe. An entry's parse is shared with the incidences handed out, like any copy of
// an Incidence: nothing is copied until one of them changes (tagging one through
// setSeriesCustomProperty() copies nothing at all). libical's objects are not safe to read
// from two threads at once, so an entry shares its parse with one thread only, the first
// that asked for it; another thread gets an incidence parsed anew from the kept bytes.
//
// The kept incidences carry no VTIMEZONE for zones the model can generate (exact IANA
// names): those names are read with the system's tzdata anyway, and toPayload() writes the
// definitions back. Bounded by the estimated memory of all entries: once full, a new entry
// only now and then takes the place of one chosen at random, so that a store larger than
// the room, read whole at every call, still finds most of what fits.
class IncidenceCache
{
public:
    // Capacity in bytes of estimated memory (see cost()).
    explicit IncidenceCache(qsizetype capacity = defaultCapacity());
    ~IncidenceCache();
    Q_DISABLE_COPY_MOVE(IncidenceCache)

    // The cache of the process, used by the store for calendar items.
    static IncidenceCache &instance();
    static qsizetype defaultCapacity();

    // The incidence `payload` holds (see Incidence::fromPayload), a null one when it holds
    // none; parsed only when `key` has no entry for these bytes yet (or the entry belongs
    // to another thread).
    Incidence incidence(qint64 key, const QByteArray &payload);
    // The kind of incidence `payload` holds; false when it holds none. Parses (and keeps the
    // parse for whichever thread asks for the incidence first) when there is no entry yet.
    bool type(qint64 key, const QByteArray &payload, IncidenceType *type);

    // The bytes kept for `key` when they are `payload`, shared with the entry (no copy), so
    // that a reader of the same stored bytes keeps them once and finds its entry at once;
    // a null array when there is no such entry.
    QByteArray keptPayload(qint64 key, QByteArrayView payload) const;

    void remove(qint64 key);
    void clear();

    qsizetype count() const;
    // Estimated memory of all entries, in bytes.
    qsizetype cost() const;
    qsizetype capacity() const;
    void setCapacity(qsizetype capacity);
    // How many payloads were parsed into entries so far.
    qsizetype parses() const;

private:
    std::unique_ptr<IncidenceCachePrivate> d;
};
} // namespace Calendar
