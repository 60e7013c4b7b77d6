#include "calendarhelpers.h"

#include <calendar/memorycalendar.h>
#include <calendar/occurrenceiterator.h>

#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace CalendarHelpers
{
namespace
{
// "yyyy-MM-dd" is exactly this long; anything else is read as a date-time.
constexpr qsizetype IsoDateLength = 10;
} // namespace

std::optional<QDateTime> parsePeriodBound(const QString &text, bool endOfDay)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() == IsoDateLength) {
        // A malformed date is not tried again as a date-time.
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid()) {
            return std::nullopt;
        }
        return endOfDay ? date.addDays(1).startOfDay() : date.startOfDay();
    }
    const QDateTime dateTime = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!dateTime.isValid()) {
        return std::nullopt;
    }
    return dateTime;
}

std::optional<ParsedDateTime> parseDateOrDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (trimmed.size() == IsoDateLength) {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid()) {
            return std::nullopt;
        }
        return ParsedDateTime{date.startOfDay(zone), true};
    }
    const QDateTime dateTime = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!dateTime.isValid()) {
        return std::nullopt;
    }
    return ParsedDateTime{dateTime.toTimeZone(zone), false};
}

void setItemIdProperty(Calendar::Incidence &incidence, qint64 itemId)
{
    // On the overrides too: a moved occurrence is listed with its own component, and its line
    // needs the id of the item as much as the others.
    incidence.setSeriesCustomProperty(ItemIdProperty, QString::number(itemId));
}

qint64 itemIdProperty(const Calendar::Incidence &incidence)
{
    bool ok = false;
    const qint64 id = incidence.customProperty(ItemIdProperty).toLongLong(&ok, 10);
    return ok ? id : -1;
}

void stampCreated(Calendar::Incidence &incidence, const QDateTime &now)
{
    incidence.setCreated(now);
    incidence.setLastModified(now);
    incidence.setDtStamp(now);
    incidence.setSequence(0);
}

void stampModified(Calendar::Incidence &incidence, const QDateTime &now)
{
    incidence.setLastModified(now);
    incidence.setDtStamp(now);
    incidence.setSequence(incidence.sequence() + 1);
}

QString formatDateTime(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
}

QString formatTimeRange(const QDateTime &start, const QDateTime &end)
{
    if (!end.isValid() || end == start) {
        return formatDateTime(start);
    }
    const QDateTime localStart = start.toLocalTime();
    const QDateTime localEnd = end.toLocalTime();
    if (localStart.date() == localEnd.date()) {
        return formatDateTime(localStart) + u" - "_s + localEnd.toString(u"HH:mm"_s);
    }
    return formatDateTime(localStart) + u" - "_s + formatDateTime(localEnd);
}

QString formatOccurrence(const Occurrence &occurrence)
{
    const Calendar::Incidence &incidence = occurrence.incidence;
    QString line;
    if (incidence.allDay()) {
        const QDate first = occurrence.start.toLocalTime().date();
        // The end is exclusive: the day after the last one.
        const QDate last = occurrence.end.isValid() ? occurrence.end.toLocalTime().date().addDays(-1) : first;
        line = first.toString(Qt::ISODate);
        if (first < last) {
            line += u" - "_s + last.toString(Qt::ISODate);
        }
        line += u" (all day)"_s;
    } else {
        line = formatTimeRange(occurrence.start, occurrence.end);
    }
    line += u": "_s + incidence.summary();
    const QString location = incidence.location();
    if (!location.isEmpty()) {
        line += u" (location: "_s + location + u')';
    }
    const qint64 id = itemIdProperty(incidence);
    if (id >= 0) {
        line += u" (id: "_s + QString::number(id) + u')';
    }
    return line;
}

QList<Occurrence> occurrencesInPeriod(const Calendar::MemoryCalendar &calendar, const QDateTime &periodStart,
                                      const QDateTime &periodEnd)
{
    QList<Occurrence> occurrences;
    // The iterator lists what overlaps the period, also occurrences that began before it.
    Calendar::OccurrenceIterator it(calendar, periodStart, periodEnd);
    while (it.hasNext()) {
        it.next();
        Occurrence occurrence{it.incidence(), it.occurrenceStartDate(), it.occurrenceEndDate()};
        if (occurrence.incidence.allDay()) {
            // Whole local days, the end exclusive.
            const QDate firstDay = occurrence.start.date();
            const QDate lastDay = occurrence.end.isValid() ? occurrence.end.date() : firstDay;
            occurrence.start = firstDay.startOfDay();
            occurrence.end = lastDay.addDays(1).startOfDay();
        } else if (!occurrence.end.isValid()) {
            occurrence.end = occurrence.start;
        }
        // Ending exactly at the period start is outside it; of no length at the start, inside.
        if (occurrence.start < periodEnd && (occurrence.end > periodStart || occurrence.start >= periodStart)) {
            occurrences.append(std::move(occurrence));
        }
    }
    std::sort(occurrences.begin(), occurrences.end(),
              [](const Occurrence &a, const Occurrence &b) { return a.start < b.start; });
    return occurrences;
}
} // namespace CalendarHelpers
