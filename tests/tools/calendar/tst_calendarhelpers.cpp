// The calendar tools' shared helpers: reading period bounds and dates, the item-id tag, the
// texts of date-times and occurrences, and which occurrences belong to a period. All in
// Europe/Berlin (summer time until 2026-10-25), set before Qt reads the zone.

#include <calendarhelpers.h>

#include <calendar/incidence.h>
#include <calendar/memorycalendar.h>

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace CalendarHelpers;

namespace
{
// The two-argument constructor gives Qt::LocalTime, so the value depends on the TZ that main sets.
// With hour and minute left out it is midnight, the way the tests write a whole day's start or
// exclusive end.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// QDateTime compares by instant, so such a value can stand as the expected result for text given
// in another zone or with an offset.
QDateTime utc(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// One VCALENDAR around the given components (LF line ends become CRLF).
Calendar::Incidence incidence(const QByteArray &components)
{
    // The components are pasted in unchanged, so they must end with a line feed, or END:VCALENDAR
    // would be joined to their last line. They must also use bare LF: the replacement in the next
    // step would turn an existing CRLF into CR CR LF.
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\n" + components + "END:VCALENDAR\n";
    return Calendar::Incidence::fromPayload(text.replace("\n", "\r\n"));
}

// The uid also serves as the summary, which is why expected texts further down contain "e1". The
// properties are whole lines, each with its own line feed; DTSTART has to be among them, as only
// UID, DTSTAMP and SUMMARY are supplied here.
Calendar::Incidence makeEvent(const QByteArray &properties, const QByteArray &uid = "e1")
{
    return incidence("BEGIN:VEVENT\nUID:" + uid + "\nDTSTAMP:20260101T000000Z\nSUMMARY:" + uid + "\n" + properties +
                     "END:VEVENT\n");
}

// Converts to local time first, so values of different kinds give comparable texts. Seconds are
// dropped, so two times within the same minute look alike here.
QString shown(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(u"yyyy-MM-ddTHH:mm"_s);
}
} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the slot without the suffix then runs once per row and fetches the columns by name, so
// column names and QFETCH names must agree.
class CalendarHelpersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An invalid expected value stands for "no result". The spec column is needed because
    // QDateTime equality looks only at the instant: 14:00+05:00 and 09:00 UTC are equal, yet the
    // parser has to keep the kind of time that was written. In the rows without a result the spec
    // is a filler that is not compared.
    void periodBound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("endOfDay");
        QTest::addColumn<QDateTime>("expected"); // invalid: no result
        QTest::addColumn<int>("spec");
        QTest::newRow("date") << u"2026-10-14"_s << false << local(2026, 10, 14) << int(Qt::LocalTime);
        QTest::newRow("date with blanks")
            << u" \t2026-10-14 \n"_s << false << local(2026, 10, 14) << int(Qt::LocalTime);
        // As an end, a date includes its whole day, so the bound is the next midnight: 2026-10-14
        // becomes 2026-10-15 00:00, to be used as an exclusive limit.
        QTest::newRow("date as end") << u"2026-10-14"_s << true << local(2026, 10, 15) << int(Qt::LocalTime);
        // The added day has to carry over month and year: 2026-12-31 gives 2027-01-01.
        QTest::newRow("end of the year") << u"2026-12-31"_s << true << local(2027, 1, 1) << int(Qt::LocalTime);
        QTest::newRow("impossible date") << u"2026-02-30"_s << false << QDateTime() << 0;
        // Just as long as a real date, so length alone must not decide that the text is one.
        QTest::newRow("ten characters, not a date") << u"2026-10-1T"_s << false << QDateTime() << 0;
        QTest::newRow("local date-time") << u"2026-10-14T14:00"_s << false << local(2026, 10, 14, 14)
                                         << int(Qt::LocalTime);
        // The end-of-day shift applies to plain dates only. A bound with a time already names its
        // instant and must not move by a day.
        QTest::newRow("date-time as end stays")
            << u"2026-10-14T14:00"_s << true << local(2026, 10, 14, 14) << int(Qt::LocalTime);
        QTest::newRow("UTC") << u"2026-10-14T14:00Z"_s << false << utc(2026, 10, 14, 14) << int(Qt::UTC);
        // 14:00 at five hours ahead of UTC is 09:00 UTC. The result keeps the offset form and is
        // not turned into UTC or local time.
        QTest::newRow("offset") << u"2026-10-14T14:00+05:00"_s << false << utc(2026, 10, 14, 9)
                                << int(Qt::OffsetFromUTC);
        QTest::newRow("empty") << QString() << false << QDateTime() << 0;
        QTest::newRow("words") << u"next tuesday"_s << false << QDateTime() << 0;
        QTest::newRow("bad hour") << u"2026-10-14T25:00"_s << false << QDateTime() << 0;
    }
    void periodBound()
    {
        QFETCH(QString, text);
        QFETCH(bool, endOfDay);
        QFETCH(QDateTime, expected);
        QFETCH(int, spec);
        const std::optional<QDateTime> bound = parsePeriodBound(text, endOfDay);
        // Checks presence in both directions: a wrong acceptance and a wrong refusal both stop the
        // row here, before the optional is dereferenced.
        QCOMPARE(bound.has_value(), expected.isValid());
        if (bound) {
            QCOMPARE(*bound, expected);
            // As read: no conversion to another kind of time.
            QCOMPARE(int(bound->timeSpec()), spec);
        }
    }

    // Unlike the period bounds, these results are expected in the system zone whatever the text
    // was written in. The isDate value of the rows without a result is not compared.
    void dateOrDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: no result
        QTest::addColumn<bool>("isDate");
        QTest::newRow("date") << u"2026-10-14"_s << local(2026, 10, 14) << true;
        QTest::newRow("date with blanks") << u"  2026-10-14 "_s << local(2026, 10, 14) << true;
        QTest::newRow("local date-time") << u"2026-10-14T14:00"_s << local(2026, 10, 14, 14) << false;
        // 12:00 UTC is 14:00 in Berlin during summer time; the result must show the Berlin clock,
        // not just the same instant.
        QTest::newRow("UTC date-time") << u"2026-10-14T12:00Z"_s << local(2026, 10, 14, 14) << false;
        // After the change on 25 October the offset is one hour instead of two, while the clock
        // time that was written must stay 08:30.
        QTest::newRow("winter time") << u"2026-12-01T08:30"_s << local(2026, 12, 1, 8, 30) << false;
        QTest::newRow("impossible date") << u"2026-02-30"_s << QDateTime() << false;
        QTest::newRow("empty") << QString() << QDateTime() << false;
    }
    void dateOrDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QFETCH(bool, isDate);
        const std::optional<ParsedDateTime> parsed = parseDateOrDateTime(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(parsed->dateTime, expected);
            QCOMPARE(parsed->isDate, isDate);
            // A zone-bearing value in the system zone, not a bare local time.
            QCOMPARE(parsed->dateTime.timeSpec(), Qt::TimeZone);
            QCOMPARE(parsed->dateTime.timeZone(), QTimeZone::systemTimeZone());
            // Compares the clock reading as well as the instant. For a plain date it must be
            // midnight.
            QCOMPARE(parsed->dateTime.time(), expected.time());
        }
    }

    // The result -1 means that no usable id was found. Zero is a valid id and must not be confused
    // with a missing tag.
    void itemId_data()
    {
        QTest::addColumn<QByteArray>("tag"); // the property line, or empty for none
        QTest::addColumn<qint64>("expected");
        QTest::newRow("no tag") << QByteArray() << qint64(-1);
        QTest::newRow("not a number") << QByteArray("X-CORVEL-MCP-ITEM-ID:abc\n") << qint64(-1);
        // The whole value has to be a number; reading just the leading digits would give 12 and
        // point to some other item.
        QTest::newRow("number and text") << QByteArray("X-CORVEL-MCP-ITEM-ID:12abc\n") << qint64(-1);
        QTest::newRow("zero") << QByteArray("X-CORVEL-MCP-ITEM-ID:0\n") << qint64(0);
        QTest::newRow("id") << QByteArray("X-CORVEL-MCP-ITEM-ID:1234\n") << qint64(1234);
        // The largest signed 64-bit value, 2^63 - 1, must survive unchanged.
        QTest::newRow("largest") << QByteArray("X-CORVEL-MCP-ITEM-ID:9223372036854775807\n")
                                 << std::numeric_limits<qint64>::max();
        // One more than the largest value. It must be reported as no id, neither wrapped to a
        // negative number nor cut back to the maximum.
        QTest::newRow("too large") << QByteArray("X-CORVEL-MCP-ITEM-ID:9223372036854775808\n") << qint64(-1);
    }
    void itemId()
    {
        QFETCH(QByteArray, tag);
        QFETCH(qint64, expected);
        // The tag line follows DTSTART directly, so it needs its own line feed. An empty tag
        // leaves a plain event without the property.
        QCOMPARE(itemIdProperty(makeEvent("DTSTART:20261014T120000Z\n" + tag)), expected);
    }

    // The event starts out with an unreadable tag, so the first call has to replace the text "abc"
    // as well, not just an earlier number.
    void itemIdIsSetAndReplaced()
    {
        Calendar::Incidence tagged = makeEvent("DTSTART:20261014T120000Z\nX-CORVEL-MCP-ITEM-ID:abc\n");
        // The ids follow each other on the same incidence, so each call overwrites the value of
        // the one before. A negative id such as -7 must come back as stored; only the number
        // itself is tested here, not whether an item could have it.
        for (const qint64 id : {qint64(812), qint64(0), qint64(-7), std::numeric_limits<qint64>::max()}) {
            setItemIdProperty(tagged, id);
            QCOMPARE(itemIdProperty(tagged), id);
            // The stored text is the plain decimal number, without blanks or grouping, whatever
            // the reader would also accept.
            QCOMPARE(tagged.customProperty(ItemIdProperty), QString::number(id));
        }
        // One tag, not one per call.
        QCOMPARE(tagged.toPayload().count("X-CORVEL-MCP-ITEM-ID"), 1);
    }

    // Each value is shown on the Berlin clock to the minute, whatever kind of time it carries.
    void dateTimeText_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("local") << local(2026, 10, 14, 14) << u"2026-10-14 14:00"_s;
        // Two hours ahead in summer: 14:00 UTC is shown as 16:00.
        QTest::newRow("UTC shown local") << utc(2026, 10, 14, 14) << u"2026-10-14 16:00"_s;
        // One hour ahead in winter, and past midnight: 23:30 UTC on 1 December is 00:30 on the
        // 2nd, so the date must be converted along with the time.
        QTest::newRow("winter") << utc(2026, 12, 1, 23, 30) << u"2026-12-02 00:30"_s;
        // Seconds are cut off, not rounded: 09:05:59 stays 09:05.
        QTest::newRow("seconds dropped") << QDateTime(QDate(2026, 10, 14), QTime(9, 5, 59)) << u"2026-10-14 09:05"_s;
        // New York is four hours behind UTC on this date, so 09:00 there is 13:00 UTC and 15:00 in
        // Berlin.
        QTest::newRow("other zone") << QDateTime(QDate(2026, 10, 14), QTime(9, 0), QTimeZone("America/New_York"))
                                    << u"2026-10-14 15:00"_s;
    }
    void dateTimeText()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(formatDateTime(value), expected);
    }

    // The end is left out when it is invalid or the same instant as the start. Otherwise its date
    // is repeated only if it falls on another local day.
    void timeRange_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("expected");
        const QDateTime start = local(2026, 10, 14, 14);
        QTest::newRow("same day") << start << local(2026, 10, 14, 15, 30) << u"2026-10-14 14:00 - 15:30"_s;
        QTest::newRow("next day") << local(2026, 10, 14, 23) << local(2026, 10, 15, 1)
                                  << u"2026-10-14 23:00 - 2026-10-15 01:00"_s;
        QTest::newRow("end equal to start") << start << start << u"2026-10-14 14:00"_s;
        // The two values differ in kind but not in instant, so the comparison must not depend on
        // the zone they carry.
        QTest::newRow("same instant, other zone") << start << start.toUTC() << u"2026-10-14 14:00"_s;
        QTest::newRow("invalid end") << start << QDateTime() << u"2026-10-14 14:00"_s;
        // The same local day although the UTC dates differ.
        QTest::newRow("UTC values") << utc(2026, 10, 13, 22, 30) << utc(2026, 10, 14, 6)
                                    << u"2026-10-14 00:30 - 08:00"_s;
        // Midnight belongs to the following day, so the end is written with its own date although
        // the event fills only the evening of the 14th.
        QTest::newRow("ends at midnight")
            << local(2026, 10, 14, 22) << local(2026, 10, 15) << u"2026-10-14 22:00 - 2026-10-15 00:00"_s;
    }
    void timeRange()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, expected);
        QCOMPARE(formatTimeRange(start, end), expected);
    }

    // The times come from the occurrence, while summary, location, id and the all-day form come
    // from the incidence. That split is what lets one series incidence serve many occurrences.
    void occurrenceText_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("expected");
        QTest::newRow("timed with location and id")
            << QByteArray("DTSTART:20261014T120000Z\nLOCATION:Room 2\nX-CORVEL-MCP-ITEM-ID:1234\n")
            << local(2026, 10, 14, 14) << local(2026, 10, 14, 15)
            << u"2026-10-14 14:00 - 15:00: e1 (location: Room 2) (id: 1234)"_s;
        QTest::newRow("no end") << QByteArray("DTSTART:20261014T120000Z\n") << local(2026, 10, 14, 14)
                                << local(2026, 10, 14, 14) << u"2026-10-14 14:00: e1"_s;
        // The end of an all-day occurrence is exclusive: 14 to 15 October is one day and is shown
        // as a single date. The row also checks that id 0 is printed, as only a missing or
        // unreadable id is left out.
        QTest::newRow("one day") << QByteArray("DTSTART;VALUE=DATE:20261014\nX-CORVEL-MCP-ITEM-ID:0\n")
                                 << local(2026, 10, 14) << local(2026, 10, 15) << u"2026-10-14 (all day): e1 (id: 0)"_s;
        // The exclusive end on the 17th makes the 16th the last day shown, which is the form a
        // reader expects.
        QTest::newRow("three days") << QByteArray("DTSTART;VALUE=DATE:20261014\nDTEND;VALUE=DATE:20261017\n")
                                    << local(2026, 10, 14) << local(2026, 10, 17)
                                    << u"2026-10-14 - 2026-10-16 (all day): e1"_s;
        // The unreadable tag counts as no id, so the suffix disappears instead of showing "abc" or
        // -1.
        QTest::newRow("malformed id") << QByteArray("DTSTART:20261014T120000Z\nX-CORVEL-MCP-ITEM-ID:abc\n")
                                      << local(2026, 10, 14, 14) << local(2026, 10, 14, 15)
                                      << u"2026-10-14 14:00 - 15:00: e1"_s;
    }
    void occurrenceText()
    {
        QFETCH(QByteArray, properties);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, expected);
        const Calendar::Incidence source = makeEvent(properties);
        // A mistake in the row's iCalendar text should show up here as a null incidence, not later
        // as a puzzling difference in the formatted line.
        QVERIFY(!source.isNull());
        QCOMPARE(formatOccurrence({source, start, end}), expected);
    }

    // With no summary the separator and its blank stay at the end of the line, and no substitute
    // title is put in.
    void emptySummaryIsKept()
    {
        Calendar::Incidence untitled = makeEvent("DTSTART:20261014T120000Z\n");
        untitled.setSummary(QString());
        QCOMPARE(formatOccurrence({untitled, local(2026, 10, 14, 14), local(2026, 10, 14, 14)}),
                 u"2026-10-14 14:00: "_s);
    }

    // A period contains its start but not its end. An occurrence belongs to it if it begins before
    // the period's end and ends after its start; one of no length needs its own rule, shown by the
    // rows on it.
    void inPeriod_data()
    {
        // Each entry of "items" is one stored item: the properties of one event, or whole
        // components (a series with its overrides).
        QTest::addColumn<QList<QByteArray>>("items");
        QTest::addColumn<QDateTime>("periodStart");
        QTest::addColumn<QDateTime>("periodEnd");
        QTest::addColumn<QStringList>("expected"); // "start end" in local time, sorted
        const QByteArray nineToTen = "DTSTART;TZID=Europe/Berlin:20261014T090000\n"
                                     "DTEND;TZID=Europe/Berlin:20261014T100000\n";
        // Merely touching the period is not enough: the event ends at 10:00, the very instant at
        // which the period begins.
        QTest::newRow("ends at the period start")
            << QList<QByteArray>{nineToTen} << local(2026, 10, 14, 10) << local(2026, 10, 14, 12) << QStringList();
        // The same limit at the other side: the period ends at 09:00, when the event begins.
        QTest::newRow("starts at the period end")
            << QList<QByteArray>{nineToTen} << local(2026, 10, 14, 8) << local(2026, 10, 14, 9) << QStringList();
        // One minute of overlap, 09:59 to 10:00, is enough. The occurrence keeps its full times
        // and is not cut to the period.
        QTest::newRow("overlaps the period start")
            << QList<QByteArray>{nineToTen} << local(2026, 10, 14, 9, 59) << local(2026, 10, 14, 12)
            << QStringList{u"2026-10-14T09:00 2026-10-14T10:00"_s};
        // Its end, 10:00, is not after the period's start, so the plain overlap test would lose
        // it. An occurrence of no length counts if its one instant lies in the period.
        QTest::newRow("no length, at the period start")
            << QList<QByteArray>{"DTSTART;TZID=Europe/Berlin:20261014T100000\n"} << local(2026, 10, 14, 10)
            << local(2026, 10, 14, 12) << QStringList{u"2026-10-14T10:00 2026-10-14T10:00"_s};
        // One second before the period begins, so the test needs more than minute precision.
        QTest::newRow("no length, before the period")
            << QList<QByteArray>{"DTSTART;TZID=Europe/Berlin:20261014T095959\n"} << local(2026, 10, 14, 10)
            << local(2026, 10, 14, 12) << QStringList();
        // A DATE start without DTEND lasts until the next midnight, so the day still overlaps a
        // period that begins at noon.
        QTest::newRow("all day, period from noon")
            << QList<QByteArray>{"DTSTART;VALUE=DATE:20261014\n"} << local(2026, 10, 14, 12) << local(2026, 10, 15)
            << QStringList{u"2026-10-14T00:00 2026-10-15T00:00"_s};
        QTest::newRow("all day, the day before") << QList<QByteArray>{"DTSTART;VALUE=DATE:20261013\n"}
                                                 << local(2026, 10, 14) << local(2026, 10, 15) << QStringList();
        // DTEND on the 17th is exclusive, so the 16th is still covered. The listed start is the
        // 14th, two days before the period.
        QTest::newRow("three days, from the last one")
            << QList<QByteArray>{"DTSTART;VALUE=DATE:20261014\nDTEND;VALUE=DATE:20261017\n"} << local(2026, 10, 16)
            << local(2026, 10, 17) << QStringList{u"2026-10-14T00:00 2026-10-17T00:00"_s};
        // 07:00 and 09:00 UTC are 09:00 and 11:00 in Berlin. The search must not look only at
        // starts within the period, since this one lies four days earlier.
        QTest::newRow("began days before, runs into the period")
            << QList<QByteArray>{"DTSTART:20261010T070000Z\nDTEND:20261014T090000Z\n"} << local(2026, 10, 14, 10)
            << local(2026, 10, 14, 12) << QStringList{u"2026-10-10T09:00 2026-10-14T11:00"_s};
        // The five weekly dates are 5, 12, 19 and 26 October and 2 November. The 12th is excluded,
        // the 19th is replaced by its override on the 20th at 14:00, and 2 November lies after the
        // period. The 26th must still begin at 09:00 although the clocks changed the day before,
        // so the rule has to be expanded in Berlin time, not in UTC.
        QTest::newRow("weekly, one excluded, one moved, across the change to winter time")
            << QList<QByteArray>{"BEGIN:VEVENT\nUID:w\nDTSTAMP:20260101T000000Z\nSUMMARY:Weekly\n"
                                 "DTSTART;TZID=Europe/Berlin:20261005T090000\n"
                                 "DTEND;TZID=Europe/Berlin:20261005T100000\nRRULE:FREQ=WEEKLY;COUNT=5\n"
                                 "EXDATE;TZID=Europe/Berlin:20261012T090000\nEND:VEVENT\n"
                                 "BEGIN:VEVENT\nUID:w\nDTSTAMP:20260101T000000Z\nSUMMARY:Moved\n"
                                 "RECURRENCE-ID;TZID=Europe/Berlin:20261019T090000\n"
                                 "DTSTART;TZID=Europe/Berlin:20261020T140000\n"
                                 "DTEND;TZID=Europe/Berlin:20261020T150000\nEND:VEVENT\n"}
            << local(2026, 10, 1) << local(2026, 11, 1)
            << QStringList{u"2026-10-05T09:00 2026-10-05T10:00"_s, u"2026-10-20T14:00 2026-10-20T15:00"_s,
                           u"2026-10-26T09:00 2026-10-26T10:00"_s};
        // The items are added in the order 17:00, whole day, 08:00 but must come out by start,
        // with the whole day first because it begins at midnight.
        QTest::newRow("several events, sorted")
            << QList<QByteArray>{"DTSTART:20261014T150000Z\n", "DTSTART;VALUE=DATE:20261014\n",
                                 "DTSTART;TZID=Europe/Berlin:20261014T080000\n"}
            << local(2026, 10, 14) << local(2026, 10, 15)
            << QStringList{u"2026-10-14T00:00 2026-10-15T00:00"_s, u"2026-10-14T08:00 2026-10-14T08:00"_s,
                           u"2026-10-14T17:00 2026-10-14T17:00"_s};
    }
    void inPeriod()
    {
        QFETCH(QList<QByteArray>, items);
        QFETCH(QDateTime, periodStart);
        QFETCH(QDateTime, periodEnd);
        QFETCH(QStringList, expected);
        Calendar::MemoryCalendar calendar(QTimeZone::systemTimeZone());
        int number = 0;
        for (const QByteArray &item : std::as_const(items)) {
            // Counts up per item, giving e1, e2 and so on, so that the events in one calendar do
            // not share a uid. An item of whole components brings its own.
            const QByteArray uid = "e" + QByteArray::number(++number);
            // A text beginning with BEGIN: is taken as complete components; anything else is
            // wrapped as the properties of one event. A refused item ends the row, since the list
            // found later would be short for the wrong reason.
            QVERIFY(calendar.addIncidence(item.startsWith("BEGIN:") ? incidence(item) : makeEvent(item, uid)));
        }
        QStringList found;
        // The results are collected in the order received and not sorted here, so the comparison
        // also tests the order that the helper promises.
        for (const Occurrence &occurrence : occurrencesInPeriod(calendar, periodStart, periodEnd)) {
            found.append(shown(occurrence.start) + u' ' + shown(occurrence.end));
        }
        QCOMPARE(found, expected);
    }

    // A moved occurrence is listed with its override's own component: it carries the tag too.
    void overridesCarryTheTag()
    {
        // The series itself has an old tag and its override has none, so setting the id must
        // replace one property and add another.
        Calendar::Incidence series =
            incidence("BEGIN:VEVENT\nUID:s\nDTSTAMP:20260101T000000Z\nSUMMARY:Series\n"
                      "DTSTART:20261014T080000Z\nRRULE:FREQ=DAILY;COUNT=3\nX-CORVEL-MCP-ITEM-ID:1\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nUID:s\nDTSTAMP:20260101T000000Z\nSUMMARY:Moved\n"
                      "RECURRENCE-ID:20261015T080000Z\nDTSTART:20261015T150000Z\nEND:VEVENT\n");
        setItemIdProperty(series, 42);
        QCOMPARE(series.overrides().size(), 1);
        QCOMPARE(itemIdProperty(series.overrides().first()), qint64(42));
        Calendar::MemoryCalendar calendar(QTimeZone::systemTimeZone());
        calendar.addIncidence(series);
        QStringList lines;
        for (const Occurrence &occurrence : occurrencesInPeriod(calendar, local(2026, 10, 14), local(2026, 10, 17))) {
            lines.append(formatOccurrence(occurrence));
        }
        // 08:00 UTC is 10:00 in Berlin. On the 15th the override takes the place of the regular
        // occurrence, with its own summary and its start at 17:00, and must show the same id.
        QCOMPARE(lines,
                 (QStringList{u"2026-10-14 10:00: Series (id: 42)"_s, u"2026-10-15 17:00: Moved (id: 42)"_s,
                              u"2026-10-16 10:00: Series (id: 42)"_s}));
        // One tag in the series and one in the override. The new number is part of the searched
        // text, so an old tag left in place would not be counted.
        QCOMPARE(series.toPayload().count("X-CORVEL-MCP-ITEM-ID:42"), 2);
    }

    // Every occurrence of one series shares the one incidence, which outlives the calendar.
    void occurrencesKeepTheirIncidence()
    {
        // Declared outside the inner block so that the list is still there after the calendar has
        // been destroyed.
        QList<Occurrence> occurrences;
        {
            Calendar::MemoryCalendar calendar(QTimeZone::systemTimeZone());
            Calendar::Incidence daily = makeEvent("DTSTART:20261014T080000Z\nRRULE:FREQ=DAILY;COUNT=3\n");
            setItemIdProperty(daily, 77);
            calendar.addIncidence(daily);
            occurrences = occurrencesInPeriod(calendar, local(2026, 10, 14), local(2026, 10, 21));
        }
        // Checked before the loop, which would pass without testing anything if the list were
        // empty.
        QCOMPARE(occurrences.size(), 3);
        // The calendar and the local incidence are gone by now, so each occurrence has to keep its
        // incidence alive by itself.
        for (const Occurrence &occurrence : std::as_const(occurrences)) {
            QCOMPARE(occurrence.incidence.summary(), u"e1"_s);
            QCOMPARE(itemIdProperty(occurrence.incidence), qint64(77));
        }
    }
};

// Qt Test's ready-made main macros leave no place for setting the zone first, hence this one. The
// exit code is the result of qExec, which is 0 when no test failed.
int main(int argc, char **argv)
{
    // Every expected text is in this zone; set before Qt first reads the system zone.
    qputenv("TZ", "Europe/Berlin");
    QCoreApplication app(argc, argv);
    CalendarHelpersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_calendarhelpers.moc"
