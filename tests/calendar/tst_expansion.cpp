// Occurrences of small calendar objects: overrides, exclusions, extra dates, lengths, all-day
// values and the time-zone rules. Each row lists what a period must yield, as
// "start - end summary" in the calendar's zone.

#include <QTest>
#include <QTimeZone>

#include <calendar/memorycalendar.h>
#include <calendar/occurrenceiterator.h>

using namespace Qt::StringLiterals;
using namespace Calendar;

namespace
{
// Berlin switches to +02:00 on the last Sunday of March and back to +01:00 on the last Sunday of
// October, so 29 March and 25 October in 2026. Rows dated mid-October therefore write their Berlin
// bounds with +02:00.
const QByteArray BerlinZone =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\n"
    "TZOFFSETTO:+0200\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"
    "END:DAYLIGHT\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

// Builds one calendar object. The header goes in ahead of the components because iCalendar puts
// calendar properties such as X-WR-TIMEZONE there. A master and its overrides have to be passed
// together in one components string to end up in the same object.
QByteArray calendar(const QByteArray &components, const QByteArray &header = {})
{
    QByteArray text = components;
    text.replace("\n", "\r\n");
    QByteArray head = header;
    head.replace("\n", "\r\n");
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + head + text + "END:VCALENDAR\r\n";
}

// The lines must end with a newline of their own, since END:VEVENT is appended directly. Calling
// this twice with the same UID is how the rows tie an override to its master.
QByteArray vevent(const QByteArray &uid, const QByteArray &lines)
{
    return "BEGIN:VEVENT\nUID:" + uid + "\n" + lines + "END:VEVENT\n";
}

// Turns a period into readable text, so that a failed comparison shows which occurrence differs.
// Values are converted to the given zone first, because an occurrence carries the zone of its own
// value rather than the calendar's.
QStringList list(const MemoryCalendar &cal, const QTimeZone &zone, const QDateTime &from, const QDateTime &to)
{
    QStringList result;
    OccurrenceIterator it(cal, from, to);
    while (it.hasNext()) {
        it.next();
        // Chosen for each occurrence, as one listing may mix all-day and timed incidences. An
        // all-day end is printed as the last day covered: a DTEND of 17 October shows as
        // 2026-10-16.
        const QString format = it.incidence().allDay() ? u"yyyy-MM-dd"_s : u"yyyy-MM-dd HH:mm"_s;
        result.append(it.occurrenceStartDate().toTimeZone(zone).toString(format) + u" - "_s +
                      it.occurrenceEndDate().toTimeZone(zone).toString(format) + u' ' + it.incidence().summary());
    }
    return result;
}

// Parses every payload afresh, so nothing learnt by an earlier listing can influence the result.
QStringList occurrences(const QList<QByteArray> &payloads, const QTimeZone &zone, const QDateTime &from,
                        const QDateTime &to)
{
    MemoryCalendar cal(zone);
    for (const QByteArray &payload : payloads) {
        QString error;
        const Incidence incidence = Incidence::fromPayload(payload, &error);
        // The parse error becomes the only entry of the result. The comparison then fails and
        // prints the reason, even in rows that expect an empty list.
        if (incidence.isNull())
            return {u"unreadable: "_s + error};
        cal.addIncidence(incidence);
    }
    return list(cal, zone, from, to);
}

// One parsed incidence listed in a calendar of its own.
QStringList occurrences(const Incidence &incidence, const QTimeZone &zone, const QDateTime &from, const QDateTime &to)
{
    // The calendar is new on each call while the incidence may have been listed before. Anything
    // remembered between two calls must therefore have travelled with the incidence.
    MemoryCalendar cal(zone);
    cal.addIncidence(incidence);
    return list(cal, zone, from, to);
}

// The text needs a Z or an offset, as Qt would otherwise read it in the machine's local zone.
// Fractions of a second are kept, which the rows with .500 and .999 depend on.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}
} // namespace

