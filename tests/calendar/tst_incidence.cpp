// The incidence value classes: what they read from a payload, what their setters write, and
// that a read-change-write keeps everything else.

#include <QTest>
#include <QTimeZone>

#include <ctime>

#include <calendar/event.h>
#include <calendar/journal.h>
#include <calendar/todo.h>

using namespace Qt::StringLiterals;
using namespace Calendar;

namespace
{
// Expects bare \n in the text, since an existing \r\n would gain a second \r. An escaped line
// break in a value, written \\n in C++, is a backslash and an n and stays untouched.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Holds one example of each thing a rewrite could damage: escaped text, CATEGORIES spread over two
// lines, properties with parameters, a vendor property and a nested alarm. Tests compare against
// these literal values, so a change here has to be followed there.
const QByteArray Meeting = crlf("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\n"
                                "BEGIN:VEVENT\nUID:meeting-1\nDTSTAMP:20260101T000000Z\n"
                                "DTSTART:20261014T120000Z\nDTEND:20261014T130000Z\n"
                                "SUMMARY:Review\\, part 2\nLOCATION:Room 2\nDESCRIPTION:Line one\\nLine two\n"
                                "CATEGORIES:work,planning\nCATEGORIES:extra\nCLASS:CONFIDENTIAL\n"
                                "ATTENDEE;CN=Ann Example;PARTSTAT=ACCEPTED:mailto:ann@example.org\n"
                                "X-VENDOR-FLAG;X-PARAM=keep:kept value\n"
                                "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nDESCRIPTION:Soon\nEND:VALARM\n"
                                "END:VEVENT\nEND:VCALENDAR\n");

// Names the system zone explicitly, which initTestCase() sets to New York. It must therefore not
// be used for a constant at namespace scope, which would be built before that.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::systemTimeZone());
}
} // namespace

