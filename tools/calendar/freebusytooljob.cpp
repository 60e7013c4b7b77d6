/*
 * Turns the events of a period into a text of busy and free stretches. textForCalendar() first
 * drops occurrences that blocksTime() rules out, clips the others to the period and merges them
 * into BusyPeriod entries. A second pass over that list prints the busy lines and derives the free
 * ones from the gaps, which works because the entries are in order and never touch.
 */
#include "freebusytooljob.h"

#include "calendarhelpers.h"

#include <calendar/calendartypes.h>
#include <calendar/memorycalendar.h>

using namespace Qt::StringLiterals;

namespace
{
struct BusyPeriod
{
    QDateTime busyStart;
    QDateTime busyEnd;
    QStringList summaries;
};

// Time that an occurrence does not take from the user: an event marked transparent, and one
// that was called off (a cancelled series, or a single occurrence cancelled by its override).
bool blocksTime(const Calendar::Incidence &incidence)
{
    if (incidence.isCancelled()) {
        return false;
    }
    const Calendar::Event event(incidence);
    // An incidence that is not an event has no transparency to read and counts as blocking.
    return event.isNull() || event.transparency() != Calendar::Transparency::Transparent;
}
} // namespace

FreeBusyToolJob::FreeBusyToolJob(QObject *parent)
    : CalendarToolJobBase(parent)
{ }

FreeBusyToolJob::~FreeBusyToolJob() = default;

bool FreeBusyToolJob::canStart()
{
    return CalendarToolJobBase::canStart() && mPeriodStart.isValid() && mPeriodEnd > mPeriodStart;
}

QStringList FreeBusyToolJob::mimeTypes() const
{
    return {QString(Calendar::EventMimeType)};
}

QString FreeBusyToolJob::textForCalendar(std::shared_ptr<Calendar::MemoryCalendar> calendar)
{
    // Sorted by start, so one pass merges: a period only ever grows at its end.
    const QList<CalendarHelpers::Occurrence> occurrences =
        CalendarHelpers::occurrencesInPeriod(*calendar, mPeriodStart, mPeriodEnd);
    QList<BusyPeriod> busy;
    for (const CalendarHelpers::Occurrence &occurrence : occurrences) {
        if (!blocksTime(occurrence.incidence)) {
            continue;
        }
        // In a period from 09:00 to 17:00, an event from 08:00 to 10:00 counts as 09:00 to 10:00.
        const QDateTime busyStart = qMax(occurrence.start, mPeriodStart);
        const QDateTime busyEnd = qMin(occurrence.end, mPeriodEnd);
        // Drops what has no length after clipping, such as an event that starts and ends at the
        // same moment.
        if (busyEnd <= busyStart) {
            continue;
        }
        // Touching counts as overlapping: back-to-back meetings leave no free time.
        if (!busy.isEmpty() && busyStart <= busy.last().busyEnd) {
            BusyPeriod &last = busy.last();
            // The later start may have the earlier end: 09:00 to 12:00 followed by 10:00 to 11:00
            // must stay busy until 12:00.
            last.busyEnd = qMax(last.busyEnd, busyEnd);
            last.summaries.append(occurrence.incidence.summary());
        } else {
            busy.append({busyStart, busyEnd, {occurrence.incidence.summary()}});
        }
    }
    if (busy.isEmpty()) {
        return tr("Free for the whole period from %1 to %2")
            .arg(CalendarHelpers::formatDateTime(mPeriodStart), CalendarHelpers::formatDateTime(mPeriodEnd));
    }

    QStringList busyLines;
    QStringList freeLines;
    // Everything before the cursor is already accounted for. With a period from 09:00 to 17:00 and
    // busy times 10:00 to 12:00 and 14:00 to 17:00, the free lines are 09:00 to 10:00 and 12:00 to
    // 14:00, and none follows the loop.
    QDateTime cursor = mPeriodStart;
    for (const BusyPeriod &period : std::as_const(busy)) {
        if (period.busyStart > cursor) {
            freeLines.append(u"  "_s + CalendarHelpers::formatTimeRange(cursor, period.busyStart));
        }
        busyLines.append(u"  %1: %2"_s.arg(CalendarHelpers::formatTimeRange(period.busyStart, period.busyEnd),
                                           period.summaries.join(u", "_s)));
        cursor = period.busyEnd;
    }
    if (mPeriodEnd > cursor) {
        freeLines.append(u"  "_s + CalendarHelpers::formatTimeRange(cursor, mPeriodEnd));
    }
    return u"Busy:\n"_s + busyLines.join(u'\n') + u"\nFree:\n"_s +
        (freeLines.isEmpty() ? u"  none"_s : freeLines.join(u'\n'));
}