// The table of rows is run twice: once on freshly parsed objects and once on objects that have
// already been listed for other periods. The remaining slots check what a table of strings cannot
// show: changes between listings, the zone an occurrence carries, and the order across incidences.
class ExpansionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Shared by two tests, so a row must hold both for a first listing and for a repeated one. The
    // rows treat a period as half open: an occurrence that began earlier but still runs at "from"
    // is listed, one that starts exactly at "to" is not.
    void occurrences_data()
    {
        QTest::addColumn<QList<QByteArray>>("payloads");
        // The rows wrap the zone in QByteArray because a bare literal would be stored as a
        // QString, and QFETCH insists on the column's exact type.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");

        // Five occurrences, 12 to 16 October, each 10:00 to 11:00 in Berlin. Several rows below
        // count on these dates.
        const QByteArray daily =
            "DTSTART;TZID=Europe/Berlin:20261012T100000\nDTEND;TZID=Europe/Berlin:20261012T110000\n"
            "RRULE:FREQ=DAILY;COUNT=5\nSUMMARY:daily\n";
        // RECURRENCE-ID names the original slot, 10:00 on the 13th, while DTSTART gives the new
        // time. The override also halves the length to 30 minutes, so a listing that kept the
        // master's length would be noticed.
        const QByteArray moved = vevent("s", daily) +
            vevent("s",
                   "RECURRENCE-ID;TZID=Europe/Berlin:20261013T100000\nDTSTART;TZID=Europe/Berlin:20261013T150000\n"
                   "DTEND;TZID=Europe/Berlin:20261013T153000\nSUMMARY:moved\n");

        // The period stops at midnight before the 15th, so only three of the five slots are in
        // reach. The middle one must show the override's time, length and summary.
        QTest::newRow("override replaces its occurrence")
            << QList<QByteArray>{calendar(BerlinZone + moved)} << QByteArray("Europe/Berlin")
            << u"2026-10-12T00:00:00+02:00"_s << u"2026-10-15T00:00:00+02:00"_s
            << QStringList{u"2026-10-12 10:00 - 2026-10-12 11:00 daily"_s,
                           u"2026-10-13 15:00 - 2026-10-13 15:30 moved"_s,
                           u"2026-10-14 10:00 - 2026-10-14 11:00 daily"_s};
        // The period holds just the vacated 10:00 slot; the override itself starts at 15:00,
        // outside it. Any entry here would mean the master's occurrence was still being listed.
        QTest::newRow("the slot an override left stays empty")
            << QList<QByteArray>{calendar(BerlinZone + moved)} << QByteArray("Europe/Berlin")
            << u"2026-10-13T09:00:00+02:00"_s << u"2026-10-13T12:00:00+02:00"_s << QStringList{};
        // The replaced slot is on the 16th, outside the period, yet its new start is 18:00 on the
        // 12th. Looking only at slots inside the period would miss it.
        QTest::newRow("override moved into the period from outside")
            << QList<QByteArray>{calendar(
                   BerlinZone + vevent("s", daily) +
                   vevent("s",
                          "RECURRENCE-ID;TZID=Europe/Berlin:20261016T100000\n"
                          "DTSTART;TZID=Europe/Berlin:20261012T180000\nDURATION:PT1H\nSUMMARY:early\n"))}
            << QByteArray("Europe/Berlin") << u"2026-10-12T00:00:00+02:00"_s << u"2026-10-13T00:00:00+02:00"_s
            << QStringList{u"2026-10-12 10:00 - 2026-10-12 11:00 daily"_s,
                           u"2026-10-12 18:00 - 2026-10-12 19:00 early"_s};
        // The override moves its slot by four hours and shortens it to 30 minutes, and the slots
        // of the 15th and 16th take over both changes and the summary. COUNT=5 still covers the
        // whole series: two daily plus three later.
        QTest::newRow("this and future: later occurrences follow the override once each")
            << QList<QByteArray>{calendar(
                   BerlinZone + vevent("s", daily) +
                   vevent("s",
                          "RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20261014T100000\n"
                          "DTSTART;TZID=Europe/Berlin:20261014T140000\n"
                          "DTEND;TZID=Europe/Berlin:20261014T143000\nSUMMARY:later\n"))}
            << QByteArray("Europe/Berlin") << u"2026-10-12T00:00:00+02:00"_s << u"2026-10-20T00:00:00+02:00"_s
            << QStringList{
                   u"2026-10-12 10:00 - 2026-10-12 11:00 daily"_s, u"2026-10-13 10:00 - 2026-10-13 11:00 daily"_s,
                   u"2026-10-14 14:00 - 2026-10-14 14:30 later"_s, u"2026-10-15 14:00 - 2026-10-15 14:30 later"_s,
                   u"2026-10-16 14:00 - 2026-10-16 14:30 later"_s};
        // 08:00 UTC on the 13th is 10:00 in Berlin, so it matches that slot as an instant. The
        // date form has no time and removes the slot on the 15th by its day. Of five slots, the
        // 12th, 14th and 16th remain.
        QTest::newRow("EXDATE in UTC, as a date, and on separate lines")
            << QList<QByteArray>{calendar(
                   BerlinZone +
                   vevent("x",
                          "DTSTART;TZID=Europe/Berlin:20261012T100000\nDURATION:PT30M\nRRULE:FREQ=DAILY;COUNT=5\n"
                          "EXDATE:20261013T080000Z\nEXDATE;VALUE=DATE:20261015\nSUMMARY:x\n"))}
            << QByteArray("Europe/Berlin") << u"2026-10-12T00:00:00+02:00"_s << u"2026-10-20T00:00:00+02:00"_s
            << QStringList{u"2026-10-12 10:00 - 2026-10-12 10:30 x"_s, u"2026-10-14 10:00 - 2026-10-14 10:30 x"_s,
                           u"2026-10-16 10:00 - 2026-10-16 10:30 x"_s};
        // The first period gives a duration (12:00 plus two hours) and the second an explicit end
        // (08:30). The plain RDATE has neither, so it takes the hour between DTSTART and DTEND and
        // ends at 18:00. DTSTART counts as an occurrence although there is no rule.
        QTest::newRow("RDATE periods keep their own length, dates and times the event's")
            << QList<QByteArray>{calendar(
                   vevent("r",
                          "DTSTART:20261012T100000Z\nDTEND:20261012T110000Z\n"
                          "RDATE;VALUE=PERIOD:20261013T120000Z/PT2H,20261014T080000Z/20261014T083000Z\n"
                          "RDATE:20261015T170000Z\nSUMMARY:r\n"))}
            << QByteArray("UTC") << u"2026-10-12T00:00:00Z"_s << u"2026-10-20T00:00:00Z"_s
            << QStringList{u"2026-10-12 10:00 - 2026-10-12 11:00 r"_s, u"2026-10-13 12:00 - 2026-10-13 14:00 r"_s,
                           u"2026-10-14 08:00 - 2026-10-14 08:30 r"_s, u"2026-10-15 17:00 - 2026-10-15 18:00 r"_s};
        // Listed in UTC to make the shift visible: 09:00 in Berlin is 08:00 UTC on 22 March and
        // 07:00 from 29 March on. The clocks change at 02:00 that day, before the event starts.
        QTest::newRow("weekly series keeps its local time across the DST change")
            << QList<QByteArray>{calendar(
                   BerlinZone +
                   vevent("d",
                          "DTSTART;TZID=Europe/Berlin:20260322T090000\nDTEND;TZID=Europe/Berlin:20260322T100000\n"
                          "RRULE:FREQ=WEEKLY;COUNT=3\nSUMMARY:dst\n"))}
            << QByteArray("UTC") << u"2026-03-01T00:00:00Z"_s << u"2026-04-30T00:00:00Z"_s
            << QStringList{u"2026-03-22 08:00 - 2026-03-22 09:00 dst"_s, u"2026-03-29 07:00 - 2026-03-29 08:00 dst"_s,
                           u"2026-04-05 07:00 - 2026-04-05 08:00 dst"_s};
        // DTEND is exclusive for dates, so the trip's last day is the 16th. The period begins at
        // noon on that day, and the occurrence is still listed with its full extent.
        QTest::newRow("all-day event over three days, reached from its last day")
            << QList<QByteArray>{calendar(
                   vevent("a", "DTSTART;VALUE=DATE:20261014\nDTEND;VALUE=DATE:20261017\nSUMMARY:trip\n"))}
            << QByteArray("Europe/Berlin") << u"2026-10-16T12:00:00+02:00"_s << u"2026-10-17T00:00:00+02:00"_s
            << QStringList{u"2026-10-14 - 2026-10-16 trip"_s};
        // P2D from the 14th covers the 14th and 15th, and the end is printed in full although the
        // period stops after the 14th. Both events start together, so the row also fixes their
        // order.
        QTest::newRow("all-day without end lasts its day; DURATION counts days")
            << QList<QByteArray>{calendar(vevent("a1", "DTSTART;VALUE=DATE:20261014\nSUMMARY:one\n")),
                                 calendar(vevent("a2", "DTSTART;VALUE=DATE:20261014\nDURATION:P2D\nSUMMARY:two\n"))}
            << QByteArray("Europe/Berlin") << u"2026-10-14T00:00:00+02:00"_s << u"2026-10-15T00:00:00+02:00"_s
            << QStringList{u"2026-10-14 - 2026-10-14 one"_s, u"2026-10-14 - 2026-10-15 two"_s};
        // Both events touch the period's start at 10:00. The point lies on it and is taken; the
        // hour that ends there has no time left inside and is not.
        QTest::newRow("event without end: zero length, taken at the period start")
            << QList<QByteArray>{calendar(vevent("z", "DTSTART:20261014T100000Z\nSUMMARY:point\n")),
                                 calendar(vevent(
                                     "e", "DTSTART:20261014T090000Z\nDTEND:20261014T100000Z\nSUMMARY:ends at start\n"))}
            << QByteArray("UTC") << u"2026-10-14T10:00:00Z"_s << u"2026-10-14T12:00:00Z"_s
            << QStringList{u"2026-10-14 10:00 - 2026-10-14 10:00 point"_s};
        // With neither COUNT nor UNTIL, only the period's end can stop the expansion. The rule
        // starts 26 years earlier, and those instances must not be listed.
        QTest::newRow("endless rule is bounded by the period")
            << QList<QByteArray>{calendar(
                   vevent("f", "DTSTART:20000101T060000Z\nDURATION:PT1H\nRRULE:FREQ=DAILY\nSUMMARY:forever\n"))}
            << QByteArray("UTC") << u"2026-10-14T00:00:00Z"_s << u"2026-10-17T00:00:00Z"_s
            << QStringList{u"2026-10-14 06:00 - 2026-10-14 07:00 forever"_s,
                           u"2026-10-15 06:00 - 2026-10-15 07:00 forever"_s,
                           u"2026-10-16 06:00 - 2026-10-16 07:00 forever"_s};
        // Where a series ends: a listing after an earlier one knows the series' bounds and
        // skips it outside them, so each row sits at an edge of those bounds.
        QTest::newRow("counted series of long occurrences, late in the last one")
            << QList<QByteArray>{calendar(vevent("c",
                                                 "DTSTART:20261012T100000Z\nDTEND:20261020T100000Z\n"
                                                 "RRULE:FREQ=WEEKLY;COUNT=3\nSUMMARY:long\n"))}
            << QByteArray("UTC") << u"2026-11-02T12:00:00Z"_s << u"2026-11-03T00:00:00Z"_s
            << QStringList{u"2026-10-26 10:00 - 2026-11-03 10:00 long"_s};
        // The rule ends on 13 October. Bounds taken from the rule alone would skip the series in
        // November, so they have to include the extra date.
        QTest::newRow("RDATE long after the rule's last instance")
            << QList<QByteArray>{calendar(vevent("r",
                                                 "DTSTART:20261012T100000Z\nDURATION:PT1H\n"
                                                 "RRULE:FREQ=DAILY;COUNT=2\nRDATE:20261120T100000Z\nSUMMARY:r\n"))}
            << QByteArray("UTC") << u"2026-11-20T00:00:00Z"_s << u"2026-11-21T00:00:00Z"_s
            << QStringList{u"2026-11-20 10:00 - 2026-11-20 11:00 r"_s};
        // The slot of 13 October now lies in December. The series' upper bound must follow the
        // override's new start, not the slot it replaces.
        QTest::newRow("override moved past the end of its series")
            << QList<QByteArray>{calendar(
                   vevent("p", "DTSTART:20261012T100000Z\nDURATION:PT1H\nRRULE:FREQ=DAILY;COUNT=2\nSUMMARY:p\n") +
                   vevent("p",
                          "RECURRENCE-ID:20261013T100000Z\nDTSTART:20261201T100000Z\nDURATION:PT1H\n"
                          "SUMMARY:postponed\n"))}
            << QByteArray("UTC") << u"2026-12-01T00:00:00Z"_s << u"2026-12-02T00:00:00Z"_s
            << QStringList{u"2026-12-01 10:00 - 2026-12-01 11:00 postponed"_s};
        // The first slot moves back seven days and takes the rest along: 12, 13 and 14 October
        // become 5, 6 and 7 October. The lower bound thus lies before the master's DTSTART.
        QTest::newRow("this and future moved before the series begins")
            << QList<QByteArray>{calendar(
                   vevent("b", "DTSTART:20261012T100000Z\nDURATION:PT1H\nRRULE:FREQ=DAILY;COUNT=3\nSUMMARY:b\n") +
                   vevent("b",
                          "RECURRENCE-ID;RANGE=THISANDFUTURE:20261012T100000Z\nDTSTART:20261005T100000Z\n"
                          "DURATION:PT1H\nSUMMARY:earlier\n"))}
            << QByteArray("UTC") << u"2026-10-05T00:00:00Z"_s << u"2026-10-08T00:00:00Z"_s
            << QStringList{u"2026-10-05 10:00 - 2026-10-05 11:00 earlier"_s,
                           u"2026-10-06 10:00 - 2026-10-06 11:00 earlier"_s,
                           u"2026-10-07 10:00 - 2026-10-07 11:00 earlier"_s};
        // UNTIL is inclusive, so the 25th still belongs to the series. In Tokyo that day runs from
        // 15:00 UTC on the 24th to 15:00 UTC on the 25th, so a bound worked out from UTC days
        // would sit in the wrong place.
        QTest::newRow("all-day series until a date, on its last day east of UTC")
            << QList<QByteArray>{calendar(
                   vevent("u", "DTSTART;VALUE=DATE:20261012\nRRULE:FREQ=DAILY;UNTIL=20261025\nSUMMARY:u\n"))}
            << QByteArray("Asia/Tokyo") << u"2026-10-25T00:00:00+09:00"_s << u"2026-10-26T00:00:00+09:00"_s
            << QStringList{u"2026-10-25 - 2026-10-25 u"_s};
        // DTSTART has neither a Z nor a TZID, so 09:00 is 09:00 in New York, the zone the calendar
        // was made with.
        QTest::newRow("floating time is the calendar's local time")
            << QList<QByteArray>{calendar(
                   vevent("l", "DTSTART:20261014T090000\nDTEND:20261014T100000\nSUMMARY:local\n"))}
            << QByteArray("America/New_York") << u"2026-10-14T00:00:00-04:00"_s << u"2026-10-15T00:00:00-04:00"_s
            << QStringList{u"2026-10-14 09:00 - 2026-10-14 10:00 local"_s};
        // 21:00 in Brussels is 19:00 UTC and 15:00 in New York. The header wins over the
        // calendar's own zone, which would have given 21:00.
        QTest::newRow("floating time with X-WR-TIMEZONE is read in that zone")
            << QList<QByteArray>{calendar(
                   vevent("w", "DTSTART:20261014T210000\nDTEND:20261014T224500\nSUMMARY:brussels\n"),
                   "X-WR-TIMEZONE:Europe/Brussels\n")}
            << QByteArray("America/New_York") << u"2026-10-14T00:00:00-04:00"_s << u"2026-10-15T00:00:00-04:00"_s
            << QStringList{u"2026-10-14 15:00 - 2026-10-14 16:45 brussels"_s};
        // 23:00 stays 23:00 in Tokyo. Read as UTC it would be 08:00 on the 15th there, outside the
        // period.
        QTest::newRow("unknown TZID without X-WR-TIMEZONE: floating, same wall clock")
            << QList<QByteArray>{calendar(vevent("u",
                                                 "DTSTART;TZID=Nowhere Standard:20261014T230000\n"
                                                 "DTEND;TZID=Nowhere Standard:20261014T233000\nSUMMARY:unknown\n"))}
            << QByteArray("Asia/Tokyo") << u"2026-10-14T00:00:00+09:00"_s << u"2026-10-15T00:00:00+09:00"_s
            << QStringList{u"2026-10-14 23:00 - 2026-10-14 23:30 unknown"_s};
        // The header serves as the fallback for a zone that cannot be resolved: 23:00 in Berlin is
        // 21:00 UTC.
        QTest::newRow("unknown TZID with X-WR-TIMEZONE: read in that zone")
            << QList<QByteArray>{calendar(vevent("u",
                                                 "DTSTART;TZID=Nowhere Standard:20261014T230000\n"
                                                 "DTEND;TZID=Nowhere Standard:20261014T233000\nSUMMARY:unknown\n"),
                                          "X-WR-TIMEZONE:Europe/Berlin\n")}
            << QByteArray("UTC") << u"2026-10-14T00:00:00Z"_s << u"2026-10-15T00:00:00Z"_s
            << QStringList{u"2026-10-14 21:00 - 2026-10-14 21:30 unknown"_s};
        // The offset can come only from the VTIMEZONE: 12:00 less 5:30 is 06:30 UTC.
        QTest::newRow("VTIMEZONE of a name Qt does not know")
            << QList<QByteArray>{calendar(
                   "BEGIN:VTIMEZONE\nTZID:Custom Kolkata\nBEGIN:STANDARD\nTZOFFSETFROM:+0530\nTZOFFSETTO:+0530\n"
                   "DTSTART:19700101T000000\nEND:STANDARD\nEND:VTIMEZONE\n" +
                   vevent("c", "DTSTART;TZID=Custom Kolkata:20261014T120000\nDURATION:PT1H\nSUMMARY:custom\n"))}
            << QByteArray("UTC") << u"2026-10-14T00:00:00Z"_s << u"2026-10-15T00:00:00Z"_s
            << QStringList{u"2026-10-14 06:30 - 2026-10-14 07:30 custom"_s};
        // January is standard time at +01:00, so noon becomes 11:00 UTC. Treated as floating, it
        // would have stayed at 12:00.
        QTest::newRow("Windows zone name without VTIMEZONE")
            << QList<QByteArray>{calendar(
                   vevent("m", "DTSTART;TZID=W. Europe Standard Time:20260115T120000\nDURATION:PT1H\nSUMMARY:win\n"))}
            << QByteArray("UTC") << u"2026-01-15T00:00:00Z"_s << u"2026-01-16T00:00:00Z"_s
            << QStringList{u"2026-01-15 11:00 - 2026-01-15 12:00 win"_s};
        // Only the trailing Europe/Berlin identifies the zone. July is at +02:00, so noon becomes
        // 10:00 UTC.
        QTest::newRow("prefixed IANA name")
            << QList<QByteArray>{calendar(
                   vevent("p",
                          "DTSTART;TZID=/freeassociation.sourceforge.net/Europe/Berlin:20260715T120000\n"
                          "DURATION:PT1H\nSUMMARY:prefixed\n"))}
            << QByteArray("UTC") << u"2026-07-15T00:00:00Z"_s << u"2026-07-16T00:00:00Z"_s
            << QStringList{u"2026-07-15 10:00 - 2026-07-15 11:00 prefixed"_s};
        // Bounds between two whole seconds cut where they say.
        const QByteArray atMidnight = calendar(vevent("z", "DTSTART:20261015T000000Z\nSUMMARY:zero\n"));
        // The instant is half a second before the end. Cutting the bound down to whole seconds
        // would make the two equal and lose the event.
        QTest::newRow("end just after an instant of no length")
            << QList<QByteArray>{atMidnight} << QByteArray("UTC") << u"2026-10-14T00:00:00Z"_s
            << u"2026-10-15T00:00:00.500Z"_s << QStringList{u"2026-10-15 00:00 - 2026-10-15 00:00 zero"_s};
        // The end is exclusive, even for an event of no length that starts exactly there.
        QTest::newRow("end at an instant of no length")
            << QList<QByteArray>{atMidnight} << QByteArray("UTC") << u"2026-10-14T00:00:00Z"_s
            << u"2026-10-15T00:00:00.000Z"_s << QStringList{};
        // The instant has passed by half a second. A start cut down to whole seconds would let it
        // in.
        QTest::newRow("start just after an instant of no length")
            << QList<QByteArray>{atMidnight} << QByteArray("UTC") << u"2026-10-15T00:00:00.500Z"_s
            << u"2026-10-16T00:00:00Z"_s << QStringList{};
        // One millisecond of the event is left inside the period, and that is enough.
        QTest::newRow("start just before an end")
            << QList<QByteArray>{calendar(
                   vevent("h", "DTSTART:20261014T090000Z\nDTEND:20261014T100000Z\nSUMMARY:hour\n"))}
            << QByteArray("UTC") << u"2026-10-14T09:59:59.999Z"_s << u"2026-10-14T12:00:00Z"_s
            << QStringList{u"2026-10-14 09:00 - 2026-10-14 10:00 hour"_s};
        // Each override is listed at its own DTSTART, 11:00 and 12:00, not at the 10:00 of its
        // RECURRENCE-ID. Without DTEND or DURATION they have zero length.
        QTest::newRow("overrides without their master are single occurrences")
            << QList<QByteArray>{calendar(
                   vevent("o", "RECURRENCE-ID:20261014T100000Z\nDTSTART:20261014T110000Z\nSUMMARY:first\n") +
                   vevent("o", "RECURRENCE-ID:20261015T100000Z\nDTSTART:20261015T120000Z\nSUMMARY:second\n"))}
            << QByteArray("UTC") << u"2026-10-14T00:00:00Z"_s << u"2026-10-16T00:00:00Z"_s
            << QStringList{u"2026-10-14 11:00 - 2026-10-14 11:00 first"_s,
                           u"2026-10-15 12:00 - 2026-10-15 12:00 second"_s};
    }

    void occurrences()
    {
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(QByteArray, zone);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(::occurrences(payloads, QTimeZone(zone), at(from), at(to)), expected);
    }

    // A calendar object listed before (a parse kept between calls) lists the same again, in
    // other calendars and periods.
    void occurrencesAfterEarlierListings_data() { occurrences_data(); }
    // Each object is parsed once and then listed six times, in a new calendar every time. The
    // first round reaches the row's period after an earlier one; the second reaches it after a
    // later one and a previous listing of the same period.
    void occurrencesAfterEarlierListings()
    {
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(QByteArray, zone);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        QList<Incidence> parsed;
        for (const QByteArray &payload : payloads)
            parsed.append(Incidence::fromPayload(payload));
        // Far from the period, then the period itself.
        const QDateTime start = at(from);
        const QDateTime end = at(to);
        // For the endless rule from 2000, the first period falls in 1996, before its start, and
        // the last in 2056, where it still yields occurrences.
        const QList<std::pair<QDateTime, QDateTime>> periods = {
            {start.addYears(-30), start.addYears(-30).addDays(1)}, {start, end}, {end.addYears(30), end.addYears(31)}};
        for (qsizetype round = 0; round < 2; ++round) {
            for (const auto &[periodStart, periodEnd] : periods) {
                // Braces are required: with parentheses this line would declare a function.
                MemoryCalendar cal{QTimeZone(zone)};
                for (const Incidence &incidence : std::as_const(parsed))
                    cal.addIncidence(incidence);
                // The far periods are listed too, although their results are not compared. Running
                // them is what gives the objects something to remember.
                const QStringList found = list(cal, QTimeZone(zone), periodStart, periodEnd);
                if (periodStart == start)
                    QCOMPARE(found, expected);
            }
        }
    }

    // What a listing learnt of an object does not outlive a change to it, nor serve another zone.
    void earlierListingsFollowChangesAndZones()
    {
        Incidence moved =
            Incidence::fromPayload(calendar(vevent("m", "DTSTART:20261014T100000Z\nDURATION:PT1H\nSUMMARY:m\n")));
        const QDateTime oldDay = at(u"2026-10-14T00:00:00Z"_s);
        const QDateTime newDay = at(u"2026-11-20T00:00:00Z"_s);
        // This listing has to come before the change, so that there is something remembered that
        // could go stale.
        QCOMPARE(::occurrences(moved, QTimeZone::utc(), oldDay, oldDay.addDays(1)),
                 QStringList{u"2026-10-14 10:00 - 2026-10-14 11:00 m"_s});
        // Alone with its object now: the change is made in place.
        moved.setDtStart(newDay.addSecs(9 * 3600));
        // The event has a DURATION, so its end follows the new start: 09:00 plus one hour.
        QCOMPARE(::occurrences(moved, QTimeZone::utc(), newDay, newDay.addDays(1)),
                 QStringList{u"2026-11-20 09:00 - 2026-11-20 10:00 m"_s});
        QCOMPARE(::occurrences(moved, QTimeZone::utc(), oldDay, oldDay.addDays(1)), QStringList());

        // An all-day event's day depends on the calendar's zone: Tokyo's 14 October begins at
        // 15:00 UTC on the 13th and ends at 15:00 UTC on the 14th.
        const Incidence day = Incidence::fromPayload(calendar(vevent("d", "DTSTART;VALUE=DATE:20261014\nSUMMARY:d\n")));
        const QTimeZone tokyo("Asia/Tokyo");
        // The UTC calendar comes first on purpose; the Tokyo listings then use the same incidence
        // after it has been listed for another zone.
        QCOMPARE(::occurrences(day, QTimeZone::utc(), at(u"2026-10-14T16:00:00Z"_s), at(u"2026-10-14T20:00:00Z"_s)),
                 QStringList{u"2026-10-14 - 2026-10-14 d"_s});
        // 16:00 to 20:00 UTC on the 13th is 01:00 to 05:00 on the 14th in Tokyo, inside the
        // event's day there.
        QCOMPARE(::occurrences(day, tokyo, at(u"2026-10-13T16:00:00Z"_s), at(u"2026-10-13T20:00:00Z"_s)),
                 QStringList{u"2026-10-14 - 2026-10-14 d"_s});
        // The same period as in the UTC listing above, but in Tokyo it is already the 15th, so the
        // event is over.
        QCOMPARE(::occurrences(day, tokyo, at(u"2026-10-14T16:00:00Z"_s), at(u"2026-10-14T20:00:00Z"_s)),
                 QStringList());
    }

    // Occurrences carry the zone of their own value, so callers convert only to show them.
    void occurrenceKeepsItsZone()
    {
        // Tokyo differs from the zones of both events. A conversion to the calendar's zone would
        // show as 17:00 instead of 10:00 and 21:00 instead of 12:00.
        MemoryCalendar cal(QTimeZone("Asia/Tokyo"));
        cal.addIncidence(Incidence::fromPayload(
            calendar(BerlinZone + vevent("k", "DTSTART;TZID=Europe/Berlin:20261014T100000\nSUMMARY:k\n"))));
        cal.addIncidence(Incidence::fromPayload(calendar(vevent("u", "DTSTART:20261014T120000Z\nSUMMARY:u\n"))));
        OccurrenceIterator it(cal, at(u"2026-10-14T00:00:00Z"_s), at(u"2026-10-15T00:00:00Z"_s));
        // The Berlin event comes first because its 10:00 is 08:00 UTC, ahead of the other at 12:00
        // UTC.
        QVERIFY(it.hasNext());
        it.next();
        QCOMPARE(it.occurrenceStartDate().timeZone().id(), QByteArray("Europe/Berlin"));
        QCOMPARE(it.occurrenceStartDate().time(), QTime(10, 0));
        QVERIFY(it.hasNext());
        it.next();
        // Qt can express UTC as a time spec or as a time zone, and either is accepted.
        QCOMPARE(it.occurrenceStartDate().timeSpec() == Qt::UTC ||
                     it.occurrenceStartDate().timeZone() == QTimeZone::utc(),
                 true);
        QCOMPARE(it.occurrenceStartDate().time(), QTime(12, 0));
        QVERIFY(!it.hasNext());
    }

    // Several incidences come back in start order, whatever order they were added in.
    void occurrencesAreInStartOrder()
    {
        // The noon event is added first, yet belongs between the second and third daily ones.
        // Listing by order of adding or by UID, or one incidence after the other, would give a
        // different sequence.
        const QStringList found = ::occurrences(
            {calendar(vevent("b", "DTSTART:20261014T120000Z\nSUMMARY:noon\n")),
             calendar(vevent("a", "DTSTART:20261013T080000Z\nRRULE:FREQ=DAILY;COUNT=3\nSUMMARY:daily\n"))},
            QTimeZone::utc(), at(u"2026-10-13T00:00:00Z"_s), at(u"2026-10-16T00:00:00Z"_s));
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into further macro arguments.
        QCOMPARE(found,
                 (QStringList{
                     u"2026-10-13 08:00 - 2026-10-13 08:00 daily"_s, u"2026-10-14 08:00 - 2026-10-14 08:00 daily"_s,
                     u"2026-10-14 12:00 - 2026-10-14 12:00 noon"_s, u"2026-10-15 08:00 - 2026-10-15 08:00 daily"_s}));
    }
};

QTEST_GUILESS_MAIN(ExpansionTest)
#include "tst_expansion.moc"
