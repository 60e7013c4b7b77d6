// calendar_events against a real store: the period its arguments give, the occurrences it
// lists (a weekly series with an excluded and a moved instance, all-day and overnight
// events, several calendars), the cap on lines, and the failures.

#include "calendartooltestutils.h"

#include <calendareventstool.h>
#include <calendareventstooljob.h>
#include <corvel/corvelcollectionfetchjob.h>

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace CalendarToolTest;
using Corvel::Collection;

namespace
{
// Returns the first collection that takes events, or an invalid one when there is none. With
// several such calendars the result depends on the order of the fetch, so initTestCase() calls
// this before it creates a second one.
Collection defaultCalendar()
{
    Collection found;
    auto *job = new Corvel::CollectionFetchJob(Collection::root(), Corvel::CollectionFetchJob::Recursive);
    job->fetchScope().setContentMimeTypes({QString(Calendar::EventMimeType)});
    // found is captured by reference and read right after this call, so the callback must have run
    // by the time runStoreJob() returns. The return inside the lambda ends only the callback.
    runStoreJob<Corvel::CollectionFetchJob>(job, [&](Corvel::CollectionFetchJob *done) {
        for (const Collection &collection : done->collections()) {
            if (collection.contentMimeTypes().contains(QString(Calendar::EventMimeType))) {
                found = collection;
                return;
            }
        }
    });
    return found;
}

// The properties must end with a line feed, as END:VEVENT is appended directly. Lines use LF here
// and calendarObject() turns them into CRLF. Two calls with the same uid give a series and its
// changed instance.
QByteArray vevent(const QByteArray &uid, const QByteArray &properties)
{
    return "BEGIN:VEVENT\nUID:" + uid + "\nDTSTAMP:20310101T000000Z\n" + properties + "END:VEVENT\n";
}

QString id(const Corvel::Item &item)
{
    return QString::number(item.id());
}
} // namespace

class CalendarEventsToolTest : public QObject
{
    Q_OBJECT
private:
    // The keys are the UIDs passed to vevent(), and expected lines name them between percent
    // signs. The broken item and the to-do have no entry because no line may show them.
    QHash<QString, QString> mIds; // summary -> item id

private Q_SLOTS:
    // Stores the items once for all tests. Their dates lie in autumn 2031, apart from each other
    // where a test needs a period with few or no events.
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        // Looked up before the Team calendar exists, so that one cannot be picked by mistake.
        const Collection personal = defaultCalendar();
        QVERIFY(personal.isValid());
        // A second calendar at the top level holds one event, which shows that the tool collects
        // from more than one calendar.
        const Collection other = createCollection(u"Team"_s, Collection::root(), {QString(Calendar::EventMimeType)},
                                                  Collection::Right::AllRights, false, u"corvel_calendar"_s);
        QVERIFY(other.isValid());

