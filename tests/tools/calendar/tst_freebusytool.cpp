// calendar_free_busy against a real store: merging of overlapping and touching events, the
// clipping to the period, events that take no time (transparent, cancelled), all-day
// events, a series whose overrides move occurrences in and out of the period or cancel one,
// and the argument checks.

#include "calendartooltestutils.h"

#include <freebusytool.h>

using namespace Qt::StringLiterals;
using namespace CalendarToolTest;

namespace
{
// The properties must be whole lines, each ending in a newline, because END:VEVENT is appended
// directly after them. Passing the same uid again is how a series and its overrides are tied
// together.
QByteArray vevent(const QByteArray &uid, const QByteArray &properties)
{
    return "BEGIN:VEVENT\nUID:" + uid + "\nDTSTAMP:20310101T000000Z\n" + properties + "END:VEVENT\n";
}

// A timed event on the Berlin clock.
QByteArray timed(const QByteArray &uid, const QByteArray &summary, const QByteArray &start, const QByteArray &end,
                 const QByteArray &extra = {})
{
    // The extra lines go after DTEND and need their own closing newline; the empty default adds
    // nothing.
    return vevent(uid,
                  "SUMMARY:" + summary + "\nDTSTART;TZID=Europe/Berlin:" + start + "\nDTEND;TZID=Europe/Berlin:" + end +
                      "\n" + extra);
}
} // namespace

