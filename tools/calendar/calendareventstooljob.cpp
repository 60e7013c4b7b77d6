#include "calendareventstooljob.h"

#include "calendarhelpers.h"

#include <calendar/calendartypes.h>
#include <calendar/memorycalendar.h>

using namespace Qt::StringLiterals;

namespace
{
// A model reads the answer whole; past this many lines it only learns how many more there are.
constexpr qsizetype MaxLines = 200;
} // namespace

CalendarEventsToolJob::CalendarEventsToolJob(QObject *parent)
    : CalendarToolJobBase(parent)
{ }

CalendarEventsToolJob::~CalendarEventsToolJob() = default;

bool CalendarEventsToolJob::canStart()
{
    return CalendarToolJobBase::canStart() && mPeriodStart.isValid() && mPeriodEnd > mPeriodStart;
}

QStringList CalendarEventsToolJob::mimeTypes() const
{
    return {QString(Calendar::EventMimeType)};
}

QString CalendarEventsToolJob::textForCalendar(std::shared_ptr<Calendar::MemoryCalendar> calendar)
{
    const QList<CalendarHelpers::Occurrence> occurrences =
        CalendarHelpers::occurrencesInPeriod(*calendar, mPeriodStart, mPeriodEnd);
    if (occurrences.isEmpty()) {
        return tr("No event between %1 and %2")
            .arg(CalendarHelpers::formatDateTime(mPeriodStart), CalendarHelpers::formatDateTime(mPeriodEnd));
    }
    QStringList lines;
    lines.reserve(qMin(occurrences.size(), MaxLines + 1));
    for (const CalendarHelpers::Occurrence &occurrence : occurrences) {
        if (lines.size() == MaxLines) {
            lines.append(u"... and %1 more events"_s.arg(occurrences.size() - MaxLines));
            break;
        }
        lines.append(CalendarHelpers::formatOccurrence(occurrence));
    }
    return lines.join(u'\n');
}
