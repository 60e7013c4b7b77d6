// calendar_update_incidence against a real store: the date rules of events (the duration
// kept when only the start moves, also across a change of daylight-saving time; all-day and
// timed values never mixed), the to-do and journal changes, what an update must keep
// untouched, and every refusal, none of which writes anything.

#include "calendartooltestutils.h"

#include <updateincidencetool.h>

#include <corvel/corvelcalendarutils.h>

#include <contacts/addressee.h>

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace CalendarToolTest;

namespace
{
// Whatever is neither VTODO nor VJOURNAL counts as an event, so a misspelt component in a data row
// ends up with the event type.
QLatin1StringView mimeTypeOf(const QByteArray &component)
{
    if (component == "VTODO") {
        return Calendar::TodoMimeType;
    }
    return component == "VJOURNAL" ? Calendar::JournalMimeType : Calendar::EventMimeType;
}

// One component of that kind with the properties; an invalid item on failure.
Corvel::Item storeIncidence(const QByteArray &component, const QByteArray &properties)
{
    // Counts over the whole run, so each stored component gets a uid of its own (update-1,
    // update-2 and so on) and no row meets the component of an earlier one.
    static int count = 0;
    const QByteArray uid = "update-" + QByteArray::number(++count);
    // The summary "Old" is what the answers quote when a row does not change it. No SEQUENCE is
    // written here, which is why applied() expects 1 after a single update.
    return storePayload(calendarObject("BEGIN:" + component + "\nUID:" + uid + "\nDTSTAMP:20310101T000000Z\n" +
                                       "SUMMARY:Old\n" + properties + "END:" + component + "\n"),
                        personalCalendar(), mimeTypeOf(component));
}

// The data functions run before the item of their row exists, so the id is added in the test
// function. The arguments are taken by value and the caller's object stays as it was.
QJsonObject withId(QJsonObject arguments, Corvel::Item::Id id)
{
    arguments.insert(u"id"_s, id);
    return arguments;
}
} // namespace