// Fills the calendar once with events spread over separate days, then asks for the busy and free
// time of chosen periods and compares the answers as text. Since the functions only read that
// calendar, the rows do not depend on one another, but an event added to a day changes the answer
// of each row covering it. longestPeriod spans October and checks just the final line. Argument
// errors must end the call without work left on it, and a failing store must be reported as a
// fetch failure.
class FreeBusyToolTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        const Corvel::Collection calendar = personalCalendar();
        QVERIFY(calendar.isValid());
        // Each entry becomes one stored item, which is why the four Sync components are joined
        // into a single string. Third and Fourth lie one minute apart to show that merging needs
        // contact, not mere closeness. DTEND is exclusive for all-day events, so Holiday covers
        // the 17th alone.
        const QList<QByteArray> objects{
            timed("review", "Review", "20311014T100000", "20311014T110000"),
            timed("planning", "Planning", "20311014T103000", "20311014T120000"),
            timed("a", "First", "20311015T090000", "20311015T100000"),
            timed("b", "Second", "20311015T100000", "20311015T110000"),
            timed("c", "Third", "20311015T120000", "20311015T130000"),
            timed("d", "Fourth", "20311015T130100", "20311015T140000"),
            timed("early", "Early", "20311016T080000", "20311016T100000"),
            timed("transparent", "Reminder", "20311016T110000", "20311016T120000", "TRANSP:TRANSPARENT\n"),
            timed("cancelled", "Called off", "20311016T130000", "20311016T140000", "STATUS:CANCELLED\n"),
            vevent("holiday", "SUMMARY:Holiday\nDTSTART;VALUE=DATE:20311017\nDTEND;VALUE=DATE:20311018\n"),
            // Daily at eight from the 20th to the 23rd: the 21st moved to the afternoon, the
            // 22nd cancelled, the 23rd moved to the next day.
            timed("sync", "Sync", "20311020T080000", "20311020T090000", "RRULE:FREQ=DAILY;COUNT=4\n") +
                timed("sync", "Sync (moved)", "20311021T150000", "20311021T160000",
                      "RECURRENCE-ID;TZID=Europe/Berlin:20311021T080000\n") +
                timed("sync", "Sync", "20311022T080000", "20311022T090000",
                      "RECURRENCE-ID;TZID=Europe/Berlin:20311022T080000\nSTATUS:CANCELLED\n") +
                timed("sync", "Sync (later)", "20311024T100000", "20311024T110000",
                      "RECURRENCE-ID;TZID=Europe/Berlin:20311023T080000\n"),
            // Two whole days back to back: one busy stretch.
            vevent("duty",
                   "SUMMARY:Duty\nDTSTART;VALUE=DATE:20311103\nDTEND;VALUE=DATE:20311104\n"
                   "RRULE:FREQ=DAILY;COUNT=2\n"),
        };
        for (const QByteArray &object : objects) {
            QVERIFY(storePayload(calendarObject(object), calendar).isValid());
        }
    }

    void periods_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("expected");
        // Review (10:00 to 11:00) and Planning (10:30 to 12:00) become one stretch from 10:00 to
        // 12:00 with both names. What remains of 09:00 to 17:00 is free: one hour before and five
        // after.
        QTest::newRow("overlapping") << u"2031-10-14T09:00"_s << u"2031-10-14T17:00"_s
                                     << QStringList{u"Busy:"_s, u"  2031-10-14 10:00 - 12:00: Review, Planning"_s,
                                                    u"Free:"_s, u"  2031-10-14 09:00 - 10:00"_s,
                                                    u"  2031-10-14 12:00 - 17:00"_s};
        // First ends at 10:00 just as Second starts, so they merge. The gap from 13:00 to 13:01
        // keeps Third and Fourth apart and is itself listed as free.
        QTest::newRow("touching, then a minute apart") << u"2031-10-15T09:00"_s << u"2031-10-15T14:00"_s
                                                       << QStringList{u"Busy:"_s,
                                                                      u"  2031-10-15 09:00 - 11:00: First, Second"_s,
                                                                      u"  2031-10-15 12:00 - 13:00: Third"_s,
                                                                      u"  2031-10-15 13:01 - 14:00: Fourth"_s,
                                                                      u"Free:"_s,
                                                                      u"  2031-10-15 11:00 - 12:00"_s,
                                                                      u"  2031-10-15 13:00 - 13:01"_s};
        // Early starts at 08:00 but is shown from 09:00, where the period begins. Reminder and
        // Called off do not split the free stretch from 10:00 to 15:00.
        QTest::newRow("clipped; transparent and cancelled take no time")
            << u"2031-10-16T09:00"_s << u"2031-10-16T15:00"_s
            << QStringList{u"Busy:"_s, u"  2031-10-16 09:00 - 10:00: Early"_s, u"Free:"_s,
                           u"  2031-10-16 10:00 - 15:00"_s};
        // Early ends at 10:00, exactly where this period starts, and must not appear as an empty
        // busy stretch. With nothing busy the answer is one sentence instead of the two lists.
        QTest::newRow("only time that is not taken")
            << u"2031-10-16T10:00"_s << u"2031-10-16T15:00"_s
            << QStringList{u"Free for the whole period from 2031-10-16 10:00 to 2031-10-16 15:00"_s};
        // A plain date as end includes that whole day, so the same date twice means 24 hours here,
        // up to midnight on the 18th. An end on another day than the start is printed with its
        // date.
        QTest::newRow("all day covers the period")
            << u"2031-10-17"_s << u"2031-10-17"_s
            << QStringList{u"Busy:"_s, u"  2031-10-17 00:00 - 2031-10-18 00:00: Holiday"_s, u"Free:"_s, u"  none"_s};
        QTest::newRow("all day cut to the period")
            << u"2031-10-17T12:00"_s << u"2031-10-18T12:00"_s
            << QStringList{u"Busy:"_s, u"  2031-10-17 12:00 - 2031-10-18 00:00: Holiday"_s, u"Free:"_s,
                           u"  2031-10-18 00:00 - 12:00"_s};
        // The 08:00 slot of the 21st must be free: the override takes the place of the occurrence
        // named by its RECURRENCE-ID.
        QTest::newRow("override moved into the afternoon")
            << u"2031-10-21"_s << u"2031-10-21"_s
            << QStringList{u"Busy:"_s, u"  2031-10-21 15:00 - 16:00: Sync (moved)"_s, u"Free:"_s,
                           u"  2031-10-21 00:00 - 15:00"_s, u"  2031-10-21 16:00 - 2031-10-22 00:00"_s};
        QTest::newRow("cancelled occurrence")
            << u"2031-10-22"_s << u"2031-10-22"_s
            << QStringList{u"Free for the whole period from 2031-10-22 00:00 to 2031-10-23 00:00"_s};
        // The occurrence of the 23rd at 08:00 now lies on the 24th at 10:00. COUNT=4 ends the
        // series on the 23rd, so the 24th has no regular occurrence of its own.
        QTest::newRow("occurrence moved out and in")
            << u"2031-10-23"_s << u"2031-10-24"_s
            << QStringList{u"Busy:"_s, u"  2031-10-24 10:00 - 11:00: Sync (later)"_s, u"Free:"_s,
                           u"  2031-10-23 00:00 - 2031-10-24 10:00"_s, u"  2031-10-24 11:00 - 2031-10-25 00:00"_s};
        // The first day ends at the midnight where the second begins, giving one stretch up to 5
        // November 00:00. The name appears once per occurrence, so it is repeated rather than
        // reduced to one.
        QTest::newRow("two occurrences merged")
            << u"2031-11-03"_s << u"2031-11-04"_s
            << QStringList{u"Busy:"_s, u"  2031-11-03 00:00 - 2031-11-05 00:00: Duty, Duty"_s, u"Free:"_s, u"  none"_s};
        // Berlin is two hours ahead of UTC on this date, so 08:30Z is 10:30 in the answer, while
        // the end without a zone is read as local time. Review began earlier but still runs at
        // 10:30 and is therefore named.
        QTest::newRow("a UTC start") << u"2031-10-14T08:30Z"_s << u"2031-10-14T12:00"_s
                                     << QStringList{u"Busy:"_s, u"  2031-10-14 10:30 - 12:00: Review, Planning"_s,
                                                    u"Free:"_s, u"  none"_s};
    }
    void periods()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, expected);
        FreeBusyTool tool;
        // The rows are joined into the full answer, so the order of lines, the indentation and the
        // absence of further lines count too.
        verifyAnswer(tool, {{u"start"_s, start}, {u"end"_s, end}}, expected.join(u'\n'));
    }

    void longestPeriod()
    {
        FreeBusyTool tool;
        // Both dates are included, which makes exactly 31 days, the most allowed. Berlin clocks go
        // back on 26 October 2031 under the current EU rule, so the span there is 745 hours rather
        // than 744; a limit counted as 31 times 24 hours would refuse it.
        const CallResult result = callTool(tool, {{u"start"_s, u"2031-10-01"_s}, {u"end"_s, u"2031-10-31"_s}});
        QVERIFY(result.finished);
        QVERIFY2(!result.isError, qPrintable(result.text));
        // 31 days from the 1st: up to the start of November.
        QVERIFY2(result.text.endsWith(u"\n  2031-10-24 11:00 - 2031-11-01 00:00"_s), qPrintable(result.text));
    }

    void argumentErrors_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        const QString badStart = u"Argument start must be an ISO 8601 date or date-time"_s;
        const QString badEnd = u"Argument end must be an ISO 8601 date or date-time"_s;
        // With both arguments missing the complaint is about start, so start is checked first.
        QTest::newRow("nothing") << QJsonObject() << badStart;
        QTest::newRow("start alone") << QJsonObject{{u"start"_s, u"2031-10-14"_s}} << badEnd;
        QTest::newRow("end alone") << QJsonObject{{u"end"_s, u"2031-10-14"_s}} << badStart;
        // A day that does not exist is refused, not rolled over into March.
        QTest::newRow("no such day") << QJsonObject{{u"start"_s, u"2031-02-30"_s}, {u"end"_s, u"2031-03-01"_s}}
                                     << badStart;
        QTest::newRow("no such hour") << QJsonObject{{u"start"_s, u"2031-10-14"_s}, {u"end"_s, u"2031-10-14T25:00"_s}}
                                      << badEnd;
        // The digits would read as a compact date, but a JSON number is not accepted in place of a
        // string.
        QTest::newRow("end a number") << QJsonObject{{u"start"_s, u"2031-10-14"_s}, {u"end"_s, 20311015}} << badEnd;
        // Equal date-times leave an empty period and are refused, unlike equal plain dates, where
        // the end reaches the next midnight.
        QTest::newRow("end equal to start")
            << QJsonObject{{u"start"_s, u"2031-10-14T10:00"_s}, {u"end"_s, u"2031-10-14T10:00"_s}}
            << u"Argument end must be after start"_s;
        // Counting both ends, 1 October to 1 November is 32 days, one more than longestPeriod
        // uses.
        QTest::newRow("32 days") << QJsonObject{{u"start"_s, u"2031-10-01"_s}, {u"end"_s, u"2031-11-01"_s}}
                                 << u"Period must not exceed 31 days"_s;
    }
    void argumentErrors()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        FreeBusyTool tool;
        McpProtocolServerToolCall call(u"calendar_free_busy"_s, toArguments(arguments));
        // Must be connected before handleCall, since a refusal can be signalled during that very
        // call.
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        tool.handleCall(&call);
        // Refused at once: nothing reaches the store.
        QCOMPARE(singleError(finished), expected);
        QVERIFY(call.findChildren<QObject *>().isEmpty());
    }

    void fetchFailure()
    {
        FreeBusyTool tool;
        // A valid period is needed to get past the argument checks and as far as the fetch.
        verifyStoreFailure(tool, {{u"start"_s, u"2031-10-14"_s}, {u"end"_s, u"2031-10-14"_s}},
                           u"Calendar fetch failed: "_s);
    }

    void definition()
    {
        const McpProtocolTool tool = FreeBusyTool().definition();
        QCOMPARE(tool.name(), u"calendar_free_busy"_s);
        QCOMPARE(tool.title(), std::optional<QString>(u"Free/Busy"_s));
        QCOMPARE(tool.annotations()->readOnlyHint(), std::optional<bool>(true));
        // The comparison is sensitive to order. The extra parentheses keep the preprocessor from
        // splitting the list at its comma into two macro arguments.
        QCOMPARE(tool.inputSchema().value(u"required"_s).toVariant().toStringList(),
                 (QStringList{u"start"_s, u"end"_s}));
    }
};

CALENDAR_TOOL_TEST_MAIN(FreeBusyToolTest)
#include "tst_freebusytool.moc"
