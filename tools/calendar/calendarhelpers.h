#pragma once

#include <calendar/incidence.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Calendar
{
class MemoryCalendar;
}

// What the calendar tools share: reading their date arguments, tagging the incidences of a
// loaded calendar with the store item they came from, the one-line texts of date-times and
// occurrences, and the occurrences that touch a period. Everything shown is in the server's
// local time zone; arguments without a zone designator are local times.
namespace CalendarHelpers
{
// A date or date-time argument of the creation and update tools.
struct ParsedDateTime
{
    // In the system time zone; for a date, the start of that day.
    QDateTime dateTime;
    // The argument was a date alone.
    bool isDate = false;
};

// One occurrence of an incidence in a period.
struct Occurrence
{
    // For a recurring incidence, the same (shared) incidence for every occurrence.
    Calendar::Incidence incidence;
    QDateTime start;
    // Exclusive: for an all-day incidence the start of the day after its last day; for a
    // timed incidence without an end, equal to start.
    QDateTime end;
};

// The custom property that carries the store item id on the in-memory copies the calendar
// jobs build; never written to the store.
inline constexpr char ItemIdProperty[] = "X-CORVEL-MCP-ITEM-ID";

// A bound of a period ("2026-10-14" or an ISO 8601 date-time). A date is the start of that
// local day, or with endOfDay the start of the next one, so that a date as the end of a
// period includes the whole day. A date-time comes as read: local without a designator,
// else in UTC or at its offset. Empty when the text is neither.
std::optional<QDateTime> parsePeriodBound(const QString &text, bool endOfDay);

// A start, end, due or entry date: a date (the start of that day) or a date-time, both in
// the system time zone. Empty when the text is neither.
std::optional<ParsedDateTime> parseDateOrDateTime(const QString &text);

void setItemIdProperty(Calendar::Incidence &incidence, qint64 itemId);
// The tagged item id, or -1 when the tag is missing or not a decimal number.
qint64 itemIdProperty(const Calendar::Incidence &incidence);

// What other calendar programs read to tell versions of an incidence apart, written in UTC.
// A new incidence: CREATED, LAST-MODIFIED and DTSTAMP at `now`, SEQUENCE 0.
void stampCreated(Calendar::Incidence &incidence, const QDateTime &now);
// A changed one: LAST-MODIFIED and DTSTAMP at `now`, SEQUENCE one higher.
void stampModified(Calendar::Incidence &incidence, const QDateTime &now);

// "2026-10-14 14:00", in local time.
QString formatDateTime(const QDateTime &dateTime);
// "2026-10-14 14:00 - 15:30", "2026-10-14 23:00 - 2026-10-15 01:00", or the start alone when
// the end is invalid or equal to it.
QString formatTimeRange(const QDateTime &start, const QDateTime &end);
// "2026-10-14 14:00 - 15:00: Team meeting (location: Room 2) (id: 1234)"; all-day ones as
// "2026-10-14 - 2026-10-16 (all day): ...".
QString formatOccurrence(const Occurrence &occurrence);

// The occurrences that overlap [periodStart, periodEnd), and those of no length at
// periodStart, sorted by start (equal starts in no defined order).
QList<Occurrence> occurrencesInPeriod(const Calendar::MemoryCalendar &calendar, const QDateTime &periodStart,
                                      const QDateTime &periodEnd);
} // namespace CalendarHelpers
