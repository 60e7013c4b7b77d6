#include "occurrenceiterator.h"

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
        qsizetype order;
    };
    QList<Item> items;
    qsizetype current = -1;
};

OccurrenceIterator::OccurrenceIterator(const MemoryCalendar &calendar, const QDateTime &start, const QDateTime &end)
    : d(std::make_unique<OccurrenceIteratorPrivate>())
{
    if (!start.isValid() || !end.isValid() || end < start)
        return;
    const qint64 from = start.toSecsSinceEpoch();
    const qint64 to = end.toSecsSinceEpoch();
    QList<Internal::RawOccurrence> found;
    qsizetype order = 0;
    for (const auto &entry : calendar.d->entries) {
        found.clear();
        entry.expansion->collect(from, to, found);
        for (const Internal::RawOccurrence &o : std::as_const(found))
            d->items.append({o, entry.expansion.get(), order++});
    }
    // Start order; equal starts keep the calendar's order.
    std::sort(d->items.begin(), d->items.end(), [](const auto &a, const auto &b) {
        return a.occurrence.startUtc != b.occurrence.startUtc ? a.occurrence.startUtc < b.occurrence.startUtc
                                                              : a.order < b.order;
    });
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
