// calendar_create_event, calendar_create_todo and calendar_create_journal against a real
// store: the iCalendar object each one writes (read back with libical itself, as another
// calendar program would), what the listing tools then show, the choice of calendar, and
// the argument checks, none of which writes anything.

#include "calendartooltestutils.h"

#include <calendareventstool.h>
#include <createeventtool.h>
#include <createjournaltool.h>
#include <createtodotool.h>

#include <corvel/corvelcalendarutils.h>
#include <corvel/corvelcollectiondeletejob.h>

#include <QRegularExpression>

#include <memory>

using namespace Qt::StringLiterals;
using namespace CalendarToolTest;
using Corvel::Collection;

namespace
{
// Any name other than the event and to-do ones yields the journal tool, so a misspelt name in a
// table would test the wrong tool. The caller owns the result.
std::unique_ptr<ToolBase> createTool(const QString &name)
{
    if (name == u"calendar_create_event"_s) {
        return std::make_unique<CreateEventTool>();
    }
    if (name == u"calendar_create_todo"_s) {
        return std::make_unique<CreateTodoTool>();
    }
    return std::make_unique<CreateJournalTool>();
}

// The id that a success text ends with, or -1.
Corvel::Item::Id createdId(const QString &text)
{
    // Anchored at the end of the text, so a summary that happens to contain similar words is not
    // mistaken for the id.
    const QRegularExpressionMatch match = QRegularExpression(u"\\(item id: (\\d+)\\)$"_s).match(text);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

// The tests are driven by tables that name the tool, so one body covers the three tools. Tests
// that write to the store create a ScratchStore first and keep it until they return.
class CreateIncidenceToolsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other tests. If the store cannot be opened, Qt Test skips them all and
    // reports the store's error text.
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        disableConfirmation();
    }

    // An all-day or undated row has no instant, so its start is left invalid and the check is
    // skipped. An empty listed text likewise skips the event listing, as in the rows for to-dos
    // and journal entries. The dates lie in 2031, in summer and in winter time, so both offsets
    // are covered.
    void created_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("text"); // up to the item id
        QTest::addColumn<QStringList>("lines"); // properties as written
        QTest::addColumn<QDateTime>("start"); // the instant of a timed start or due, else invalid
        QTest::addColumn<QString>("listed"); // the calendar_events line of an event, %1 the id

        const QString event = u"calendar_create_event"_s;
        const QString todo = u"calendar_create_todo"_s;
        const QString journal = u"calendar_create_journal"_s;
        auto utc = [](int month, int day, int hour, int minute) {
            return QDateTime(QDate(2031, month, day), QTime(hour, minute), QTimeZone::utc());
        };
        const QString inPersonal = u" created in calendar \"Personal Calendar\""_s;