// Each changing test stores its own item, runs the tool on it and reads it back from the store, so
// the tests do not depend on each other's items. Refusals are split by when they can be found:
// argumentErrors() needs the arguments alone, refusedAfterReading() also the stored item.
class UpdateIncidenceToolTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        // The tools are called directly and no test here answers a question, so confirmation is
        // turned off once, before the first call.
        disableConfirmation();
    }

    // Each expected line is a property as written, or "-NAME" for a property that must be gone.
    void applied_data()
    {
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("text"); // up to the item id
        QTest::addColumn<QStringList>("lines");

        // 90 minutes long, a length that differs from the default hour, so a kept duration can be
        // told from a default one.
        const QByteArray meeting = "DTSTART;TZID=Europe/Berlin:20311014T100000\n"
                                   "DTEND;TZID=Europe/Berlin:20311014T113000\n";
        // The DTEND of an all-day event is the first day after it, so this trip lasts three days,
        // from the 14th to the 16th.
        const QByteArray trip = "DTSTART;VALUE=DATE:20311014\nDTEND;VALUE=DATE:20311017\n";
        const QString event = u"Event \"Old\" updated"_s;
        // 10:00 to 11:30 is 90 minutes; from 14:00 that gives 15:30.
        QTest::newRow("timed, start only: duration kept")
            << QByteArray("VEVENT") << meeting << QJsonObject{{u"start"_s, u"2031-10-15T14:00"_s}} << event
            << QStringList{u"DTSTART;TZID=Europe/Berlin:20311015T140000"_s,
                           u"DTEND;TZID=Europe/Berlin:20311015T153000"_s};
        // The 14th to the 17th, with the end excluded, is three days; from the 20th that makes the
        // 23rd the new DTEND.
        QTest::newRow("all day, start only: days kept")
            << QByteArray("VEVENT") << trip << QJsonObject{{u"start"_s, u"2031-10-20"_s}} << event
            << QStringList{u"DTSTART;VALUE=DATE:20311020"_s, u"DTEND;VALUE=DATE:20311023"_s};
        // The 90 minutes mean nothing for an all-day event, so the length falls back to one day:
        // DTEND is the 21st, the day after the only one.
        QTest::newRow("timed to all day: one day")
            << QByteArray("VEVENT") << meeting << QJsonObject{{u"start"_s, u"2031-10-20"_s}} << event
            << QStringList{u"DTSTART;VALUE=DATE:20311020"_s, u"DTEND;VALUE=DATE:20311021"_s};
        // The other way round, three days are no sensible length for a timed event, and the end is
        // set an hour after the new start.
        QTest::newRow("all day to timed: one hour")
            << QByteArray("VEVENT") << trip << QJsonObject{{u"start"_s, u"2031-10-20T09:00"_s}} << event
            << QStringList{u"DTSTART;TZID=Europe/Berlin:20311020T090000"_s,
                           u"DTEND;TZID=Europe/Berlin:20311020T100000"_s};
        // With both given, the old length plays no part: the 90 minutes become 30.
        QTest::newRow("start and end") << QByteArray("VEVENT") << meeting
                                       << QJsonObject{{u"start"_s, u"2031-10-15T08:00"_s},
                                                      {u"end"_s, u"2031-10-15T08:30"_s}}
                                       << event
                                       << QStringList{u"DTSTART;TZID=Europe/Berlin:20311015T080000"_s,
                                                      u"DTEND;TZID=Europe/Berlin:20311015T083000"_s};
        // An end alone leaves the start in place, so here the length changes from 90 minutes to
        // two hours.
        QTest::newRow("end only, timed") << QByteArray("VEVENT") << meeting
                                         << QJsonObject{{u"end"_s, u"2031-10-14T12:00"_s}} << event
                                         << QStringList{u"DTSTART;TZID=Europe/Berlin:20311014T100000"_s,
                                                        u"DTEND;TZID=Europe/Berlin:20311014T120000"_s};
        // The argument names the last day of the event, while DTEND names the day after it: the
        // 18th is written as the 19th. Leaving out that step would shorten the event by a day.
        QTest::newRow("end only, all day: the last day")
            << QByteArray("VEVENT") << trip << QJsonObject{{u"end"_s, u"2031-10-18"_s}} << event
            << QStringList{u"DTSTART;VALUE=DATE:20311014"_s, u"DTEND;VALUE=DATE:20311019"_s};
        // The clocks in Berlin go back on 26 October 2031, between the old and the new day, so the
        // offset to UTC differs, but 10:00 to 11:00 has to stay that. The next row settles which
        // length is kept when the event itself spans the change: two hours on the clock but three
        // elapsed, and from 01:30 the expected end is 03:30, not 04:30.
        QTest::newRow("an hour in summer, moved to winter")
            << QByteArray("VEVENT")
            << QByteArray("DTSTART;TZID=Europe/Berlin:20311024T100000\nDTEND;TZID=Europe/Berlin:20311024T110000\n")
            << QJsonObject{{u"start"_s, u"2031-10-27T10:00"_s}} << event
            << QStringList{u"DTSTART;TZID=Europe/Berlin:20311027T100000"_s,
                           u"DTEND;TZID=Europe/Berlin:20311027T110000"_s};
        // 01:30 to 03:30 on the clock, three hours in time, on the night the clocks go back.
        QTest::newRow("over the night of the change, moved a day on")
            << QByteArray("VEVENT")
            << QByteArray("DTSTART;TZID=Europe/Berlin:20311026T013000\nDTEND;TZID=Europe/Berlin:20311026T033000\n")
            << QJsonObject{{u"start"_s, u"2031-10-27T01:30"_s}} << event
            << QStringList{u"DTSTART;TZID=Europe/Berlin:20311027T013000"_s,
                           u"DTEND;TZID=Europe/Berlin:20311027T033000"_s};
        // 11:00 plus 45 minutes is 11:45. DURATION has to go when DTEND is written, because
        // iCalendar does not allow both in one event.
        QTest::newRow("a duration is kept as an end")
            << QByteArray("VEVENT") << QByteArray("DTSTART;TZID=Europe/Berlin:20311014T100000\nDURATION:PT45M\n")
            << QJsonObject{{u"start"_s, u"2031-10-15T11:00"_s}} << event
            << QStringList{u"DTEND;TZID=Europe/Berlin:20311015T114500"_s, u"-DURATION"_s};
        // The default length applies only when an event changes between timed and all-day; an
        // event without an end is not given one by a move.
        QTest::newRow("no end stays without")
            << QByteArray("VEVENT") << QByteArray("DTSTART;TZID=Europe/Berlin:20311014T100000\n")
            << QJsonObject{{u"start"_s, u"2031-10-15T11:00"_s}} << event
            << QStringList{u"DTSTART;TZID=Europe/Berlin:20311015T110000"_s, u"-DTEND"_s};
        // The answer quotes the new, trimmed summary. An empty text removes the property instead
        // of leaving an empty line, and the last expected line shows that the dates stay as they
        // were.
        QTest::newRow("texts: summary trimmed, description cleared")
            << QByteArray("VEVENT") << QByteArray(meeting + "DESCRIPTION:Agenda\nLOCATION:Room 1\n")
            << QJsonObject{{u"summary"_s, u"  New  "_s}, {u"description"_s, u""_s}, {u"location"_s, u"Room 2"_s}}
            << u"Event \"New\" updated"_s
            << QStringList{u"SUMMARY:New"_s, u"-DESCRIPTION"_s, u"LOCATION:Room 2"_s,
                           u"DTSTART;TZID=Europe/Berlin:20311014T100000"_s};

        const QString todo = u"To-do \"Old\" updated"_s;
        // iCalendar defines 0 as "no priority", so the property is removed rather than written as
        // PRIORITY:0.
        QTest::newRow("to-do: priority 0 is undefined")
            << QByteArray("VTODO") << QByteArray("PRIORITY:3\n") << QJsonObject{{u"priority"_s, 0}} << todo
            << QStringList{u"-PRIORITY"_s};
        // An empty string is the way to clear a due date, which is why it passes the argument
        // check although it is no date.
        QTest::newRow("to-do: empty due removes it")
            << QByteArray("VTODO") << QByteArray("DUE;VALUE=DATE:20311014\n") << QJsonObject{{u"due"_s, u""_s}} << todo
            << QStringList{u"-DUE"_s};
        // Setting a due date must not bring a start along with it.
        QTest::newRow("to-do: due at a time")
            << QByteArray("VTODO") << QByteArray() << QJsonObject{{u"due"_s, u"2031-10-14T17:00"_s}} << todo
            << QStringList{u"DUE;TZID=Europe/Berlin:20311014T170000"_s, u"-DTSTART"_s};
        // Both dates change from times to days in one call. Either one alone would be refused,
        // since the other would still be a time. The due day is written as given, without the
        // extra day that the end of an event gets.
        QTest::newRow("to-do: start and due as days")
            << QByteArray("VTODO")
            << QByteArray("DTSTART;TZID=Europe/Berlin:20311014T100000\nDUE;TZID=Europe/Berlin:20311014T120000\n")
            << QJsonObject{{u"start"_s, u"2031-10-14"_s}, {u"due"_s, u"2031-10-16"_s}} << todo
            << QStringList{u"DTSTART;VALUE=DATE:20311014"_s, u"DUE;VALUE=DATE:20311016"_s};
        // Completing a to-do also raises its progress, here from 40 to 100, so that status and
        // percentage do not contradict each other.
        QTest::newRow("to-do: completed")
            << QByteArray("VTODO") << QByteArray("PERCENT-COMPLETE:40\n") << QJsonObject{{u"completed"_s, true}} << todo
            << QStringList{u"STATUS:COMPLETED"_s, u"PERCENT-COMPLETE:100"_s};
        // Reopening has to undo the time of completion too, or the to-do would be open and yet
        // carry a COMPLETED line.
        QTest::newRow("to-do: reopened") << QByteArray("VTODO")
                                         << QByteArray("STATUS:COMPLETED\nCOMPLETED:20310101T100000Z\n")
                                         << QJsonObject{{u"completed"_s, false}} << todo
                                         << QStringList{u"STATUS:NEEDS-ACTION"_s, u"-COMPLETED"_s};

        const QString journal = u"Journal entry \"Old\" updated"_s;
        // A journal entry has no end or due date to agree with, so its start may change freely
        // from a time to a day, and back in the next row.
        QTest::newRow("journal: another day")
            << QByteArray("VJOURNAL") << QByteArray("DTSTART;TZID=Europe/Berlin:20311014T080000\n")
            << QJsonObject{{u"start"_s, u"2031-10-20"_s}} << journal << QStringList{u"DTSTART;VALUE=DATE:20311020"_s};
        QTest::newRow("journal: a time") << QByteArray("VJOURNAL") << QByteArray("DTSTART;VALUE=DATE:20311014\n")
                                         << QJsonObject{{u"start"_s, u"2031-10-20T21:00"_s}} << journal
                                         << QStringList{u"DTSTART;TZID=Europe/Berlin:20311020T210000"_s};
    }
    void applied()
    {
        QFETCH(QByteArray, component);
        QFETCH(QByteArray, properties);
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // Stored anew for every row, so a row sees only its own properties and the sequence starts
        // from nothing.
        const Corvel::Item stored = storeIncidence(component, properties);
        QVERIFY(stored.isValid());

        UpdateIncidenceTool tool;
        // arg() works on the suffix alone, so nothing in the expected text before it can be taken
        // for a marker.
        verifyAnswer(tool, withId(arguments, stored.id()), text + u" (item id: %1)"_s.arg(stored.id()));
        // Read back from the store: the answer alone would not prove that the change was written.
        const Corvel::Item item = fetchItem(stored.id());
        const ParsedPayload parsed(item.payloadData());
        // Has to hold before the properties are looked up, since they are read from this
        // component.
        QVERIFY(parsed.main());
        for (const QString &line : std::as_const(lines)) {
            const bool gone = line.startsWith(u'-');
            // Cuts at the first colon and then at the first semicolon:
            // "DTSTART;TZID=Europe/Berlin:20311015T140000" becomes "DTSTART;TZID=Europe/Berlin"
            // and then "DTSTART". A "-DUE" line only loses its sign.
            const QString name = gone ? line.mid(1) : line.section(u':', 0, 0).section(u';', 0, 0);
            const icalproperty_kind kind = icalproperty_string_to_kind(name.toLatin1().constData());
            // A property that is gone is expected to read as an empty string. One that is there is
            // compared as a whole line, parameters included, so a changed zone or value type fails
            // as well.
            QCOMPARE(parsed.line(kind), gone ? QString() : line);
        }
        // Every change is a new version for other calendar programs.
        QCOMPARE(parsed.line(ICAL_SEQUENCE_PROPERTY), u"SEQUENCE:1"_s);
        // iCalendar requires LAST-MODIFIED to be in UTC.
        QVERIFY(parsed.isUtc(ICAL_LASTMODIFIED_PROPERTY));
        // storeIncidence() writes no LAST-MODIFIED, so the value has to come from this update; the
        // minute leaves room for a slow run.
        QVERIFY(parsed.instant(ICAL_LASTMODIFIED_PROPERTY) > QDateTime::currentDateTimeUtc().addSecs(-60));
    }

    // A series with an alarm, attendees, categories, a property of another program, an
    // excluded and a moved occurrence: only the summary and the bookkeeping change.
    void keepsWhatItDoesNotTouch()
    {
        // Mondays from 6 October on: the 13th is excluded, and the 20th is the one that the second
        // component moves. The sequence starts at 2 to show that it is counted up and not reset to
        // 1.
        const QByteArray master =
            "BEGIN:VEVENT\nUID:series\nDTSTAMP:20310101T000000Z\nSEQUENCE:2\nSUMMARY:Weekly\n"
            "ORGANIZER;CN=Ann:mailto:ann@example.org\n"
            "ATTENDEE;CN=Bob;PARTSTAT=ACCEPTED;RSVP=TRUE:mailto:bob@example.org\n"
            "ATTENDEE;CN=Cyd;ROLE=OPT-PARTICIPANT:mailto:cyd@example.org\n"
            "CATEGORIES:Work,Team\nX-OTHER-APP-COLOR:#ff0000\nCLASS:PRIVATE\n"
            "DTSTART;TZID=Europe/Berlin:20311006T090000\nDTEND;TZID=Europe/Berlin:20311006T093000\n"
            "RRULE:FREQ=WEEKLY;COUNT=10\nEXDATE;TZID=Europe/Berlin:20311013T090000\n"
            "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:Soon\nTRIGGER:-PT15M\nEND:VALARM\n"
            "END:VEVENT\n";
        // RECURRENCE-ID names the occurrence as the rule gives it, the 20th at 09:00, while
        // DTSTART holds its new time on the 21st. The shared uid ties it to the series.
        const QByteArray moved = "BEGIN:VEVENT\nUID:series\nDTSTAMP:20310101T000000Z\nSUMMARY:Weekly (moved)\n"
                                 "RECURRENCE-ID;TZID=Europe/Berlin:20311020T090000\n"
                                 "DTSTART;TZID=Europe/Berlin:20311021T140000\n"
                                 "DTEND;TZID=Europe/Berlin:20311021T143000\nEND:VEVENT\n";
        // The series comes first and the moved occurrence second; the index 1 used further down
        // relies on that order.
        const Corvel::Item stored = storePayload(calendarObject(master + moved), personalCalendar());
        QVERIFY(stored.isValid());
        // Taken from the store rather than from the text above, so the comparison shows just what
        // the update changed, not what storing may have done.
        const QByteArray before = fetchItem(stored.id()).payloadData();

        UpdateIncidenceTool tool;
        verifyAnswer(tool, {{u"id"_s, stored.id()}, {u"summary"_s, u"Weekly sync"_s}},
                     u"Event \"Weekly sync\" updated (item id: %1)"_s.arg(stored.id()));
        const QByteArray after = fetchItem(stored.id()).payloadData();

        const ParsedPayload old(before);
        const ParsedPayload changed(after);
        QVERIFY(old.main() && changed.main());
        // The properties an update may rewrite by itself, plus the summary that this call sets.
        // Anything outside this list has to stay equal, so a new bookkeeping property in the tool
        // needs an entry here and in corpusEvent().
        const QList<icalproperty_kind> changing{ICAL_SUMMARY_PROPERTY, ICAL_SEQUENCE_PROPERTY,
                                                ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY};
        // Visits the properties directly inside the main component and does not descend into its
        // parts, so the alarm is compared on its own below.
        auto untouched = [&](const ParsedPayload &payload) {
            QStringList lines;
            for (icalproperty *p = icalcomponent_get_first_property(payload.main(), ICAL_ANY_PROPERTY); p;
                 p = icalcomponent_get_next_property(payload.main(), ICAL_ANY_PROPERTY)) {
                if (!changing.contains(icalproperty_isa(p))) {
                    lines.append(ParsedPayload::lineOf(p));
                }
            }
            // Sorted, so a different order of the properties is accepted here.
            lines.sort();
            return lines;
        };
        QCOMPARE(untouched(changed), untouched(old));
        // Two equal lists prove little if a property is missing from both, so the ones that matter
        // most are looked up by name in the old list.
        for (const QString &line : {u"X-OTHER-APP-COLOR:#ff0000"_s, u"RRULE:FREQ=WEEKLY;COUNT=10"_s,
                                    u"EXDATE;TZID=Europe/Berlin:20311013T090000"_s, u"CLASS:PRIVATE"_s}) {
            QVERIFY2(untouched(old).contains(line), qPrintable(line));
        }
        // Attendees are repeated properties, and a rewrite that keeps just one of them would show
        // here.
        QCOMPARE(changed.lines(ICAL_ATTENDEE_PROPERTY).size(), 2);
        QCOMPARE(changed.line(ICAL_SUMMARY_PROPERTY), u"SUMMARY:Weekly sync"_s);
        QCOMPARE(changed.line(ICAL_SEQUENCE_PROPERTY), u"SEQUENCE:3"_s);

        // The alarm and the moved occurrence come back as they were.
        auto component = [](const ParsedPayload &payload, icalcomponent *parent, icalcomponent_kind kind, int index) {
            // Finds the component of that kind at the index, counting from 0: index 1 is the
            // second one. The loop stops early when there are too few, and the result is then an
            // empty string.
            icalcomponent *c = icalcomponent_get_first_component(parent, kind);
            for (int i = 0; c && i < index; ++i) {
                c = icalcomponent_get_next_component(parent, kind);
            }
            Q_UNUSED(payload);
            if (!c) {
                return QString();
            }
            // The _r variant hands over a buffer that the caller owns, so the text is copied into
            // a QString before the buffer is freed.
            char *text = icalcomponent_as_ical_string_r(c);
            const QString result = QString::fromUtf8(text);
            icalmemory_free_buffer(text);
            return result;
        };
        QCOMPARE(component(changed, changed.main(), ICAL_VALARM_COMPONENT, 0),
                 component(old, old.main(), ICAL_VALARM_COMPONENT, 0));
        // Makes sure that the moved occurrence was found at all; otherwise the next check would
        // compare two empty strings and pass.
        QVERIFY(!component(old, old.root(), ICAL_VEVENT_COMPONENT, 1).isEmpty());
        QCOMPARE(component(changed, changed.root(), ICAL_VEVENT_COMPONENT, 1),
                 component(old, old.root(), ICAL_VEVENT_COMPONENT, 1));
    }

    // A real-world invitation (an override with attendees, a recurrence by periods, a zone
    // that is no IANA name, and many properties of the program that sent it): after an
    // update, every property but the changed ones reads as before, and so does its zone.
    void corpusEvent()
    {
        const QString path = qEnvironmentVariable("CORVEL_SOURCE_DIR") +
            u"/../shared/corpora/ics/python-icalendar/calendars/"
            "issue_156_RDATE_with_PERIOD_TZID_khal_2.ics"_s;
        QFile file(path);
        // The corpora lie beside the source directory, outside it, so a checkout without them
        // skips this test instead of failing.
        if (!file.open(QIODevice::ReadOnly)) {
            QSKIP("the corpora are not there (../shared/corpora)");
        }
        // Compared in the form it was sent, not as read back from the store, so a change made on
        // storing would fail the test as well.
        const QByteArray original = file.readAll();
        const Corvel::Item stored = storePayload(original, personalCalendar());
        QVERIFY(stored.isValid());
        UpdateIncidenceTool tool;
        const CallResult result =
            callTool(tool, {{u"id"_s, stored.id()}, {u"summary"_s, u"Jour fixe"_s}, {u"location"_s, u"Room 4"_s}});
        QCOMPARE(result.text, u"Event \"Jour fixe\" updated (item id: %1)"_s.arg(stored.id()));

        const ParsedPayload old(original);
        const ParsedPayload changed(fetchItem(stored.id()).payloadData());
        QVERIFY(old.main() && changed.main());
        // As in keepsWhatItDoesNotTouch(), with LOCATION added because this call sets it.
        const QList<icalproperty_kind> changing{ICAL_SUMMARY_PROPERTY, ICAL_LOCATION_PROPERTY, ICAL_SEQUENCE_PROPERTY,
                                                ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY};
        // Not sorted, unlike in keepsWhatItDoesNotTouch(): here the properties must also keep
        // their order.
        auto untouched = [&](const ParsedPayload &payload) {
            QStringList lines;
            for (icalproperty *p = icalcomponent_get_first_property(payload.main(), ICAL_ANY_PROPERTY); p;
                 p = icalcomponent_get_next_property(payload.main(), ICAL_ANY_PROPERTY)) {
                if (!changing.contains(icalproperty_isa(p))) {
                    lines.append(ParsedPayload::lineOf(p));
                }
            }
            return lines;
        };
        const QStringList before = untouched(old);
        // Guards against a hollow success: with the wrong component or a poorly parsed file, two
        // short lists could be equal too.
        QVERIFY(before.size() > 20);
        QCOMPARE(untouched(changed), before);
        QCOMPARE(changed.line(ICAL_SUMMARY_PROPERTY), u"SUMMARY:Jour fixe"_s);
        QCOMPARE(changed.line(ICAL_LOCATION_PROPERTY), u"LOCATION:Room 4"_s);
        QCOMPARE(changed.line(ICAL_SEQUENCE_PROPERTY), u"SEQUENCE:1"_s);
        // The start still names the sender's zone, and the object still defines it.
        QVERIFY(icalcomponent_get_timezone(changed.root(), "Western/Central Europe"));
        // Compares the moment instead of the text. The line could read the same and still mean
        // another time if the definition of its zone had been lost or altered.
        QCOMPARE(changed.instant(ICAL_DTSTART_PROPERTY), old.instant(ICAL_DTSTART_PROPERTY));
    }

    // Each row passes the check of its arguments and fails only against the stored item, because
    // of its kind or of the dates it keeps.
    void refusedAfterReading_data()
    {
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        const QByteArray meeting = "DTSTART;TZID=Europe/Berlin:20311014T100000\n"
                                   "DTEND;TZID=Europe/Berlin:20311014T113000\n";
        const QByteArray trip = "DTSTART;VALUE=DATE:20311014\nDTEND;VALUE=DATE:20311017\n";
        const QString eventsOnly = u"Argument end is only valid for events"_s;
        const QString todosOnly = u"Arguments due, priority and completed are only valid for to-dos"_s;
        const QString mixed = u"Start and due dates of a to-do must both be dates or both be date-times"_s;
        QTest::newRow("end on a to-do") << QByteArray("VTODO") << QByteArray()
                                        << QJsonObject{{u"end"_s, u"2031-10-14T12:00"_s}} << eventsOnly;
        QTest::newRow("end on a journal entry")
            << QByteArray("VJOURNAL") << QByteArray() << QJsonObject{{u"end"_s, u"2031-10-14"_s}} << eventsOnly;
        // The end alone would be fine for an event. One argument that does not fit refuses the
        // whole call, and the valid one is not applied either.
        QTest::newRow("end and priority on an event")
            << QByteArray("VEVENT") << meeting << QJsonObject{{u"end"_s, u"2031-10-14T12:00"_s}, {u"priority"_s, 1}}
            << todosOnly;
        QTest::newRow("priority on an event")
            << QByteArray("VEVENT") << meeting << QJsonObject{{u"priority"_s, 1}} << todosOnly;
        QTest::newRow("completed on a journal entry")
            << QByteArray("VJOURNAL") << QByteArray() << QJsonObject{{u"completed"_s, true}} << todosOnly;
        // With no start in the call, the stored one decides which form the end must have: a day
        // here, a time in the next row.
        QTest::newRow("a time as the end of an all-day event")
            << QByteArray("VEVENT") << trip << QJsonObject{{u"end"_s, u"2031-10-20T12:00"_s}}
            << u"Argument end must be a date for an all-day event"_s;
        QTest::newRow("a day as the end of a timed event")
            << QByteArray("VEVENT") << meeting << QJsonObject{{u"end"_s, u"2031-10-20"_s}}
            << u"Argument end must be a date-time for a timed event"_s;
        // The new end is measured against the stored start: 09:00 lies before 10:00.
        QTest::newRow("end before the start it keeps")
            << QByteArray("VEVENT") << meeting << QJsonObject{{u"end"_s, u"2031-10-14T09:00"_s}}
            << u"Argument end must not be before start"_s;
        // The date that is not in the call still counts: the stored start is a time, so a day as
        // due would mix the two forms. The next row has the same conflict the other way round.
        QTest::newRow("a day as due of a to-do that starts at a time")
            << QByteArray("VTODO") << QByteArray("DTSTART;TZID=Europe/Berlin:20311014T100000\n")
            << QJsonObject{{u"due"_s, u"2031-10-14"_s}} << mixed;
        QTest::newRow("a time as start of a to-do due on a day")
            << QByteArray("VTODO") << QByteArray("DUE;VALUE=DATE:20311016\n")
            << QJsonObject{{u"start"_s, u"2031-10-14T10:00"_s}} << mixed;
        // Both are times, so the forms agree and the order is what fails.
        QTest::newRow("due before the start")
            << QByteArray("VTODO") << QByteArray("DTSTART;TZID=Europe/Berlin:20311014T100000\n")
            << QJsonObject{{u"due"_s, u"2031-10-14T09:00"_s}} << u"Due date must not be before start"_s;
    }
    void refusedAfterReading()
    {
        QFETCH(QByteArray, component);
        QFETCH(QByteArray, properties);
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        const Corvel::Item stored = storeIncidence(component, properties);
        QVERIFY(stored.isValid());
        UpdateIncidenceTool tool;
        const CallResult result = callTool(tool, withId(arguments, stored.id()));
        QCOMPARE(result.text, expected);
        QVERIFY(result.isError);
        const Corvel::Item item = fetchItem(stored.id());
        // The revision shows that nothing was written at all; the payload alone would also match
        // after a write of the same content.
        QCOMPARE(item.revision(), stored.revision());
        QCOMPARE(item.payloadData(), stored.payloadData());
    }

    void readOnlyCalendar()
    {
        const Corvel::Item item =
            storeInReadOnlyCalendar(calendarObject("BEGIN:VEVENT\nUID:fixed\nDTSTAMP:20310101T000000Z\nSUMMARY:Fixed\n"
                                                   "DTSTART;VALUE=DATE:20311014\nEND:VEVENT\n"));
        QVERIFY(item.isValid());
        UpdateIncidenceTool tool;
        const CallResult result = callTool(tool, {{u"id"_s, item.id()}, {u"summary"_s, u"Changed"_s}});
        // Only the start of the message is fixed, as the rest is the reason given for the failure.
        // Reading works in this calendar, so the refusal comes when the change is to be written.
        QVERIFY2(result.text.startsWith(u"Incidence modification failed: "_s), qPrintable(result.text));
        QVERIFY(result.isError);
        QCOMPARE(fetchItem(item.id()).payloadData(), item.payloadData());
    }

    void notAnIncidence()
    {
        // A valid item of another type: it can be fetched, so the tool has to look at what it got
        // before changing anything.
        Corvel::Item contact = storePayload("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nN:;Ann;;;\r\nEND:VCARD\r\n",
                                            Corvel::Collection(1), Contacts::Addressee::mimeType());
        QVERIFY(contact.isValid());
        UpdateIncidenceTool tool;
        const CallResult result = callTool(tool, {{u"id"_s, contact.id()}, {u"summary"_s, u"New"_s}});
        QCOMPARE(result.text, u"Item %1 is not an event, a to-do or a journal entry"_s.arg(contact.id()));
        QVERIFY(result.isError);
        QCOMPARE(fetchItem(contact.id()).payloadData(), contact.payloadData());

        // An id far beyond the few items stored here. It has to read as "not found", apart from
        // the "fetch failed" of a broken store. The same tool object is used again, so an earlier
        // refusal must not affect the next call.
        const CallResult missing = callTool(tool, {{u"id"_s, 987654}, {u"summary"_s, u"New"_s}});
        QCOMPARE(missing.text, u"Incidence 987654 not found"_s);
        QVERIFY(missing.isError);
    }

    // Refused on the arguments alone. The id 5 is merely a valid number in these rows: whatever
    // the store holds under it, the expected message is about the argument.
    void argumentErrors_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        const QString priority = u"Argument priority must be an integer between 0 and 9"_s;
        QTest::newRow("no id") << QJsonObject{{u"summary"_s, u"S"_s}} << u"Argument id must be an integer"_s;
        QTest::newRow("id a string") << QJsonObject{{u"id"_s, u"12"_s}} << u"Argument id must be an integer"_s;
        // 0 is an integer, so it passes the check of the type and fails the one of the range, with
        // a message of its own.
        QTest::newRow("id 0") << QJsonObject{{u"id"_s, 0}} << u"Argument id must be a positive integer"_s;
        // An id without a change is an error, not an update that does nothing but raise the
        // sequence.
        QTest::newRow("only the id") << QJsonObject{{u"id"_s, 5}} << u"No field to update"_s;
        // The summary is trimmed before it is checked, so blanks count as empty. Description and
        // location may be empty, as that clears them, and are refused only for a wrong type.
        QTest::newRow("blank summary") << QJsonObject{{u"id"_s, 5}, {u"summary"_s, u"   "_s}}
                                       << u"Argument summary must be a non-empty string"_s;
        QTest::newRow("summary a number")
            << QJsonObject{{u"id"_s, 5}, {u"summary"_s, 7}} << u"Argument summary must be a non-empty string"_s;
        QTest::newRow("description a number")
            << QJsonObject{{u"id"_s, 5}, {u"description"_s, 7}} << u"Argument description must be a string"_s;
        QTest::newRow("location a list") << QJsonObject{{u"id"_s, 5}, {u"location"_s, QJsonArray{u"a"_s}}}
                                         << u"Argument location must be a string"_s;
        // Well formed, but February has no 30th: the value must be a real date, not just look like
        // one.
        QTest::newRow("no such day") << QJsonObject{{u"id"_s, 5}, {u"start"_s, u"2031-02-30"_s}}
                                     << u"Argument start must be an ISO 8601 date or date-time"_s;
        QTest::newRow("no such hour") << QJsonObject{{u"id"_s, 5}, {u"end"_s, u"2031-10-14T25:00"_s}}
                                      << u"Argument end must be an ISO 8601 date or date-time"_s;
        // Compares the two arguments with each other, so the stored event is not needed, unlike
        // for an end that is given alone.
        QTest::newRow("start a day, end a time")
            << QJsonObject{{u"id"_s, 5}, {u"start"_s, u"2031-10-14"_s}, {u"end"_s, u"2031-10-14T12:00"_s}}
            << u"Arguments start and end must both be dates or both be date-times"_s;
        // A wrong type has its own message for due, because any string gets as far as the next
        // check, where the empty one is accepted and "soon" is not.
        QTest::newRow("due a number") << QJsonObject{{u"id"_s, 5}, {u"due"_s, 3}} << u"Argument due must be a string"_s;
        QTest::newRow("due unreadable") << QJsonObject{{u"id"_s, 5}, {u"due"_s, u"soon"_s}}
                                        << u"Argument due must be an ISO 8601 date or date-time"_s;
        QTest::newRow("start a time, due a day")
            << QJsonObject{{u"id"_s, 5}, {u"start"_s, u"2031-10-14T10:00"_s}, {u"due"_s, u"2031-10-15"_s}}
            << u"Arguments start and due must both be dates or both be date-times"_s;
        // 10 and -1 lie directly outside the range; 0 is allowed, as it removes the priority.
        QTest::newRow("priority 10") << QJsonObject{{u"id"_s, 5}, {u"priority"_s, 10}} << priority;
        QTest::newRow("priority -1") << QJsonObject{{u"id"_s, 5}, {u"priority"_s, -1}} << priority;
        QTest::newRow("priority a string") << QJsonObject{{u"id"_s, 5}, {u"priority"_s, u"1"_s}} << priority;
        QTest::newRow("completed a string")
            << QJsonObject{{u"id"_s, 5}, {u"completed"_s, u"yes"_s}} << u"Argument completed must be a boolean"_s;
    }
    void argumentErrors()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        UpdateIncidenceTool tool;
        McpProtocolServerToolCall call(u"calendar_update_incidence"_s, toArguments(arguments));
        // Connected before handleCall(), so that an error reported during the call is caught.
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        tool.handleCall(&call);
        QCOMPARE(singleError(finished), expected);
        // The refusal must not leave a job or another object hanging on the call.
        QVERIFY(call.findChildren<QObject *>().isEmpty());
    }

    void fetchFailure()
    {
        UpdateIncidenceTool tool;
        // The arguments are complete and valid, so the call gets past its checks and reaches the
        // fetch, which is what has to fail.
        verifyStoreFailure(tool, {{u"id"_s, 5}, {u"summary"_s, u"S"_s}}, u"Incidence fetch failed: "_s);
    }

    void definition()
    {
        const McpProtocolTool tool = UpdateIncidenceTool().definition();
        QCOMPARE(tool.name(), u"calendar_update_incidence"_s);
        QCOMPARE(tool.title(), std::optional<QString>(u"Update Incidence"_s));
        QCOMPARE(tool.annotations()->idempotentHint(), std::optional<bool>(true));
        // A hint that is missing and one that is false are both accepted; what must not happen is
        // that a tool that writes is announced as read-only.
        QCOMPARE(tool.annotations()->readOnlyHint().value_or(false), false);
        // The schema demands only the id. That at least one other field is needed is checked when
        // the tool is called, with "No field to update".
        QCOMPARE(tool.inputSchema().value(u"required"_s).toVariant().toStringList(), QStringList{u"id"_s});
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in a .cpp file; its
// slots would not be found without it.
CALENDAR_TOOL_TEST_MAIN(UpdateIncidenceToolTest)
#include "tst_updateincidencetool.moc"