        // Six Mondays from 29 September to 3 November. EXDATE removes 6 October, and the second
        // component moves 13 October to Tuesday the 14th at 11:00. COUNT includes the excluded
        // date, so five occurrences remain: 29 September, 14, 20 and 27 October, and 3 November.
        const Corvel::Item standUp = storePayload(
            calendarObject(vevent("standup",
                                  "SUMMARY:Stand-up\nLOCATION:Room 2\nDTSTART;TZID=Europe/Berlin:20310929T090000\n"
                                  "DTEND;TZID=Europe/Berlin:20310929T091500\nRRULE:FREQ=WEEKLY;COUNT=6\n"
                                  "EXDATE;TZID=Europe/Berlin:20311006T090000\n") +
                           vevent("standup",
                                  "SUMMARY:Stand-up (moved)\nLOCATION:Room 2\n"
                                  "RECURRENCE-ID;TZID=Europe/Berlin:20311013T090000\n"
                                  "DTSTART;TZID=Europe/Berlin:20311014T110000\n"
                                  "DTEND;TZID=Europe/Berlin:20311014T111500\n")),
            personal);
        // The end date of an all-day event is exclusive: DTEND 18 October makes the 17th the last
        // day shown.
        const Corvel::Item conference =
            storePayload(calendarObject(vevent("conference",
                                               "SUMMARY:Conference\nDTSTART;VALUE=DATE:20311015\n"
                                               "DTEND;VALUE=DATE:20311018\n")),
                         personal);
        // Given in UTC to test the conversion: Berlin is two hours ahead on this date, so 21:00 to
        // 23:00 becomes 23:00 to 01:00 and crosses midnight.
        const Corvel::Item night = storePayload(
            calendarObject(vevent("night", "SUMMARY:Night shift\nDTSTART:20311016T210000Z\nDTEND:20311016T230000Z\n")),
            personal);
        // Ends exactly at midnight, so it touches 13 October without taking up any of that day.
        const Corvel::Item late =
            storePayload(calendarObject(vevent("late",
                                               "SUMMARY:Late\nDTSTART;TZID=Europe/Berlin:20311012T220000\n"
                                               "DTEND;TZID=Europe/Berlin:20311013T000000\n")),
                         personal);
        const Corvel::Item elsewhere =
            storePayload(calendarObject(vevent("elsewhere",
                                               "SUMMARY:Elsewhere\nDTSTART;TZID=Europe/Berlin:20311018T100000\n"
                                               "DTEND;TZID=Europe/Berlin:20311018T110000\n")),
                         other);
        // Both begin at midnight; one has no length.
        const Corvel::Item midnight = storePayload(
            calendarObject(vevent("midnight", "SUMMARY:Midnight\nDTSTART;TZID=Europe/Berlin:20311120T000000\n")),
            personal);
        // An all-day event without DTEND lasts one day, whereas the timed event above without
        // DTEND ends when it begins.
        const Corvel::Item holiday =
            storePayload(calendarObject(vevent("holiday", "SUMMARY:Holiday\nDTSTART;VALUE=DATE:20311120\n")), personal);
        // Neither shows up: an item whose payload does not read, and a to-do.
        const Corvel::Item broken = storePayload("BEGIN:VCALENDAR\r\nnot really\r\n", personal);
        // The to-do lies inside the three weeks that listing() asks for, so it would appear there
        // if the tool took it for an event.
        const Corvel::Item todo = storePayload(
            calendarObject("BEGIN:VTODO\nUID:todo\nDTSTAMP:20310101T000000Z\nSUMMARY:A to-do\n"
                           "DTSTART;TZID=Europe/Berlin:20311014T100000\nDUE;TZID=Europe/Berlin:20311014T120000\n"
                           "END:VTODO\n"),
            personal, Calendar::TodoMimeType);
        // The broken item must be valid too: it has to be in the store for the tests to show that
        // the tool passes over it.
        for (const Corvel::Item &item :
             {standUp, conference, night, late, elsewhere, midnight, holiday, broken, todo}) {
            QVERIFY(item.isValid());
        }
        mIds = {{u"standup"_s, id(standUp)}, {u"conference"_s, id(conference)}, {u"night"_s, id(night)},
                {u"late"_s, id(late)},       {u"elsewhere"_s, id(elsewhere)},   {u"midnight"_s, id(midnight)},
                {u"holiday"_s, id(holiday)}};
    }

    // An end given as a date includes that whole day, so the end 2031-10-27 reaches to midnight
    // after it and the stand-up of that morning is listed.
    void listing_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QStringList>("expected"); // %standup% and the like are item ids
        // Lines are ordered by start across both calendars. There is no stand-up on the 6th, which
        // is excluded, nor on the 13th, which was moved.
        QTest::newRow("three weeks")
            << QJsonObject{{u"start"_s, u"2031-10-06"_s}, {u"end"_s, u"2031-10-27"_s}}
            << QStringList{
                   u"2031-10-12 22:00 - 2031-10-13 00:00: Late (id: %late%)"_s,
                   u"2031-10-14 11:00 - 11:15: Stand-up (moved) (location: Room 2) (id: %standup%)"_s,
                   u"2031-10-15 - 2031-10-17 (all day): Conference (id: %conference%)"_s,
                   u"2031-10-16 23:00 - 2031-10-17 01:00: Night shift (id: %night%)"_s,
                   u"2031-10-18 10:00 - 11:00: Elsewhere (id: %elsewhere%)"_s,
                   u"2031-10-20 09:00 - 09:15: Stand-up (location: Room 2) (id: %standup%)"_s,
                   // After the change to winter time: still at nine.
                   u"2031-10-27 09:00 - 09:15: Stand-up (location: Room 2) (id: %standup%)"_s,
               };
        // Late ends at midnight, the moved stand-up left the day.
        QTest::newRow("one day, nothing") << QJsonObject{{u"start"_s, u"2031-10-13"_s}, {u"end"_s, u"2031-10-13"_s}}
                                          << QStringList{u"No event between 2031-10-13 00:00 and 2031-10-14 00:00"_s};
        // An event that only overlaps the period is listed with its full span and is not cut to
        // the hour asked for.
        QTest::newRow("all day seen from noon")
            << QJsonObject{{u"start"_s, u"2031-10-15T12:00"_s}, {u"end"_s, u"2031-10-15T13:00"_s}}
            << QStringList{u"2031-10-15 - 2031-10-17 (all day): Conference (id: %conference%)"_s};
        // 22:30 UTC on the 16th is 00:30 on the 17th in Berlin. The night shift runs until 01:00
        // and so still overlaps by half an hour.
        QTest::newRow("from a UTC time") << QJsonObject{{u"start"_s, u"2031-10-16T22:30Z"_s},
                                                        {u"end"_s, u"2031-10-17"_s}}
                                         << QStringList{
                                                u"2031-10-15 - 2031-10-17 (all day): Conference (id: %conference%)"_s,
                                                u"2031-10-16 23:00 - 2031-10-17 01:00: Night shift (id: %night%)"_s};
        // Without an end the period is seven days from the given time, here until 09:00 on 28
        // October, which takes in the stand-up of the 27th.
        QTest::newRow("start alone: seven days")
            << QJsonObject{{u"start"_s, u"2031-10-21T09:00"_s}}
            << QStringList{u"2031-10-27 09:00 - 09:15: Stand-up (location: Room 2) (id: %standup%)"_s};
        // The period ends at midnight before 4 November, so the last occurrence of the series, on
        // the 3rd, is still inside.
        QTest::newRow("start alone, the week after")
            << QJsonObject{{u"start"_s, u"2031-10-28"_s}}
            << QStringList{u"2031-11-03 09:00 - 09:15: Stand-up (location: Room 2) (id: %standup%)"_s};
        QTest::newRow("after the series") << QJsonObject{{u"start"_s, u"2031-11-04"_s}}
                                          << QStringList{u"No event between 2031-11-04 00:00 and 2031-11-11 00:00"_s};
    }
    void listing()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QStringList, expected);
        QString text = expected.join(u'\n');
        // Item ids are known only once the store has assigned them, so the rows carry placeholders
        // that are filled in here.
        for (auto it = mIds.cbegin(); it != mIds.cend(); ++it) {
            text.replace(u'%' + it.key() + u'%', it.value());
        }
        CalendarEventsTool tool;
        const CallResult result = callTool(tool, arguments);
        QVERIFY(result.finished);
        // The text is compared before the error flag, so that an unexpected failure prints the
        // tool's own message.
        QCOMPARE(result.text, text);
        QCOMPARE(result.isError, false);
    }

    // A bound between two whole seconds cuts where it says, at either end. Occurrences with the
    // same start come in no set order, so the lines are compared as a set.
    void boundsBetweenSeconds_data()
    {
        // The rows treat the period as including its start and excluding its end. Both events
        // start on 20 November at 00:00:00.
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QStringList>("expected");
        const QString holiday = u"2031-11-20 (all day): Holiday (id: %holiday%)"_s;
        const QString midnight = u"2031-11-20 00:00: Midnight (id: %midnight%)"_s;
        QTest::newRow("end half a second after midnight")
            << QJsonObject{{u"start"_s, u"2031-11-19T12:00"_s}, {u"end"_s, u"2031-11-20T00:00:00.500"_s}}
            << QStringList{holiday, midnight};
        // If the end were cut to whole seconds it would become midnight, and both events would
        // drop out.
        QTest::newRow("end a millisecond after midnight")
            << QJsonObject{{u"start"_s, u"2031-11-19T12:00"_s}, {u"end"_s, u"2031-11-20T00:00:00.001"_s}}
            << QStringList{holiday, midnight};
        QTest::newRow("end at midnight") << QJsonObject{{u"start"_s, u"2031-11-19T12:00"_s},
                                                        {u"end"_s, u"2031-11-20T00:00:00.000"_s}}
                                         << QStringList{u"No event between 2031-11-19 12:00 and 2031-11-20 00:00"_s};
        // An event without length counts when it falls exactly on the start of the period.
        QTest::newRow("start at midnight")
            << QJsonObject{{u"start"_s, u"2031-11-20T00:00:00.000"_s}, {u"end"_s, u"2031-11-20T01:00"_s}}
            << QStringList{holiday, midnight};
        // Midnight is already over at this start, while Holiday lasts the whole day and still
        // overlaps.
        QTest::newRow("start half a second after midnight")
            << QJsonObject{{u"start"_s, u"2031-11-20T00:00:00.500"_s}, {u"end"_s, u"2031-11-20T01:00"_s}}
            << QStringList{holiday};
    }
    void boundsBetweenSeconds()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QStringList, expected);
        for (QString &line : expected) {
            for (auto it = mIds.cbegin(); it != mIds.cend(); ++it) {
                line.replace(u'%' + it.key() + u'%', it.value());
            }
        }
        CalendarEventsTool tool;
        const CallResult result = callTool(tool, arguments);
        QVERIFY(result.finished);
        QCOMPARE(result.isError, false);
        QStringList lines = result.text.split(u'\n');
        // Both lists are sorted after the ids are filled in, so the same final strings are ordered
        // on either side.
        lines.sort();
        expected.sort();
        QCOMPARE(lines, expected);
    }

    // The rows also fix the order of the checks: start is read before end, and the two are
    // compared only when both can be read.
    void argumentErrors_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        const QString badStart = u"Argument start must be an ISO 8601 date or date-time"_s;
        const QString badEnd = u"Argument end must be an ISO 8601 date or date-time"_s;
        const QString notAfter = u"Argument end must be after start"_s;
        QTest::newRow("start a number") << QJsonObject{{u"start"_s, 5}} << badStart;
        QTest::newRow("start an impossible date") << QJsonObject{{u"start"_s, u"2031-02-30"_s}} << badStart;
        QTest::newRow("start empty") << QJsonObject{{u"start"_s, u""_s}} << badStart;
        QTest::newRow("both bad: start first") << QJsonObject{{u"start"_s, u"x"_s}, {u"end"_s, u"y"_s}} << badStart;
        QTest::newRow("end words") << QJsonObject{{u"start"_s, u"2031-10-14"_s}, {u"end"_s, u"soon"_s}} << badEnd;
        // A bad end is reported even when start is left out.
        QTest::newRow("end a boolean") << QJsonObject{{u"end"_s, true}} << badEnd;
        QTest::newRow("end an array") << QJsonObject{{u"end"_s, QJsonArray{u"2031-10-14"_s}}} << badEnd;
        QTest::newRow("end equal to start")
            << QJsonObject{{u"start"_s, u"2031-10-14T10:00"_s}, {u"end"_s, u"2031-10-14T10:00"_s}} << notAfter;
        QTest::newRow("end before start")
            << QJsonObject{{u"start"_s, u"2031-10-14T10:00"_s}, {u"end"_s, u"2031-10-14T09:59"_s}} << notAfter;
        // Berlin is at UTC+2 on this date, so 10:00 there and 08:00Z are one instant. The bounds
        // are compared as instants and not as written.
        QTest::newRow("same instant in UTC")
            << QJsonObject{{u"start"_s, u"2031-10-14T10:00"_s}, {u"end"_s, u"2031-10-14T08:00Z"_s}} << notAfter;
        // A missing start means today, so an end in the year 2000 lies before it.
        QTest::newRow("end alone, before today") << QJsonObject{{u"end"_s, u"2000-01-01"_s}} << notAfter;
        // The end day counts in full, so the period runs to midnight after 2 January 2032: 365
        // days of 2031 and two more make 367.
        QTest::newRow("367 days") << QJsonObject{{u"start"_s, u"2031-01-01"_s}, {u"end"_s, u"2032-01-02"_s}}
                                  << u"Period must not exceed 366 days"_s;
    }
    // Calls handleCall() directly and does not wait, so the answer must be there when it returns.
    void argumentErrors()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        CalendarEventsTool tool;
        McpProtocolServerToolCall call(u"calendar_events"_s, toArguments(arguments));
        // The spy has to exist before the call, or it would miss a signal sent from within
        // handleCall().
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        tool.handleCall(&call);
        // Refused at once: nothing reaches the store.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toString(), expected);
        QCOMPARE(finished.first().at(1).toBool(), true);
        // jobRefusesBadPeriod() shows that a job is created with the call as its parent, so a call
        // without children has no job waiting on it.
        QVERIFY(call.findChildren<QObject *>().isEmpty());
    }

    void longestPeriod()
    {
        CalendarEventsTool tool;
        // Exactly 366 days, the longest period allowed: the 365 days of 2031 and all of 1 January
        // 2032.
        const CallResult result = callTool(tool, {{u"start"_s, u"2031-01-01"_s}, {u"end"_s, u"2032-01-01"_s}});
        QVERIFY(result.finished);
        QCOMPARE(result.isError, false);
        // Five stand-ups and one line each for the six other events: Late, Conference, Night
        // shift, Elsewhere, Midnight and Holiday.
        QCOMPARE(result.text.split(u'\n').size(), 11);
    }

    void defaultPeriod_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::newRow("no arguments") << QJsonObject();
        // A JSON null counts as a missing argument and not as one of the wrong type.
        QTest::newRow("null arguments") << QJsonObject{{u"start"_s, QJsonValue()}, {u"end"_s, QJsonValue()}};
    }
    void defaultPeriod()
    {
        QFETCH(QJsonObject, arguments);
        // Created before the call and kept until the function returns, so the answer does not
        // depend on the items from initTestCase().
        const ScratchStore empty;
        const QDate today = QDate::currentDate();
        CalendarEventsTool tool;
        const CallResult result = callTool(tool, arguments);
        QVERIFY(result.finished);
        // The default period starts at midnight today and not at the current time, and ends at
        // midnight seven days later.
        QCOMPARE(result.text,
                 u"No event between %1 00:00 and %2 00:00"_s.arg(today.toString(Qt::ISODate),
                                                                 today.addDays(7).toString(Qt::ISODate)));
        QCOMPARE(result.isError, false);
    }

    // At most 200 events are listed, and one closing line counts the rest: 250 events leave 50,
    // and 201 leave 1. With exactly 200 there is no closing line, so the last line is the event
    // itself, on day 200 of the leap year 2032, which is 18 July.
    void cappedList_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("250") << 250 << u"... and 50 more events"_s;
        QTest::newRow("201") << 201 << u"... and 1 more events"_s;
        QTest::newRow("200") << 200 << u"2032-07-18 08:00 - 09:00: Daily (id: %1)"_s;
    }
    void cappedList()
    {
        QFETCH(int, count);
        QFETCH(QString, lastLine);
        // Must come before defaultCalendar(), so that the calendar is looked up and the series
        // stored while the scratch store is in place.
        const ScratchStore scratch;
        const Corvel::Item daily =
            storePayload(calendarObject(vevent("daily",
                                               "SUMMARY:Daily\nDTSTART;TZID=Europe/Berlin:20320101T080000\n"
                                               "DTEND;TZID=Europe/Berlin:20320101T090000\nRRULE:FREQ=DAILY;COUNT=" +
                                                   QByteArray::number(count) + "\n")),
                         defaultCalendar());
        QVERIFY(daily.isValid());
        CalendarEventsTool tool;
        const CallResult result = callTool(tool, {{u"start"_s, u"2032-01-01"_s}, {u"end"_s, u"2032-12-31"_s}});
        QVERIFY(result.finished);
        const QStringList lines = result.text.split(u'\n');
        // A capped answer has 201 lines, the 200 events and the closing line.
        QCOMPARE(lines.size(), count > 200 ? 201 : count);
        QCOMPARE(lines.first(), u"2032-01-01 08:00 - 09:00: Daily (id: %1)"_s.arg(daily.id()));
        // Only the row with 200 events has a place for the id. For the other two arg() returns the
        // text unchanged, with a warning in the test output.
        QCOMPARE(lines.last(), lastLine.arg(daily.id()));
    }

    // One tool instance gets two calls before either result is waited for. Each answer must match
    // its own period; if the tool kept the period in itself, the second call could overwrite that
    // of the first.
    void concurrentCalls()
    {
        CalendarEventsTool tool;
        McpProtocolServerToolCall first(u"calendar_events"_s,
                                        toArguments({{u"start"_s, u"2031-10-18"_s}, {u"end"_s, u"2031-10-18"_s}}));
        McpProtocolServerToolCall second(u"calendar_events"_s,
                                         toArguments({{u"start"_s, u"2031-10-20"_s}, {u"end"_s, u"2031-10-20"_s}}));
        QSignalSpy firstFinished(&first, &McpProtocolServerToolCall::finished);
        QSignalSpy secondFinished(&second, &McpProtocolServerToolCall::finished);
        tool.handleCall(&first);
        tool.handleCall(&second);
        QVERIFY(waitForResult(firstFinished).finished);
        QVERIFY(waitForResult(secondFinished).finished);
        QCOMPARE(firstFinished.first().at(0).toString(),
                 u"2031-10-18 10:00 - 11:00: Elsewhere (id: %1)"_s.arg(mIds.value(u"elsewhere"_s)));
        QCOMPARE(secondFinished.first().at(0).toString(),
                 u"2031-10-20 09:00 - 09:15: Stand-up (location: Room 2) (id: %1)"_s.arg(mIds.value(u"standup"_s)));
    }

    void fetchFailure()
    {
        CalendarEventsTool tool;
        // The arguments are valid, so the call passes the checks and the error comes from the
        // fetch.
        verifyStoreFailure(tool, {{u"start"_s, u"2031-10-14"_s}}, u"Calendar fetch failed: "_s);
    }

    // The job refuses a period the tool would have refused, should it ever be handed one.
    void jobRefusesBadPeriod_data()
    {
        // The three ways a period can be unusable: a bound that is not set, no length, and an end
        // before the start.
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        const QDateTime noon(QDate(2031, 10, 14), QTime(12, 0));
        QTest::newRow("no start") << QDateTime() << noon;
        QTest::newRow("empty period") << noon << noon;
        QTest::newRow("reversed") << noon << noon.addSecs(-60);
    }
    void jobRefusesBadPeriod()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        // The call carries no arguments because the job takes its period from the setters. They
        // must run before start(), which is where the values are judged.
        McpProtocolServerToolCall call(u"calendar_events"_s, {});
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        auto *job = new CalendarEventsToolJob(&call);
        job->setToolCall(&call);
        job->setPeriodStart(start);
        job->setPeriodEnd(end);
        job->start();
        QCOMPARE(singleError(finished), u"Invalid arguments"_s);
    }

    void definition()
    {
        const McpProtocolTool tool = CalendarEventsTool().definition();
        QCOMPARE(tool.name(), u"calendar_events"_s);
        // Comparing with an optional makes a missing title fail as well as a wrong one.
        QCOMPARE(tool.title(), std::optional<QString>(u"Calendar Events"_s));
        QCOMPARE(tool.annotations()->readOnlyHint(), std::optional<bool>(true));
        const QJsonObject properties = tool.inputSchema().value(u"properties"_s).toObject();
        // QJsonObject returns its keys sorted, so "end" comes first whatever the order in the
        // schema.
        QCOMPARE(properties.keys(), (QStringList{u"end"_s, u"start"_s}));
        // Neither argument may be required, since defaultPeriod() calls the tool without them. A
        // schema with no "required" entry passes too, as it reads as an empty array.
        QVERIFY(tool.inputSchema().value(u"required"_s).toArray().isEmpty());
        QCOMPARE(tool.meta().value(u"category"_s).toObject().value(u"id"_s).toString(), u"calendar"_s);
    }
};

// With a main that leaves the zone alone, a machine set to UTC would show the night shift as 21:00
// - 23:00 and the listing would not match.
CALENDAR_TOOL_TEST_MAIN(CalendarEventsToolTest)
#include "tst_calendareventstool.moc"