        // Without an end the event lasts its one day. DTEND is exclusive in iCalendar, so it is
        // written as the 15th, while the listing shows only the 14th.
        QTest::newRow("event, all day") << event
                                        << QJsonObject{{u"summary"_s, u"Holiday"_s}, {u"start"_s, u"2031-10-14"_s}}
                                        << u"Event \"Holiday\""_s + inPersonal
                                        << QStringList{u"DTSTART;VALUE=DATE:20311014"_s, u"DTEND;VALUE=DATE:20311015"_s}
                                        << QDateTime() << u"2031-10-14 (all day): Holiday (id: %1)"_s;
        // The end argument names the last day itself: 16 October is written as DTEND 17 October
        // and listed as the 16th again. Losing either step would shift the trip by a day.
        QTest::newRow("event, three days")
            << event
            << QJsonObject{{u"summary"_s, u"Trip"_s}, {u"start"_s, u"2031-10-14"_s}, {u"end"_s, u"2031-10-16"_s}}
            << u"Event \"Trip\""_s + inPersonal
            << QStringList{u"DTSTART;VALUE=DATE:20311014"_s, u"DTEND;VALUE=DATE:20311017"_s} << QDateTime()
            << u"2031-10-14 - 2031-10-16 (all day): Trip (id: %1)"_s;
        // A start with a time and no end gets one hour, 14:00 to 15:00. 14:00 in Berlin is 12:00
        // UTC in October. The blanks around the location must be gone in the stored object as well
        // as in the listing.
        QTest::newRow("event, one hour by default")
            << event
            << QJsonObject{{u"summary"_s, u"Meeting"_s},
                           {u"start"_s, u"2031-10-14T14:00"_s},
                           {u"location"_s, u" Room 2 "_s},
                           {u"description"_s, u"Agenda"_s}}
            << u"Event \"Meeting\""_s + inPersonal
            << QStringList{u"DTSTART;TZID=Europe/Berlin:20311014T140000"_s,
                           u"DTEND;TZID=Europe/Berlin:20311014T150000"_s, u"LOCATION:Room 2"_s, u"DESCRIPTION:Agenda"_s}
            << utc(10, 14, 12, 0) << u"2031-10-14 14:00 - 15:00: Meeting (location: Room 2) (id: %1)"_s;
        // An end equal to the start is accepted and written as given; the default hour applies
        // only if the end is missing. The listing then shows a single time.
        QTest::newRow("event of no length") << event
                                            << QJsonObject{{u"summary"_s, u"Call"_s},
                                                           {u"start"_s, u"2031-10-14T14:00"_s},
                                                           {u"end"_s, u"2031-10-14T14:00"_s}}
                                            << u"Event \"Call\""_s + inPersonal
                                            << QStringList{u"DTSTART;TZID=Europe/Berlin:20311014T140000"_s,
                                                           u"DTEND;TZID=Europe/Berlin:20311014T140000"_s}
                                            << utc(10, 14, 12, 0) << u"2031-10-14 14:00: Call (id: %1)"_s;
        // A designator is honoured; the value is written on the server's clock.
        QTest::newRow("event given in UTC, winter time")
            << event
            << QJsonObject{{u"summary"_s, u"  Late  "_s},
                           {u"start"_s, u"2031-11-14T20:00Z"_s},
                           {u"end"_s, u"2031-11-14T21:30Z"_s},
                           {u"location"_s, u"   "_s}}
            << u"Event \"Late\""_s + inPersonal
            << QStringList{u"DTSTART;TZID=Europe/Berlin:20311114T210000"_s,
                           u"DTEND;TZID=Europe/Berlin:20311114T223000"_s, u"SUMMARY:Late"_s}
            << utc(11, 14, 20, 0) << u"2031-11-14 21:00 - 22:30: Late (id: %1)"_s;
        // 17:00 in Berlin is 15:00 UTC. Priority 1 is the lowest number accepted.
        QTest::newRow("to-do due at a time")
            << todo << QJsonObject{{u"summary"_s, u"Report"_s}, {u"due"_s, u"2031-10-14T17:00"_s}, {u"priority"_s, 1}}
            << u"To-do \"Report\""_s + inPersonal
            << QStringList{u"DUE;TZID=Europe/Berlin:20311014T170000"_s, u"PRIORITY:1"_s} << utc(10, 14, 15, 0)
            << QString();
        // A due date is written as the day given, without the extra day that an event's exclusive
        // end needs. Priority 9 is the highest number accepted.
        QTest::newRow("to-do due on a day")
            << todo << QJsonObject{{u"summary"_s, u"Rent"_s}, {u"due"_s, u"2031-10-14"_s}, {u"priority"_s, 9}}
            << u"To-do \"Rent\""_s + inPersonal << QStringList{u"DUE;VALUE=DATE:20311014"_s, u"PRIORITY:9"_s}
            << QDateTime() << QString();
        // The summary is the only argument a to-do needs; nothing is made up for the due date that
        // was left out.
        QTest::newRow("to-do without due date")
            << todo << QJsonObject{{u"summary"_s, u"Someday"_s}} << u"To-do \"Someday\""_s + inPersonal
            << QStringList{u"SUMMARY:Someday"_s} << QDateTime() << QString();
        // Without a date the entry gets today's date as a plain DATE value, so the expected line
        // is worked out at run time instead of being fixed.
        QTest::newRow("journal entry of today")
            << journal << QJsonObject{{u"summary"_s, u"Diary"_s}, {u"description"_s, u"Dear diary"_s}}
            << u"Journal entry \"Diary\""_s + inPersonal
            << QStringList{u"DTSTART;VALUE=DATE:"_s + QDate::currentDate().toString(u"yyyyMMdd"_s),
                           u"DESCRIPTION:Dear diary"_s}
            << QDateTime() << QString();
        // A journal entry may also carry a time: 08:15 in Berlin is 06:15 UTC.
        QTest::newRow("journal entry at a time")
            << journal << QJsonObject{{u"summary"_s, u"Notes"_s}, {u"date"_s, u"2031-10-14T08:15"_s}}
            << u"Journal entry \"Notes\""_s + inPersonal << QStringList{u"DTSTART;TZID=Europe/Berlin:20311014T081500"_s}
            << utc(10, 14, 6, 15) << QString();
    }
    void created()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QDateTime, start);
        QFETCH(QString, listed);
        const ScratchStore scratch;

        // iCalendar stamps hold whole seconds. A call at 12:00:00.700 writes 12:00:00, which would
        // seem to come before the call without this second of margin.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const CallResult result = callTool(*createTool(tool), arguments);
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
        QVERIFY(result.finished);
        QVERIFY2(!result.isError, qPrintable(result.text));
        // The id is not known beforehand, so it is taken from the answer and put back into the
        // expected text. That way the rest of the sentence is compared exactly.
        const Corvel::Item::Id id = createdId(result.text);
        QCOMPARE(result.text, text + u" (item id: %1)"_s.arg(id));

        const Corvel::Item item = fetchItem(id);
        QVERIFY(item.isValid());
        // From here on the checks look at the stored payload as libical reads it, not at the
        // tool's answer, which could be right although the object is not.
        const ParsedPayload parsed(item.payloadData());
        QVERIFY(parsed.main());
        // The type recorded on the item must agree with the kind of component inside, or programs
        // that select items by type would miss or misread it.
        QCOMPARE(QString(item.mimeType()), QString(Corvel::CalendarUtils::incidence(item).mimeType()));
        for (const QString &line : std::as_const(lines)) {
            // Takes the property name off the line: "DTSTART;VALUE=DATE:20311014" is first cut at
            // the colon to "DTSTART;VALUE=DATE" and then at the semicolon to "DTSTART".
            const QString name = line.section(u':', 0, 0).section(u';', 0, 0);
            // Compares the whole line with its parameters, so a DATE written as a date-time, or a
            // missing TZID, fails even if the digits are right.
            QCOMPARE(parsed.line(icalproperty_string_to_kind(name.toLatin1().constData())), line);
        }
        // A location that is missing or only blanks must leave no LOCATION property at all, not an
        // empty one.
        if (!arguments.contains(u"location"_s) || arguments.value(u"location"_s).toString().trimmed().isEmpty()) {
            QVERIFY(!parsed.property(ICAL_LOCATION_PROPERTY));
        }
        // No to-do row gives a start, so none may appear in the object, neither the due date nor
        // the time of the call.
        if (tool == u"calendar_create_todo"_s) {
            QVERIFY(!parsed.property(ICAL_DTSTART_PROPERTY));
        }
        // The text of a line shows only the local clock and the zone's name. This compares the
        // instant too: 14:00 in Berlin must mean 12:00 UTC in October. A to-do is judged by its
        // due date, the other two by their start.
        if (start.isValid()) {
            const icalproperty_kind kind =
                tool == u"calendar_create_todo"_s ? ICAL_DUE_PROPERTY : ICAL_DTSTART_PROPERTY;
            QCOMPARE(parsed.instant(kind), start);
        }

        // What every calendar program needs to tell this object from others and its versions.
        QVERIFY(!QString::fromUtf8(icalcomponent_get_uid(parsed.main())).isEmpty());
        // A newly created object is at revision 0; iCalendar counts later revisions up from there.
        QCOMPARE(parsed.line(ICAL_SEQUENCE_PROPERTY), u"SEQUENCE:0"_s);
        // iCalendar requires these three stamps in UTC. Each must also lie within the time of the
        // call, so a fixed date or a local time labelled as UTC fails.
        for (const icalproperty_kind stamp :
             {ICAL_DTSTAMP_PROPERTY, ICAL_CREATED_PROPERTY, ICAL_LASTMODIFIED_PROPERTY}) {
            QVERIFY2(parsed.isUtc(stamp), icalproperty_kind_to_string(stamp));
            const QDateTime written = parsed.instant(stamp);
            QVERIFY2(written >= before && written <= after, icalproperty_kind_to_string(stamp));
        }

        // The period from October to the end of December covers each event in the table. It shows
        // that the listing tool finds the new event and prints the same id as the creating tool.
        if (!listed.isEmpty()) {
            CalendarEventsTool events;
            verifyAnswer(events, {{u"start"_s, u"2031-10-01"_s}, {u"end"_s, u"2031-12-31"_s}}, listed.arg(id));
        }
    }

    // The arguments are the same both times, so a uid derived from the content alone would be the
    // same too and other programs would take the second event for the first.
    void twoEventsGetTwoUids()
    {
        const ScratchStore scratch;
        CreateEventTool tool;
        const QJsonObject arguments{{u"summary"_s, u"Same"_s}, {u"start"_s, u"2031-10-14"_s}};
        const Corvel::Item first = fetchItem(createdId(callTool(tool, arguments).text));
        const Corvel::Item second = fetchItem(createdId(callTool(tool, arguments).text));
        // Checked first, as comparing the uids says something only if both events were really
        // stored.
        QVERIFY(first.isValid() && second.isValid());
        QVERIFY(Corvel::CalendarUtils::incidence(first).uid() != Corvel::CalendarUtils::incidence(second).uid());
    }

    // A given calendar is used only if it can take the new event; the tool must not fall back to
    // another one when it cannot.
    void chosenCalendar()
    {
        const ScratchStore scratch;
        const QString event = QString(Calendar::EventMimeType);
        const Collection team = createCollection(u"Team"_s, Collection::root(), {event}, Collection::Right::AllRights,
                                                 false, u"corvel_calendar"_s);
        // Existing items may be changed here, but the right to create new ones is missing, and
        // that is the one that counts for these tools.
        const Collection holidays = createCollection(u"Holidays"_s, Collection::root(), {event},
                                                     Collection::Right::CanChangeItem, false, u"corvel_calendar"_s);
        QVERIFY(team.isValid() && holidays.isValid());
        CreateEventTool tool;
        const QJsonObject meeting{{u"summary"_s, u"Meeting"_s}, {u"start"_s, u"2031-10-14T14:00"_s}};

        QJsonObject inTeam = meeting;
        inTeam.insert(u"calendar_id"_s, team.id());
        const CallResult created = callTool(tool, inTeam);
        // Only the beginning is compared because the item id that follows is not known. It shows
        // that the answer names the chosen calendar, not the default one.
        QVERIFY2(created.text.startsWith(u"Event \"Meeting\" created in calendar \"Team\" (item id: "_s),
                 qPrintable(created.text));
        // The answer alone proves little, so the stored item is asked which collection it lies in.
        QCOMPARE(fetchItem(createdId(created.text)).parentCollection().id(), team.id());

        // Not a calendar (the address book), read-only, or not there at all.
        const Collection::Id addressBook = 1;
        // Three different reasons lead to the same text, so the caller is told only that the
        // calendar cannot be used.
        for (const Collection::Id id : {addressBook, holidays.id(), Collection::Id(999999)}) {
            // A fresh copy for each id, so that the shared meeting arguments stay without a
            // calendar.
            QJsonObject arguments = meeting;
            arguments.insert(u"calendar_id"_s, id);
            const CallResult refused = callTool(tool, arguments);
            QCOMPARE(refused.text, u"Calendar %1 does not exist or does not accept new items"_s.arg(id));
            QVERIFY(refused.isError);
        }
    }

    void noWritableCalendar()
    {
        const ScratchStore scratch;
        // Removes the calendar that the other tests find as the default, leaving no place for a
        // new item.
        QVERIFY(runStoreJob<Corvel::CollectionDeleteJob>(new Corvel::CollectionDeleteJob(personalCalendar())));
        // This calendar takes to-dos by type, so only its rights can be the reason for refusing
        // it. Without it the test would show no more than an empty store.
        QVERIFY(createCollection(u"Holidays"_s, Collection::root(),
                                 {QString(Calendar::EventMimeType), QString(Calendar::TodoMimeType)},
                                 Collection::Right::ReadOnly, false, u"corvel_calendar"_s)
                    .isValid());
        CreateTodoTool tool;
        // No calendar_id is given, so the automatic choice fails. It has its own text, different
        // from the one for a calendar that was asked for by id.
        const CallResult result = callTool(tool, {{u"summary"_s, u"Anything"_s}});
        QCOMPARE(result.text, u"No writable calendar found"_s);
        QVERIFY(result.isError);
    }

    // Each row has one thing wrong and the rest valid, so the expected text shows which check
    // refused it. Texts shared by several rows are named once at the top.
    void argumentErrors_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        const QString event = u"calendar_create_event"_s;
        const QString todo = u"calendar_create_todo"_s;
        const QString journal = u"calendar_create_journal"_s;
        const QString summary = u"Argument summary must be a non-empty string"_s;
        const QString badStart = u"Argument start must be an ISO 8601 date or date-time"_s;
        const QString day = u"2031-10-14"_s;
        const QString time = u"2031-10-14T14:00"_s;
        const QJsonObject s{{u"summary"_s, u"S"_s}};
        // Takes the object by value, so the base arguments stay as they are from row to row. A key
        // that is already there would be overwritten.
        auto with = [](QJsonObject object, std::initializer_list<std::pair<QString, QJsonValue>> more) {
            for (const auto &[key, value] : more) {
                object.insert(key, value);
            }
            return object;
        };

        QTest::newRow("event: no summary") << event << QJsonObject{{u"start"_s, day}} << summary;
        QTest::newRow("event: blank summary")
            << event << QJsonObject{{u"summary"_s, u" \t "_s}, {u"start"_s, day}} << summary;
        // A number is not turned into text; it gets the same answer as a missing summary.
        QTest::newRow("event: summary a number")
            << event << QJsonObject{{u"summary"_s, 3}, {u"start"_s, day}} << summary;
        // A missing start and an unreadable one give the same message, which names the form that
        // is expected.
        QTest::newRow("event: no start") << event << s << badStart;
        QTest::newRow("event: no such day") << event << with(s, {{u"start"_s, u"2031-02-30"_s}}) << badStart;
        QTest::newRow("event: no such hour") << event << with(s, {{u"start"_s, u"2031-10-14T25:00"_s}}) << badStart;
        QTest::newRow("event: bad end") << event << with(s, {{u"start"_s, day}, {u"end"_s, u"later"_s}})
                                        << u"Argument end must be an ISO 8601 date or date-time"_s;
        // A whole day and a time cannot be combined: an event written with DATE on one side and a
        // date-time on the other would not be valid iCalendar.
        QTest::newRow("event: day and time") << event << with(s, {{u"start"_s, day}, {u"end"_s, time}})
                                             << u"Arguments start and end must both be dates or both be date-times"_s;
        // One minute before the start is refused, while an end equal to the start is accepted, as
        // the event of no length shows.
        QTest::newRow("event: end a minute early")
            << event << with(s, {{u"start"_s, time}, {u"end"_s, u"2031-10-14T13:59"_s}})
            << u"Argument end must not be before start"_s;
        // The days must be compared as given. With the extra day for the exclusive end, the 13th
        // would become the 14th, equal to the start, and pass as not being before it.
        QTest::newRow("event: last day before the first")
            << event << with(s, {{u"start"_s, day}, {u"end"_s, u"2031-10-13"_s}})
            << u"Argument end must not be before start"_s;
        QTest::newRow("event: calendar_id negative") << event << with(s, {{u"start"_s, day}, {u"calendar_id"_s, -3}})
                                                     << u"Argument calendar_id must be a positive integer"_s;
        // Zero is refused like a negative number; it is not read as "no calendar given".
        QTest::newRow("event: calendar_id 0") << event << with(s, {{u"start"_s, day}, {u"calendar_id"_s, 0}})
                                              << u"Argument calendar_id must be a positive integer"_s;
        // The wrong type has its own message, apart from the one for a number out of range.
        QTest::newRow("event: calendar_id text") << event << with(s, {{u"start"_s, day}, {u"calendar_id"_s, u"abc"_s}})
                                                 << u"Argument calendar_id must be an integer"_s;
        QTest::newRow("to-do: blank summary") << todo << QJsonObject{{u"summary"_s, u"  "_s}} << summary;
        QTest::newRow("to-do: bad due") << todo << with(s, {{u"due"_s, u"2031-13-01"_s}})
                                        << u"Argument due must be an ISO 8601 date or date-time"_s;
        const QString priority = u"Argument priority must be an integer between 1 and 9"_s;
        // iCalendar itself allows 0 for an undefined priority, but here that is expressed by
        // leaving the argument out. The accepted ends, 1 and 9, are covered by the table of
        // created items.
        QTest::newRow("to-do: priority 0") << todo << with(s, {{u"priority"_s, 0}}) << priority;
        QTest::newRow("to-do: priority 10") << todo << with(s, {{u"priority"_s, 10}}) << priority;
        QTest::newRow("to-do: priority text")
            << todo << with(s, {{u"priority"_s, u"high"_s}}) << u"Argument priority must be an integer"_s;
        // Digits in a string are not converted: "2" is refused for its type although the number
        // would be in range.
        QTest::newRow("to-do: calendar_id text")
            << todo << with(s, {{u"calendar_id"_s, u"2"_s}}) << u"Argument calendar_id must be an integer"_s;
        QTest::newRow("journal: no summary") << journal << QJsonObject{{u"date"_s, day}} << summary;
        QTest::newRow("journal: bad date") << journal << with(s, {{u"date"_s, u"yesterday"_s}})
                                           << u"Argument date must be an ISO 8601 date or date-time"_s;
        QTest::newRow("journal: calendar_id 0")
            << journal << with(s, {{u"calendar_id"_s, 0}}) << u"Argument calendar_id must be a positive integer"_s;
    }
    void argumentErrors()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        // Declared before the call, so it is destroyed after it and the tool outlives the call it
        // is handling.
        const std::unique_ptr<ToolBase> instance = createTool(tool);
        McpProtocolServerToolCall call(tool, toArguments(arguments));
        // The spy must be connected before handleCall: the refusal comes during that call, and a
        // spy set up later would miss the signal.
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        instance->handleCall(&call);
        // Refused at once: no job, so nothing is written.
        QCOMPARE(singleError(finished), expected);
        // Looks only at objects whose parent is the call, so it relies on the tools giving their
        // jobs that parent.
        QVERIFY(call.findChildren<QObject *>().isEmpty());
    }

    // The arguments are valid, so the call gets past the checks and reaches the store. The
    // expected text ends after the colon because the store's own message follows.
    void storeFailure()
    {
        CreateJournalTool tool;
        verifyStoreFailure(tool, {{u"summary"_s, u"Notes"_s}}, u"Calendar fetch failed: "_s);
    }

    void definitions_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("required");
        QTest::newRow("event") << u"calendar_create_event"_s << u"Create Event"_s
                               << QStringList{u"summary"_s, u"start"_s};
        QTest::newRow("to-do") << u"calendar_create_todo"_s << u"Create To-do"_s << QStringList{u"summary"_s};
        QTest::newRow("journal") << u"calendar_create_journal"_s << u"Create Journal Entry"_s
                                 << QStringList{u"summary"_s};
    }
    // Reads what the tools announce about themselves; the names must match those the server is
    // called with, and no store is needed for it.
    void definitions()
    {
        QFETCH(QString, tool);
        QFETCH(QString, title);
        QFETCH(QStringList, required);
        // The tool is a temporary that is gone after this statement, so the definition has to
        // stand on its own.
        const McpProtocolTool definition = createTool(tool)->definition();
        QCOMPARE(definition.name(), tool);
        QCOMPARE(definition.title(), std::optional<QString>(title));
        // Adds a record: asks first, and is not read-only.
        QCOMPARE(definition.annotations()->readOnlyHint().value_or(false), false);
        // Lists of strings compare element by element, so the order counts too: summary before
        // start. An argument that the checks insist on but that is not announced here would lead
        // callers to leave it out.
        QCOMPARE(definition.inputSchema().value(u"required"_s).toVariant().toStringList(), required);
    }
};

CALENDAR_TOOL_TEST_MAIN(CreateIncidenceToolsTest)
#include "tst_createincidencetools.moc"
