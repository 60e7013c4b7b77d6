// How long the calendar model needs for what the calendar tools do on every call: read every
// stored payload, load them into a memory calendar, and list the occurrences of a 7-day window.
// 10,000 events over a year; one in ten recurs (daily, weekly, monthly), some of those with
// moved or cancelled occurrences. Prints figures; run it on a quiet machine.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimeZone>

#include <algorithm>

#include <calendar/incidence.h>
#include <calendar/memorycalendar.h>
#include <calendar/occurrenceiterator.h>

using namespace Qt::StringLiterals;
using namespace Calendar;

namespace
{
// Each payload carries this zone definition, as a calendar file must for the TZID its events name,
// so reading it is part of the parse figure. Summer time runs from the last Sunday in March to the
// last Sunday in October.
const QByteArray BerlinZone =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\n"
    "TZOFFSETTO:+0200\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"
    "END:DAYLIGHT\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

// Writes the wall-clock digits only, such as 20260615T090000. The zone is lost here, so the caller
// has to name it beside the value, with a TZID parameter or a trailing Z after converting to UTC.
QByteArray stamp(const QDateTime &dt)
{
    return dt.toString(u"yyyyMMdd'T'HHmmss"_s).toLatin1();
}

// Builds one calendar text per event, the kind chosen by the last digit of i. The seed is fixed,
// so that figures from different runs are taken over the same events.
QList<QByteArray> makePayloads(int count)
{
    QRandomGenerator random(42);
    const QDateTime yearStart(QDate(2026, 1, 1), QTime(0, 0), QTimeZone("Europe/Berlin"));
    const char *rules[] = {"FREQ=DAILY;COUNT=200", "FREQ=WEEKLY;BYDAY=MO,WE,FR", "FREQ=WEEKLY;INTERVAL=2",
                           "FREQ=MONTHLY;BYDAY=2TU", "FREQ=DAILY;INTERVAL=3;UNTIL=20270101T000000Z"};
    QList<QByteArray> payloads;
    payloads.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Starts fall on full hours, 0 to 8759 hours after New Year, so the last possible one is
        // 31 December at 23:00.
        const QDateTime start = yearStart.addSecs(qint64(random.bounded(365 * 24)) * 3600);
        const QByteArray uid = "bench-" + QByteArray::number(i);
        QByteArray body = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Event " +
            QByteArray::number(i) + "\r\nLOCATION:Room " + QByteArray::number(i % 40) + "\r\n";
        // 9 is an all-day event without an end, 8 a UTC time with a duration, and the rest last an
        // hour in Berlin time. Kind 0 must stay in that last group, because the recurring branch
        // below rewrites its two local stamps.
        const int kind = i % 10;
        if (kind == 9)
            body += "DTSTART;VALUE=DATE:" + start.date().toString(u"yyyyMMdd"_s).toLatin1() + "\r\n";
        else if (kind == 8)
            body += "DTSTART:" + stamp(start.toUTC()) + "Z\r\nDURATION:PT45M\r\n";
        else
            body += "DTSTART;TZID=Europe/Berlin:" + stamp(start) +
                "\r\nDTEND;TZID=Europe/Berlin:" + stamp(start.addSecs(3600)) + "\r\n";
        QByteArray overrides;
        if (i % 10 == 0) {
            // Recurring ones start earlier, so that the window meets them mid-series.
            const QDateTime seriesStart = start.addMonths(-6);
            // The body is already written, so the series is moved by swapping the text of its
            // start and end stamps. An event of 15 June 2026 becomes a series from 15 December
            // 2025.
            body.replace(stamp(start), stamp(seriesStart));
            body.replace(stamp(start.addSecs(3600)), stamp(seriesStart.addSecs(3600)));
            body += "RRULE:" + QByteArray(rules[(i / 10) % 5]) + "\r\n";
            // Every third series gets exceptions 26 and 27 weeks in, which is about the event's
            // first drawn date. For a series from 15 December 2025 at 10:00, the occurrence of 15
            // June 2026 moves to 12:00 and the EXDATE names 22 June.
            if (i % 30 == 0) {
                const QDateTime moved = seriesStart.addDays(7 * 26);
                body += "EXDATE;TZID=Europe/Berlin:" + stamp(seriesStart.addDays(7 * 27)) + "\r\n";
                // The moved occurrence is a second VEVENT with the same UID, tied to the series by
                // the original start in RECURRENCE-ID. It is kept apart from body because the main
                // event has to be closed first.
                overrides = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nRECURRENCE-ID;TZID=Europe/Berlin:" + stamp(moved) +
                    "\r\nDTSTART;TZID=Europe/Berlin:" + stamp(moved.addSecs(7200)) +
                    "\r\nDTEND;TZID=Europe/Berlin:" + stamp(moved.addSecs(3 * 3600)) +
                    "\r\nSUMMARY:Moved\r\nEND:VEVENT\r\n";
            }
        }
        body += "END:VEVENT\r\n";
        payloads.append("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n" + BerlinZone + body + overrides +
                        "END:VCALENDAR\r\n");
    }
    return payloads;
}

// Sorts its own copy, so the caller's list keeps the order of the runs. It needs at least one
// value; the nine runs give index 4, the fifth smallest.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int events = 10000;
    const int runs = 9;
    // Made once and before any timer starts, so generating the text is in none of the figures.
    const QList<QByteArray> payloads = makePayloads(events);
    const QTimeZone zone("Europe/Berlin");
    // Monday 15 June at midnight, Berlin time; the end is the following Monday and lies outside
    // the window.
    const QDateTime windowStart(QDate(2026, 6, 15), QTime(0, 0), zone);
    const QDateTime windowEnd = windowStart.addDays(7);

    QList<double> parseMs, loadMs, expandMs;
    qsizetype occurrences = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Declared inside the run, like the calendar below: both are destroyed after the last
        // timer has been read, so freeing them isn't measured.
        QList<Incidence> incidences;
        incidences.reserve(payloads.size());
        for (const QByteArray &payload : payloads)
            incidences.append(Incidence::fromPayload(payload));
        parseMs.append(timer.nsecsElapsed() / 1e6);

        timer.restart();
        MemoryCalendar calendar(zone);
        for (const Incidence &incidence : std::as_const(incidences))
            calendar.addIncidence(incidence);
        loadMs.append(timer.nsecsElapsed() / 1e6);

        timer.restart();
        // The look-back of a week is what the events tool asks for.
        OccurrenceIterator it(calendar, windowStart.addDays(-7), windowEnd);
        // Starts over in each run, so the number printed at the end is that of one run and not the
        // sum of nine.
        occurrences = 0;
        while (it.hasNext()) {
            it.next();
            const QDateTime start = it.occurrenceStartDate();
            const QDateTime end = it.occurrenceEndDate();
            // The look-back also brings occurrences that were over before the window began, and
            // these are dropped here. One that ends exactly at the window's start counts, one that
            // starts exactly at its end doesn't.
            if (start < windowEnd && end >= windowStart && !it.incidence().summary().isEmpty())
                ++occurrences;
        }
        expandMs.append(timer.nsecsElapsed() / 1e6);
    }

    out << "calendar_bench: " << events << " events (10 % recurring), 7-day window (+7 days look-back), median of "
        << runs << " runs\n";
    out << "  read payloads:        " << QString::number(median(parseMs), 'f', 1) << " ms\n";
    out << "  load memory calendar: " << QString::number(median(loadMs), 'f', 1) << " ms\n";
    out << "  expand window:        " << QString::number(median(expandMs), 'f', 1) << " ms (" << occurrences
        << " occurrences in the window)\n";
    return 0;
}
