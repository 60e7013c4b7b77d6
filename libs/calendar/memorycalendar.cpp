/*
 * Keeps incidences in a flat list in the order they were added and answers lookups by scanning it.
 * The type-specific lists filter and convert the same entries. expansionFor() serves
 * OccurrenceIterator: it builds an entry's expansion on first need, keeps it in the entry, and
 * leaves the extent on the incidence's object so that a later listing can rule the entry out
 * without building anything.
 */
#include "memorycalendar.h"

#include "memorycalendar_p.h"

#include "incidence_p.h"

namespace Calendar
{
const Internal::IncidenceExpansion *MemoryCalendarPrivate::expansionFor(const Entry &entry, qint64 fromMs,
                                                                        qint64 toMs) const
{
    if (entry.expansion)
        return entry.expansion.get();
    const IncidencePrivate *d = IncidenceAccess::get(entry.incidence);
    IncidenceObject *object = d ? d->object.data() : nullptr;
    // The object holds a single extent, so it counts only if it was taken for the same `main` and
    // zone; in another zone, floating and all-day times fall elsewhere.
    const bool known = object && object->listingExtent && object->listingExtent->main == d->main &&
        object->listingExtent->zoneId == zoneId;
    if (known && !Internal::IncidenceExpansion::mayList(*object->listingExtent, fromMs, toMs))
        return nullptr;
    // The times are read here once per calendar, so that listing more periods does no parsing.
    entry.expansion = std::make_unique<Internal::IncidenceExpansion>(entry.incidence, timeZone);
    if (object && !known) {
        ListingExtent extent = entry.expansion->extent();
        extent.main = d->main;
        extent.zoneId = zoneId;
        object->listingExtent = std::move(extent);
    }
    // Once built, an expansion is returned whatever the period, so a non-null result may still
    // collect nothing.
    return entry.expansion.get();
}

MemoryCalendar::MemoryCalendar(const QTimeZone &timeZone)
    : d(std::make_unique<MemoryCalendarPrivate>())
{
    d->timeZone = timeZone.isValid() ? timeZone : QTimeZone::systemTimeZone();
    d->zoneId = d->timeZone.id();
}

MemoryCalendar::~MemoryCalendar() = default;

QTimeZone MemoryCalendar::timeZone() const
{
    return d->timeZone;
}

bool MemoryCalendar::addIncidence(const Incidence &incidence)
{
    if (incidence.isNull())
        return false;
    d->entries.push_back({incidence, nullptr});
    return true;
}

bool MemoryCalendar::deleteIncidence(const QString &uid)
{
    const auto before = d->entries.size();
    // This destroys the expansions too, and an OccurrenceIterator points into them, so one made
    // earlier must not be read afterwards.
    std::erase_if(d->entries, [&](const MemoryCalendarPrivate::Entry &e) { return e.incidence.uid() == uid; });
    return d->entries.size() != before;
}

QList<Incidence> MemoryCalendar::incidences() const
{
    QList<Incidence> result;
    result.reserve(qsizetype(d->entries.size()));
    for (const auto &entry : d->entries)
        result.append(entry.incidence);
    return result;
}

template<typename T>
static QList<T> ofType(const std::vector<MemoryCalendarPrivate::Entry> &entries, IncidenceType type)
{
    QList<T> result;
    for (const auto &entry : entries) {
        // The type is tested first because converting another type gives a null entry, as in
        // Journal.
        if (entry.incidence.type() == type)
            result.append(T(entry.incidence));
    }
    return result;
}

QList<Event> MemoryCalendar::events() const
{
    return ofType<Event>(d->entries, IncidenceType::Event);
}

QList<Todo> MemoryCalendar::todos() const
{
    return ofType<Todo>(d->entries, IncidenceType::Todo);
}

QList<Journal> MemoryCalendar::journals() const
{
    return ofType<Journal>(d->entries, IncidenceType::Journal);
}

Incidence MemoryCalendar::incidence(const QString &uid) const
{
    for (const auto &entry : d->entries) {
        if (entry.incidence.uid() == uid)
            return entry.incidence;
    }
    return {};
}
} // namespace Calendar
