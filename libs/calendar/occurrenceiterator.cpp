/*
 * Gathers the occurrences of a calendar's entries in a period, sorts them, and then walks the
 * finished list by index. The gathering happens in the constructor: each entry's expansion adds
 * its raw occurrences, and surplus ones are cut along the way. Items point into expansions owned
 * by the calendar, so the calendar must outlive the iterator and keep its entries. The accessors
 * turn the current item into dates only when asked.
 */
#include "occurrenceiterator.h"

#include "icalsupport_p.h"
#include "memorycalendar_p.h"

#include <algorithm>

namespace Calendar
{
class OccurrenceIteratorPrivate
{
public:
    struct Item
    {
        Internal::RawOccurrence occurrence;
        const Internal::IncidenceExpansion *expansion;
        // Runs on over all occurrences, not per entry, so no two items compare equal and the
        // unstable std::sort gives one result.
        qsizetype order;
    };
    QList<Item> items;
    // Before the first item, so next() must be called before the accessors, which until then
    // return empty values.
    qsizetype current = -1;
};

OccurrenceIterator::OccurrenceIterator(const MemoryCalendar &calendar, const QDateTime &start, const QDateTime &end)
    : d(std::make_unique<OccurrenceIteratorPrivate>())
{
    if (!start.isValid() || !end.isValid() || end < start)
        return;
    const qint64 fromMs = start.toMSecsSinceEpoch();
    const qint64 toMs = end.toMSecsSinceEpoch();
    // Start order; equal starts keep the calendar's order.
    auto earlier = [](const OccurrenceIteratorPrivate::Item &a, const OccurrenceIteratorPrivate::Item &b) {
        return a.occurrence.startUtc != b.occurrence.startUtc ? a.occurrence.startUtc < b.occurrence.startUtc
                                                              : a.order < b.order;
    };
    // Only the earliest occurrences are kept when there are too many: they are the ones a
    // reader shows first, and the memory stays bounded while the calendar is read.
    constexpr qsizetype Kept = Internal::ExpansionBudget::MaxOccurrences;
    bool dropped = false;
    auto keepEarliest = [&] {
        // nth_element needs more than Kept items here, which both callers check; it puts the
        // earliest Kept in front, unsorted.
        std::nth_element(d->items.begin(), d->items.begin() + Kept, d->items.end(), earlier);
        d->items.erase(d->items.begin() + Kept, d->items.end());
        dropped = true;
    };

    Internal::ExpansionBudget budget;
    QList<Internal::RawOccurrence> found;
    qsizetype order = 0;
    for (const auto &entry : calendar.d->entries) {
        const Internal::IncidenceExpansion *expansion = calendar.d->expansionFor(entry, fromMs, toMs);
        if (!expansion)
            continue;
        found.clear();
        expansion->collect(fromMs, toMs, budget, found);
        for (const Internal::RawOccurrence &o : std::as_const(found))
            d->items.append({o, expansion, order++});
        // Cutting only past twice the limit drops more than Kept items at a time, so the
        // partitioning cost is spread over many appends.
        if (d->items.size() > 2 * Kept)
            keepEarliest();
    }
    if (d->items.size() > Kept)
        keepEarliest();
    std::sort(d->items.begin(), d->items.end(), earlier);
    if (dropped)
        qCWarning(lcCalendar) << "Occurrences between" << start << "and" << end << "cut to the earliest" << Kept;
}

OccurrenceIterator::~OccurrenceIterator() = default;

bool OccurrenceIterator::hasNext() const
{
    return d->current + 1 < d->items.size();
}

void OccurrenceIterator::next()
{
    if (hasNext())
        ++d->current;
}

Incidence OccurrenceIterator::incidence() const
{
    if (d->current < 0 || d->current >= d->items.size())
        return {};
    return d->items.at(d->current).occurrence.times->incidence;
}

QDateTime OccurrenceIterator::occurrenceStartDate() const
{
    if (d->current < 0 || d->current >= d->items.size())
        return {};
    const auto &item = d->items.at(d->current);
    return item.expansion->startDateTime(item.occurrence);
}

QDateTime OccurrenceIterator::occurrenceEndDate() const
{
    if (d->current < 0 || d->current >= d->items.size())
        return {};
    const auto &item = d->items.at(d->current);
    return item.expansion->endDateTime(item.occurrence);
}
} // namespace Calendar