// The tests share no incidence object, only the constant payload and the time zone set once in
// initTestCase(), so they can run alone or in any order.
class IncidenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Local time matters for all-day values and floating times: fix it.
        qputenv("TZ", "America/New_York");
        // The C library keeps its own idea of the zone and has to be told to read TZ again after
        // the change.
        tzset();
        // If the zone did not take effect, the run stops here: Qt Test executes no test function
        // after a failed initTestCase(), which spares a row of misleading time errors.
        QCOMPARE(QTimeZone::systemTimeZone().id(), QByteArray("America/New_York"));
    }

    // Reads each value through its getter and compares it in its unescaped form: "\," becomes a
    // comma and "\n" a line break.
    void readsThePayload()
    {
        QString error;
        const Incidence incidence = Incidence::fromPayload(Meeting, &error);
        QVERIFY2(!incidence.isNull(), qPrintable(error));
        QCOMPARE(incidence.type(), IncidenceType::Event);
        QCOMPARE(incidence.mimeType(), EventMimeType);
        QCOMPARE(incidence.uid(), u"meeting-1"_s);
        QCOMPARE(incidence.summary(), u"Review, part 2"_s);
        QCOMPARE(incidence.description(), u"Line one\nLine two"_s);
        QCOMPARE(incidence.location(), u"Room 2"_s);
        // The two CATEGORIES lines are read as one list, in file order.
        QCOMPARE(incidence.categories(), (QStringList{u"work"_s, u"planning"_s, u"extra"_s}));
        QCOMPARE(incidence.dtStart(), QDateTime(QDate(2026, 10, 14), QTime(12, 0), QTimeZone::utc()));
        QCOMPARE(Event(incidence).dtEnd(), QDateTime(QDate(2026, 10, 14), QTime(13, 0), QTimeZone::utc()));
        // The lookup ignores case: the payload has the name in capitals.
        QCOMPARE(incidence.customProperty("x-vendor-flag"), u"kept value"_s);
        QVERIFY(!incidence.allDay());
        // Converting to a class that does not fit the component yields a null object and not an
        // empty task or journal, so callers can use isNull() to test the type.
        QVERIFY(Todo(incidence).isNull());
        QVERIFY(Journal(incidence).isNull());
    }

    // Replaces one property and removes another, then looks in the written text for those that no
    // setter touched, including the parameters of ATTENDEE and the alarm.
    void changeKeepsEverythingElse()
    {
        Event event(Incidence::fromPayload(Meeting));
        // The semicolon has to be escaped in iCalendar text, so the comparison after the reread
        // covers escaping in both directions.
        event.setSummary(u"Review; moved"_s);
        // A null string removes the property; the check below finds no LOCATION line at all, not
        // even an empty one.
        event.setLocation(QString());
        const QByteArray written = event.toPayload();
        // The entries are searched as unbroken text, so they must stay below the 75 octets at
        // which iCalendar lines are folded. The longest, ATTENDEE, has 64.
        for (const char *kept :
             {"CLASS:CONFIDENTIAL", "ATTENDEE;CN=Ann Example;PARTSTAT=ACCEPTED:mailto:ann@example.org",
              "X-VENDOR-FLAG;X-PARAM=keep:kept value", "BEGIN:VALARM", "TRIGGER:-PT15M"})
            QVERIFY2(written.contains(kept), kept);
        QVERIFY(!written.contains("LOCATION"));
        const Incidence again = Incidence::fromPayload(written);
        QCOMPARE(again.summary(), u"Review; moved"_s);
        QCOMPARE(again.categories().size(), 3);
    }

    // The rows go from text that is no iCalendar at all to a well-formed calendar that merely
    // contains no incidence. Each must give a null incidence and a reason.
    void refusesWhatIsNoIncidence_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("garbage") << QByteArray("hello");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("calendar without incidence") << crlf("BEGIN:VCALENDAR\nVERSION:2.0\nEND:VCALENDAR\n");
        QTest::newRow("vcard") << crlf("BEGIN:VCARD\nVERSION:3.0\nFN:Ann\nEND:VCARD\n");
    }
    void refusesWhatIsNoIncidence()
    {
        QFETCH(QByteArray, payload);
        QString error;
        QVERIFY(Incidence::fromPayload(payload, &error).isNull());
        QVERIFY(!error.isEmpty());
    }

    // A component without VCALENDAR around it can be read, and writing puts the calendar around
    // it. DUE as a plain date is enough to make the task all-day, although it has no start.
    void bareComponentIsAccepted()
    {
        const Todo todo(
            Incidence::fromPayload(crlf("BEGIN:VTODO\nUID:t\nSUMMARY:bare\nDUE;VALUE=DATE:20261014\nEND:VTODO\n")));
        QVERIFY(!todo.isNull());
        QCOMPARE(todo.mimeType(), TodoMimeType);
        QVERIFY(todo.allDay());
        QCOMPARE(todo.dtDue().date(), QDate(2026, 10, 14));
        QVERIFY(todo.toPayload().startsWith("BEGIN:VCALENDAR"));
    }

    // How a set time is written: a named zone as TZID with its VTIMEZONE, UTC and fixed
    // offsets as UTC, local time in the system zone.
    void writtenTimes_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("vtimezone");
        // The third column is the TZID line expected right after BEGIN:VTIMEZONE. Left empty, it
        // means that no VTIMEZONE may be written.
        QTest::newRow("IANA zone") << QDateTime(QDate(2026, 10, 14), QTime(9, 30), QTimeZone("Europe/Berlin"))
                                   << QByteArray("DTSTART;TZID=Europe/Berlin:20261014T093000")
                                   << QByteArray("TZID:Europe/Berlin");
        QTest::newRow("UTC") << QDateTime(QDate(2026, 10, 14), QTime(9, 30), QTimeZone::utc())
                             << QByteArray("DTSTART:20261014T093000Z") << QByteArray();
        // An offset has no zone name to write as TZID, so the instant is converted: 09:30 at two
        // hours ahead of UTC becomes 07:30Z.
        QTest::newRow("fixed offset") << QDateTime(QDate(2026, 10, 14), QTime(9, 30), QTimeZone(2 * 3600))
                                      << QByteArray("DTSTART:20261014T073000Z") << QByteArray();
        // This QDateTime names no zone and means local time, which is New York during the test.
        QTest::newRow("local time") << QDateTime(QDate(2026, 10, 14), QTime(9, 30))
                                    << QByteArray("DTSTART;TZID=America/New_York:20261014T093000")
                                    << QByteArray("TZID:America/New_York");
    }
    void writtenTimes()
    {
        QFETCH(QDateTime, start);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, vtimezone);
        Event event;
        event.setDtStart(start);
        const QByteArray payload = event.toPayload();
        QVERIFY2(payload.contains(line), payload.constData());
        if (!vtimezone.isEmpty())
            QVERIFY(payload.contains(QByteArray("BEGIN:VTIMEZONE\r\n" + vtimezone + "\r\n")));
        else
            QVERIFY(!payload.contains("BEGIN:VTIMEZONE"));
        const Incidence again = Incidence::fromPayload(payload);
        // QDateTime compares instants, not zones, so the fixed offset row passes too: 07:30Z read
        // back equals 09:30 at +02:00.
        QCOMPARE(again.dtStart(), start);
        QCOMPARE(again.dtStart().toUTC(), start.toUTC());
    }

    // Moves one event from a named zone to UTC. The VTIMEZONE written for the first start must go
    // once no time refers to it.
    void unusedTimezoneIsDropped()
    {
        Event event;
        event.setDtStart(QDateTime(QDate(2026, 10, 14), QTime(9, 0), QTimeZone("Asia/Tokyo")));
        QVERIFY(event.toPayload().contains("TZID:Asia/Tokyo"));
        event.setDtStart(QDateTime(QDate(2026, 10, 14), QTime(9, 0), QTimeZone::utc()));
        QVERIFY(!event.toPayload().contains("VTIMEZONE"));
    }

    // The sequences in which callers set start, end and the all-day flag (flag last).
    void allDaySequences_data()
    {
        // "startsAllDay" is the state before the new times are set and "allDay" the flag set after
        // them. "endLine" is what the payload must hold, "dtEnd" what the getter must return; they
        // differ by a day for all-day events.
        QTest::addColumn<bool>("startsAllDay");
        QTest::addColumn<QDateTime>("newStart");
        QTest::addColumn<QDateTime>("newEnd");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QByteArray>("startLine");
        QTest::addColumn<QByteArray>("endLine");
        QTest::addColumn<QDateTime>("dtEnd");

        // For dates DTEND is exclusive, while the class works with the last day itself. An end on
        // the 16th is written as 20261017 and read back as the 16th.
        QTest::newRow("new all-day event over three days")
            << false << local(2026, 10, 14) << local(2026, 10, 16) << true << QByteArray("DTSTART;VALUE=DATE:20261014")
            << QByteArray("DTEND;VALUE=DATE:20261017") << local(2026, 10, 16);
        QTest::newRow("all-day moved, still all-day")
            << true << local(2026, 10, 20) << local(2026, 10, 22) << true << QByteArray("DTSTART;VALUE=DATE:20261020")
            << QByteArray("DTEND;VALUE=DATE:20261023") << local(2026, 10, 22);
        // Start and end on the same day still give a DTEND one day later, 20261021, so the event
        // covers the whole of the 20th.
        QTest::newRow("timed becomes all-day on one day")
            << false << local(2026, 10, 20) << local(2026, 10, 20) << true << QByteArray("DTSTART;VALUE=DATE:20261020")
            << QByteArray("DTEND;VALUE=DATE:20261021") << local(2026, 10, 20);
        // The times of 14:00 and 15:00 arrive while the event is still all-day. They have to
        // survive until the flag is cleared, or the event would be written at midnight.
        QTest::newRow("all-day becomes timed")
            << true << local(2026, 10, 15, 14) << local(2026, 10, 15, 15) << false
            << QByteArray("DTSTART;TZID=America/New_York:20261015T140000")
            << QByteArray("DTEND;TZID=America/New_York:20261015T150000") << local(2026, 10, 15, 15);
        // Midnight is a real time here. A start at 00:00 must be written as T000000 and not be
        // taken for a date.
        QTest::newRow("all-day becomes timed at midnight")
            << true << local(2026, 10, 15) << local(2026, 10, 15, 1) << false
            << QByteArray("DTSTART;TZID=America/New_York:20261015T000000")
            << QByteArray("DTEND;TZID=America/New_York:20261015T010000") << local(2026, 10, 15, 1);
    }
    // Brings a timed event into the starting state first, then applies the new start, the new end
    // and the flag in that order, and finally checks the flag, the written lines and the getters.
    void allDaySequences()
    {
        QFETCH(bool, startsAllDay);
        QFETCH(QDateTime, newStart);
        QFETCH(QDateTime, newEnd);
        QFETCH(bool, allDay);
        QFETCH(QByteArray, startLine);
        QFETCH(QByteArray, endLine);
        QFETCH(QDateTime, dtEnd);

        Event event;
        event.setDtStart(local(2026, 10, 14, 10));
        event.setDtEnd(local(2026, 10, 14, 11, 30));
        event.setAllDay(startsAllDay);
        QCOMPARE(event.allDay(), startsAllDay);

        event.setDtStart(newStart);
        event.setDtEnd(newEnd);
        event.setAllDay(allDay);
        QCOMPARE(event.allDay(), allDay);
        const QByteArray payload = event.toPayload();
        // The line ending is part of the search, so a longer value with the same beginning does
        // not match, such as a time with a Z behind it.
        QVERIFY2(payload.contains(QByteArray(startLine + "\r\n")), payload.constData());
        QVERIFY2(payload.contains(QByteArray(endLine + "\r\n")), payload.constData());
        QCOMPARE(event.dtStart(), newStart);
        QCOMPARE(event.dtEnd(), dtEnd);
    }

    // Follows the end of an event through its forms: none, computed from DURATION, set as DTEND,
    // and removed again.
    void eventEnd()
    {
        Event event;
        QVERIFY(!event.hasEndDate());
        QVERIFY(!event.dtEnd().isValid());
        Event withDuration(Incidence::fromPayload(
            crlf("BEGIN:VEVENT\nUID:d\nDTSTART:20261014T100000Z\nDURATION:PT1H30M\nTRANSP:TRANSPARENT\nEND:VEVENT\n")));
        QVERIFY(withDuration.hasEndDate());
        // There is no DTEND in the payload, so the end is computed: 10:00 plus 1 hour 30 minutes
        // is 11:30.
        QCOMPARE(withDuration.dtEnd(), QDateTime(QDate(2026, 10, 14), QTime(11, 30), QTimeZone::utc()));
        QCOMPARE(withDuration.transparency(), Transparency::Transparent);
        withDuration.setDtEnd(QDateTime(QDate(2026, 10, 14), QTime(12, 0), QTimeZone::utc()));
        // iCalendar allows either DTEND or DURATION in an event, not both, so setting an end has
        // to remove the duration.
        QVERIFY(!withDuration.toPayload().contains("DURATION"));
        withDuration.setTransparency(Transparency::Opaque);
        QCOMPARE(Event(Incidence::fromPayload(withDuration.toPayload())).transparency(), Transparency::Opaque);
        withDuration.setDtEnd(QDateTime());
        QVERIFY(!withDuration.hasEndDate());
    }

    // Writes and rereads the plain fields first, then switches completion on and off, which
    // touches several properties at once.
    void todoFields()
    {
        Todo todo;
        QVERIFY(!todo.hasStartDate());
        QVERIFY(!todo.hasDueDate());
        todo.setDtDue(local(2026, 10, 14, 17));
        todo.setPriority(2);
        todo.setPercentComplete(40);
        Todo read(Incidence::fromPayload(todo.toPayload()));
        QCOMPARE(read.dtDue(), local(2026, 10, 14, 17));
        QCOMPARE(read.priority(), 2);
        QCOMPARE(read.percentComplete(), 40);
        QVERIFY(!read.isCompleted());

        // One call sets the status, raises the percentage from 40 to 100 and records a completion
        // time.
        read.setCompleted(true);
        QVERIFY(read.isCompleted());
        QCOMPARE(read.percentComplete(), 100);
        QVERIFY(read.completed().isValid());
        QVERIFY(read.toPayload().contains("STATUS:COMPLETED"));
        read.setCompleted(false);
        QVERIFY(!read.isCompleted());
        // Reopening goes to 0; the 40 from before is not remembered.
        QCOMPARE(read.percentComplete(), 0);
        // The search covers both STATUS:COMPLETED and the COMPLETED time stamp. PERCENT-COMPLETE
        // lacks the final D and does not match.
        QVERIFY(!read.toPayload().contains("COMPLETED"));

        // Zero means "no priority" in iCalendar, so the property is removed and not written as 0.
        read.setPriority(0);
        QVERIFY(!read.toPayload().contains("PRIORITY"));
        read.setDtDue(QDateTime());
        QVERIFY(!read.hasDueDate());
    }

    void overdue_data()
    {
        QTest::addColumn<QByteArray>("due");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("overdue");
        // "now" is 2026-10-14 12:00 in New York.
        QTest::newRow("timed, an hour ago") << QByteArray("DUE:20261014T150000Z") << false << true;
        QTest::newRow("timed, in an hour") << QByteArray("DUE:20261014T170000Z") << false << false;
        // An all-day task is due until its day ends, so it is not overdue at noon of that same
        // day.
        QTest::newRow("all-day, today") << QByteArray("DUE;VALUE=DATE:20261014") << false << false;
        QTest::newRow("all-day, yesterday") << QByteArray("DUE;VALUE=DATE:20261013") << false << true;
        QTest::newRow("completed long ago") << QByteArray("DUE:20200101T000000Z") << true << false;
        QTest::newRow("no due date") << QByteArray() << false << false;
    }
    void overdue()
    {
        QFETCH(QByteArray, due);
        QFETCH(bool, completed);
        QFETCH(bool, overdue);
        // An empty "due" must add no line at all, since a blank line or an empty DUE would test
        // something else than a task without a due date.
        Todo todo(Incidence::fromPayload(crlf("BEGIN:VTODO\nUID:o\n" + (due.isEmpty() ? QByteArray() : due + "\n") +
                                              (completed ? "STATUS:COMPLETED\n" : "") + "END:VTODO\n")));
        QVERIFY(!todo.isNull());
        QCOMPARE(todo.isOverdue(local(2026, 10, 14, 12)), overdue);
    }

    void customProperties()
    {
        Journal journal;
        journal.setCustomProperty("X-CORVEL-MCP-ITEM-ID", u"42"_s);
        // Setting the same name again replaces the value; the count below proves that no second
        // line is added.
        journal.setCustomProperty("X-CORVEL-MCP-ITEM-ID", u"43"_s);
        QCOMPARE(journal.customProperty("X-CORVEL-MCP-ITEM-ID"), u"43"_s);
        QCOMPARE(journal.toPayload().count("X-CORVEL-MCP-ITEM-ID"), 1);
        // Names of standard properties are refused, otherwise this call could get round the setter
        // for the summary.
        journal.setCustomProperty("SUMMARY", u"not custom"_s);
        QVERIFY(journal.summary().isEmpty());
        journal.removeCustomProperty("x-corvel-mcp-item-id");
        QVERIFY(journal.customProperty("X-CORVEL-MCP-ITEM-ID").isEmpty());
    }

    void copiesAreIndependent()
    {
        Event original(Incidence::fromPayload(Meeting));
        // The copy is held as the base class, and a change through it must still leave the Event
        // it came from alone.
        Incidence copy = original;
        copy.setSummary(u"changed"_s);
        QCOMPARE(original.summary(), u"Review, part 2"_s);
        QCOMPARE(copy.summary(), u"changed"_s);
    }

    // The override is put before its master on purpose of the reading order: the incidence must be
    // the component without RECURRENCE-ID, wherever it stands.
    void recurrenceAndOverrides()
    {
        const Incidence series = Incidence::fromPayload(crlf(
            "BEGIN:VCALENDAR\nVERSION:2.0\n"
            "BEGIN:VEVENT\nUID:s\nRECURRENCE-ID:20261015T100000Z\nDTSTART:20261015T120000Z\nSUMMARY:moved\nEND:VEVENT\n"
            "BEGIN:VEVENT\nUID:s\nDTSTART:20261014T100000Z\nRRULE:FREQ=DAILY;COUNT=5\nEXDATE:20261016T100000Z\n"
            "RDATE:20261030T100000Z\nSUMMARY:master\nEND:VEVENT\nEND:VCALENDAR\n"));
        QCOMPARE(series.summary(), u"master"_s);
        QVERIFY(series.recurs());
        QVERIFY(!series.hasRecurrenceId());
        QCOMPARE(series.recurrenceRules(), QStringList{u"FREQ=DAILY;COUNT=5"_s});
        QCOMPARE(series.exceptionDates(),
                 (QList<QDateTime>{QDateTime(QDate(2026, 10, 16), QTime(10, 0), QTimeZone::utc())}));
        QCOMPARE(series.recurrenceDates(),
                 (QList<QDateTime>{QDateTime(QDate(2026, 10, 30), QTime(10, 0), QTimeZone::utc())}));
        const QList<Incidence> overrides = series.overrides();
        QCOMPARE(overrides.size(), 1);
        QCOMPARE(overrides.first().summary(), u"moved"_s);
        // RECURRENCE-ID names the slot being replaced, 10:00, and not the 12:00 to which the
        // occurrence was moved.
        QCOMPARE(overrides.first().recurrenceId(), QDateTime(QDate(2026, 10, 15), QTime(10, 0), QTimeZone::utc()));

        Incidence changed = series;
        // A rule that cannot be parsed is refused as a whole: the setter returns false and the old
        // rules stay in place.
        QVERIFY(!changed.setRecurrenceRules({u"FREQ=SOMETIMES"_s}));
        QCOMPARE(changed.recurrenceRules(), series.recurrenceRules());
        QVERIFY(changed.setRecurrenceRules({u"FREQ=WEEKLY;BYDAY=MO,WE"_s}));
        QCOMPARE(Incidence::fromPayload(changed.toPayload()).recurrenceRules(),
                 QStringList{u"FREQ=WEEKLY;BYDAY=MO,WE"_s});
        changed.setUid(u"renamed"_s);
        // Overrides are tied to their master by the UID, so renaming the master has to rename them
        // too.
        QCOMPARE(changed.overrides().first().uid(), u"renamed"_s);
    }

    // The master and its overrides share one parsed object; a change to any of them, however
    // it was copied or whoever else still holds one, reaches none of the others.
    void overridesAreIndependent()
    {
        const QByteArray payload = crlf("BEGIN:VCALENDAR\nVERSION:2.0\n"
                                        "BEGIN:VEVENT\nUID:s\nDTSTART:20261014T100000Z\nRRULE:FREQ=DAILY\n"
                                        "SUMMARY:master\nEND:VEVENT\n"
                                        "BEGIN:VEVENT\nUID:s\nRECURRENCE-ID:20261015T100000Z\n"
                                        "DTSTART:20261015T120000Z\nSUMMARY:first\nEND:VEVENT\n"
                                        "BEGIN:VEVENT\nUID:s\nRECURRENCE-ID:20261016T100000Z\n"
                                        "DTSTART:20261016T120000Z\nSUMMARY:second\nEND:VEVENT\nEND:VCALENDAR\n");
        auto summaries = [](const QList<Incidence> &incidences) {
            QStringList result;
            for (const Incidence &incidence : incidences)
                result.append(incidence.summary());
            return result;
        };

        Incidence series = Incidence::fromPayload(payload);
        // Taken before any change, as the reference for the check that the series still writes the
        // same bytes after one of its overrides was edited.
        const QByteArray written = series.toPayload();
        QList<Incidence> overrides = series.overrides();
        QCOMPARE(summaries(overrides), (QStringList{u"first"_s, u"second"_s}));

        // Held by the list alone, the override still shares the object with the master.
        overrides[0].setSummary(u"first changed"_s);
        QCOMPARE(overrides.at(0).summary(), u"first changed"_s);
        QCOMPARE(overrides.at(1).summary(), u"second"_s);
        QCOMPARE(series.summary(), u"master"_s);
        // Asks the series for its overrides anew, as the list in hand already contains the changed
        // one.
        QCOMPARE(summaries(series.overrides()), (QStringList{u"first"_s, u"second"_s}));
        QCOMPARE(series.toPayload(), written);
        // The changed override writes its whole series.
        const Incidence reread = Incidence::fromPayload(overrides.at(0).toPayload());
        QCOMPARE(reread.summary(), u"master"_s);
        QCOMPARE(summaries(reread.overrides()), (QStringList{u"first changed"_s, u"second"_s}));

        // With the master gone, the remaining override of the shared object changes alone.
        Incidence second = overrides.at(1);
        // Keeps a second set of holders alive while the master and the first list are dropped, so
        // the change to "second" meets an object that others still use.
        const QList<Incidence> others = series.overrides();
        series = Incidence();
        overrides.clear();
        second.setUid(u"renamed"_s);
        QCOMPARE(second.uid(), u"renamed"_s);
        QCOMPARE(others.at(1).uid(), u"s"_s);
        QCOMPARE(summaries(others), (QStringList{u"first"_s, u"second"_s}));

        // And a changed master leaves the overrides it handed out as they were.
        Incidence master = Incidence::fromPayload(payload);
        // This list is fetched before the rename and must keep "s", while a list fetched
        // afterwards shows "moved".
        const QList<Incidence> before = master.overrides();
        master.setUid(u"moved"_s);
        QCOMPARE(master.overrides().at(0).uid(), u"moved"_s);
        QCOMPARE(before.at(0).uid(), u"s"_s);
        QCOMPARE(before.at(1).uid(), u"s"_s);
    }
};

QTEST_GUILESS_MAIN(IncidenceTest)
#include "tst_incidence.moc"
