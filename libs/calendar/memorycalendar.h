#pragma once

#include "event.h"
#include "journal.h"
#include "todo.h"

#include <QList>
#include <QTimeZone>

#include <memory>

namespace Calendar
{
class MemoryCalendarPrivate;

// A calendar held in memory: the incidences added to it, in a time zone. The zone is where
// floating values and all-day dates are read (the server's local zone, normally). Times that
// carry a TZID follow the object they came with: an IANA name is read with the system's
// tzdata, any other name with the object's VTIMEZONE of that TZID; a name that is neither (nor
// a Windows zone name) is read, wall clock unchanged, in the zone of the object's
// X-WR-TIMEZONE when it names a known zone, else as a floating value. X-WR-TIMEZONE is also
// the zone of the object's floating values.
//
// List occurrences with OccurrenceIterator.
class MemoryCalendar
{
public:
    explicit MemoryCalendar(const QTimeZone &timeZone);
    ~MemoryCalendar();
    Q_DISABLE_COPY_MOVE(MemoryCalendar)

    QTimeZone timeZone() const;

    // Adds a copy of the incidence (with the overrides stored with it). Several incidences may
    // share a UID (the same series in two calendars). Returns false for a null incidence.
    bool addIncidence(const Incidence &incidence);
    // Removes every incidence with that UID; returns whether there was one.
    bool deleteIncidence(const QString &uid);

    // In the order they were added.
    QList<Incidence> incidences() const;
    QList<Event> events() const;
    QList<Todo> todos() const;
    QList<Journal> journals() const;
    // The first incidence with that UID, or a null one.
    Incidence incidence(const QString &uid) const;

private:
    friend class OccurrenceIterator;
    std::unique_ptr<MemoryCalendarPrivate> d;
};
} // namespace Calendar
