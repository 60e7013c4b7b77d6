// The .ics import path on arbitrary bytes: the file cut into one payload per UID, each
// payload read as an incidence and written back, and the recurrences of what was read
// expanded over a bounded period, as the calendar tools list them.
#include <calendar/icsfile.h>
#include <calendar/incidence.h>
#include <calendar/memorycalendar.h>
#include <calendar/occurrenceiterator.h>

#include <QByteArray>
#include <QTimeZone>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const Calendar::IcsSplitResult split = Calendar::IcsFile::split(input);

    // A zone with daylight saving time, so that the expansion meets gaps and repeated hours.
    Calendar::MemoryCalendar calendar(QTimeZone("Europe/Berlin"));
    QList<QByteArray> written;
    QDateTime earliest;
    for (const Calendar::IcsPayload &payload : split.payloads) {
        const Calendar::Incidence incidence = Calendar::Incidence::fromPayload(payload.payload);
        if (incidence.isNull())
            continue;
        written.append(incidence.toPayload());
        calendar.addIncidence(incidence);
        const QDateTime start = incidence.dtStart();
        if (start.isValid() && (!earliest.isValid() || start < earliest))
            earliest = start;
    }
    if (written.isEmpty())
        return 0;
    Calendar::IcsFile::join(written);

    // Two years from the earliest start (or a fixed period), as a month or year view asks.
    const QDateTime from =
        earliest.isValid() ? earliest.addDays(-1) : QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    Calendar::OccurrenceIterator it(calendar, from, from.addYears(2));
    while (it.hasNext()) {
        it.next();
        (void)it.incidence().uid();
        (void)it.occurrenceStartDate().toMSecsSinceEpoch();
        (void)it.occurrenceEndDate().toMSecsSinceEpoch();
    }
    return 0;
}
