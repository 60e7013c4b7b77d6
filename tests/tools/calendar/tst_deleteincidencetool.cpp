// calendar_delete_incidence against a real store: a recurring series goes with its moved
// occurrence, each kind is named in the answer, and what is not a calendar incidence stays.

#include "calendartooltestutils.h"

#include <calendareventstool.h>
#include <deleteincidencetool.h>

#include <contacts/addressee.h>

using namespace Qt::StringLiterals;
using namespace CalendarToolTest;

// Stores incidences, has the delete tool remove them and then asks the store itself what is left,
// so the wording of an answer is not taken as proof. Qt Test runs initTestCase first and then the
// private slots in declaration order; a slot ending in _data supplies the rows for the slot of the
// same name. A successful deletion must leave the item unfetchable, while a refused or failed one
// must leave it in place. Bad arguments and a failing store are told apart by their messages.
class DeleteIncidenceToolTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // A failure here makes Qt Test skip the test functions, so none of them runs without an
        // open store.
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        disableConfirmation();
    }

    void seriesWithOverride()
    {
        // Both VEVENTs share the UID weekly and sit in one item, so a single id stands for the
        // whole series. The rule yields 6, 13, 20 and 27 October; the override puts the 14th at
        // 15:00 in place of the 13th at 09:00.
        const Corvel::Item series = storePayload(
            calendarObject("BEGIN:VEVENT\nUID:weekly\nDTSTAMP:20310101T000000Z\nSUMMARY:Weekly\n"
                           "DTSTART;TZID=Europe/Berlin:20311006T090000\nDTEND;TZID=Europe/Berlin:20311006T093000\n"
                           "RRULE:FREQ=WEEKLY;COUNT=4\nEND:VEVENT\n"
                           "BEGIN:VEVENT\nUID:weekly\nDTSTAMP:20310101T000000Z\nSUMMARY:Weekly (moved)\n"
                           "RECURRENCE-ID;TZID=Europe/Berlin:20311013T090000\n"
                           "DTSTART;TZID=Europe/Berlin:20311014T150000\nDTEND;TZID=Europe/Berlin:20311014T153000\n"
                           "END:VEVENT\n"),
            personalCalendar());
        QVERIFY(series.isValid());
        const QJsonObject period{{u"start"_s, u"2031-10-06"_s}, {u"end"_s, u"2031-10-31"_s}};
        CalendarEventsTool events;
        // The moved occurrence replaces its original, hence four; listing both would make five.
        QCOMPARE(callTool(events, period).text.count(u"(id: %1)"_s.arg(series.id())), 4);

        DeleteIncidenceTool tool;
        // The answer names the series by its main event, not by the override's "Weekly (moved)".
        verifyAnswer(tool, {{u"id"_s, series.id()}}, u"Event \"Weekly\" deleted (item id: %1)"_s.arg(series.id()));
        QVERIFY(!fetchItem(series.id()).isValid());
        // Needs October 2031 to be otherwise empty. readOnlyCalendar leaves an event on the 14th
        // behind, so keep this function declared before it.
        verifyAnswer(events, period, u"No event between 2031-10-06 00:00 and 2031-11-01 00:00"_s);
    }

    void kinds_data()
    {
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("expected");
        // The %1 stays open in the row because the id is known only once kinds() has stored the
        // item.
        QTest::newRow("to-do") << QByteArray("VTODO") << QString(Calendar::TodoMimeType)
                               << u"To-do \"Thing\" deleted (item id: %1)"_s;
        QTest::newRow("journal entry") << QByteArray("VJOURNAL") << QString(Calendar::JournalMimeType)
                                       << u"Journal entry \"Thing\" deleted (item id: %1)"_s;
    }
    void kinds()
    {
        QFETCH(QByteArray, component);
        QFETCH(QString, mimeType);
        QFETCH(QString, expected);
        const Corvel::Item item =
            ToolTest::storePayload(calendarObject("BEGIN:" + component + "\nUID:thing-" + component +
                                                  "\nDTSTAMP:20310101T000000Z\n"
                                                  "SUMMARY:Thing\nEND:" +
                                                  component + "\n"),
                                   personalCalendar(), mimeType);
        QVERIFY(item.isValid());
        DeleteIncidenceTool tool;
        verifyAnswer(tool, {{u"id"_s, item.id()}}, expected.arg(item.id()));
        QVERIFY(!fetchItem(item.id()).isValid());
    }

    void refusals()
    {
        // An item that exists but holds a contact gets its own message, distinct from the one for
        // an unknown id, and must survive the call.
        const Corvel::Item contact = storePayload("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nN:;Ann;;;\r\nEND:VCARD\r\n",
                                                  Corvel::Collection(1), Contacts::Addressee::mimeType());
        QVERIFY(contact.isValid());
        DeleteIncidenceTool tool;
        const CallResult notIncidence = callTool(tool, {{u"id"_s, contact.id()}});
        QCOMPARE(notIncidence.text, u"Item %1 is not an event, a to-do or a journal entry"_s.arg(contact.id()));
        QVERIFY(notIncidence.isError);
        QVERIFY(fetchItem(contact.id()).isValid());

        const CallResult missing = callTool(tool, {{u"id"_s, 987654}});
        QCOMPARE(missing.text, u"Incidence 987654 not found"_s);
        QVERIFY(missing.isError);
    }

    void readOnlyCalendar()
    {
        const Corvel::Item item =
            storeInReadOnlyCalendar(calendarObject("BEGIN:VEVENT\nUID:fixed\nDTSTAMP:20310101T000000Z\nSUMMARY:Fixed\n"
                                                   "DTSTART;VALUE=DATE:20311014\nEND:VEVENT\n"));
        QVERIFY(item.isValid());
        DeleteIncidenceTool tool;
        const CallResult result = callTool(tool, {{u"id"_s, item.id()}});
        // Only the prefix is compared; the text after it is left open and printed if the check
        // fails.
        QVERIFY2(result.text.startsWith(u"Incidence deletion failed: "_s), qPrintable(result.text));
        QVERIFY(result.isError);
        QVERIFY(fetchItem(item.id()).isValid());
    }

    void argumentErrors_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no id") << QJsonObject() << u"Argument id must be an integer"_s;
        // The type is checked before the range: a numeric string is not converted, while 0 and -1
        // are integers and fail as not positive.
        QTest::newRow("id a string") << QJsonObject{{u"id"_s, u"12"_s}} << u"Argument id must be an integer"_s;
        QTest::newRow("id 0") << QJsonObject{{u"id"_s, 0}} << u"Argument id must be a positive integer"_s;
        QTest::newRow("id -1") << QJsonObject{{u"id"_s, -1}} << u"Argument id must be a positive integer"_s;
    }
    void argumentErrors()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        DeleteIncidenceTool tool;
        McpProtocolServerToolCall call(u"calendar_delete_incidence"_s, toArguments(arguments));
        // The spy records only what is emitted after its construction, so it has to exist before
        // handleCall, which may finish the call at once.
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        tool.handleCall(&call);
        QCOMPARE(singleError(finished), expected);
        QVERIFY(call.findChildren<QObject *>().isEmpty());
    }

    void fetchFailure()
    {
        DeleteIncidenceTool tool;
        // The id must pass the argument check, or the call would end before the fetch whose
        // failure is wanted.
        verifyStoreFailure(tool, {{u"id"_s, 5}}, u"Incidence fetch failed: "_s);
    }

    void definition()
    {
        const McpProtocolTool tool = DeleteIncidenceTool().definition();
        QCOMPARE(tool.name(), u"calendar_delete_incidence"_s);
        QCOMPARE(tool.title(), std::optional<QString>(u"Delete Incidence"_s));
        QCOMPARE(tool.annotations()->idempotentHint(), std::optional<bool>(true));
        // An absent hint passes as well as an explicit false, whereas the idempotent hint above
        // must be set.
        QCOMPARE(tool.annotations()->readOnlyHint().value_or(false), false);
    }
};

CALENDAR_TOOL_TEST_MAIN(DeleteIncidenceToolTest)
#include "tst_deleteincidencetool.moc"
