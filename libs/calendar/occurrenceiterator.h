#pragma once

#include "incidence.h"

#include <QDateTime>

#include <memory>

namespace Calendar
{
class MemoryCalendar;
class OccurrenceIteratorPrivate;

// Walks the occurrences of a calendar's incidences in a period, in start order: every
// occurrence that overlaps [start, end), or begins exactly at start. Recurrences are expanded
// (RRULE, RDATE, EXDATE); an occurrence with an override is listed once, as its override
// (also when the override moved it); RANGE=THISANDFUTURE overrides carry their change to the
// later occurrences. An endless rule is expanded only as far as the period needs.
//
// Whatever a rule says, one iterator does bounded work in bounded memory: a calendar object
// keeps at most 100,000 instances for the period, a rule generates at most 2,000,000 on the
// way (counted from DTSTART when it has a COUNT), the expansion stops after 5 seconds, and
// the iterator keeps the earliest 250,000 occurrences. What is cut is logged.
//
//     OccurrenceIterator it(calendar, start, end);
//     while (it.hasNext()) {
//         it.next();
//         use(it.incidence(), it.occurrenceStartDate(), it.occurrenceEndDate());
//     }
//
// The iterator reads the calendar once, when it is made.
class OccurrenceIterator
{
public:
    OccurrenceIterator(const MemoryCalendar &calendar, const QDateTime &start, const QDateTime &end);
    ~OccurrenceIterator();
    Q_DISABLE_COPY_MOVE(OccurrenceIterator)

    bool hasNext() const;
    void next();

    // The incidence of the current occurrence: the master, or the override that replaced it.
    Incidence incidence() const;
    // Timed: the start in the zone of the incidence's own value (UTC values in UTC).
    // All-day: the start of its first day in the calendar's zone.
    QDateTime occurrenceStartDate() const;
    // Timed: the end (equal to the start for an event without end).
    // All-day: the start of its last day (inclusive), as Event::dtEnd() has it.
    QDateTime occurrenceEndDate() const;

private:
    std::unique_ptr<OccurrenceIteratorPrivate> d;
};
} // namespace Calendar
