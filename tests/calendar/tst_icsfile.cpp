// Cutting .ics files into one payload per UID for the importer, with the problems found and
// where, and joining payloads back into one file for the exporter.

#include <QStringDecoder>
#include <QTest>

#include <calendar/icsfile.h>
#include <calendar/incidence.h>

using namespace Qt::StringLiterals;
using namespace Calendar;

namespace
{
// Takes its argument by value, so the replacement works on a private copy. The text has to come
// with bare \n: a \r\n already in it would turn into \r\r\n.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// The numbers behind the pieces are the line numbers split() reports, and they run on across both
// calendars. The override of "series" stands in the first calendar and its master in the second,
// so one UID has to be gathered across the calendar border. A line added near the top shifts the
// 20 and 26 that splitsByUid() expects.
const QByteArray TwoCalendars = crlf("BEGIN:VCALENDAR\n" // 1
                                     "VERSION:2.0\n" // 2
                                     "X-WR-TIMEZONE:Europe/Berlin\n" // 3
                                     "BEGIN:VTIMEZONE\n" // 4
                                     "TZID:Used Zone\n" // 5
                                     "BEGIN:STANDARD\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0100\n" // 6-8
                                     "DTSTART:19700101T000000\nEND:STANDARD\n" // 9-10
                                     "END:VTIMEZONE\n" // 11
                                     "BEGIN:VTIMEZONE\nTZID:Unused Zone\n" // 12-13
                                     "BEGIN:STANDARD\nTZOFFSETFROM:+0300\nTZOFFSETTO:+0300\n" // 14-16
                                     "DTSTART:19700101T000000\nEND:STANDARD\nEND:VTIMEZONE\n" // 17-19
                                     "BEGIN:VEVENT\n" // 20
                                     "UID:series\nRECURRENCE-ID;TZID=Used Zone:20261015T100000\n"
                                     "DTSTART;TZID=Used Zone:20261015T120000\nSUMMARY:moved\nEND:VEVENT\n" // 21-25
                                     "BEGIN:VTODO\nUID:task\nSUMMARY:task\nX-UNKNOWN-THING:stays\nEND:VTODO\n" // 26-30
                                     "END:VCALENDAR\n" // 31
                                     "BEGIN:VCALENDAR\n" // 32
                                     "VERSION:2.0\n" // 33
                                     "BEGIN:VEVENT\n" // 34
                                     "UID:series\nDTSTART:20261014T100000Z\nRRULE:FREQ=DAILY;COUNT=3\n"
                                     "SUMMARY:master\nEND:VEVENT\n" // 35-39
                                     "END:VCALENDAR\n");
} // namespace

// A slot ending in _data fills the table for its namesake, which Qt Test then runs once per row. A
// failed QVERIFY or QCOMPARE returns from the function it stands in, so the later checks of that
// row are not reached.
class IcsFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Walks through both payloads of TwoCalendars: what is merged by UID, what is copied from the
    // surrounding calendar, and what is left out.
    void splitsByUid()
    {
        const IcsSplitResult result = IcsFile::split(TwoCalendars);
        QVERIFY(result.problems.isEmpty());
        // Three components give two payloads, because the two VEVENTs share the UID "series".
        QCOMPARE(result.payloads.size(), 2);

        const IcsPayload series = result.payloads.at(0);
        QCOMPARE(series.uid, u"series"_s);
        QCOMPARE(series.type, IncidenceType::Event);
        // The line belongs to the first component with this UID, here the override at 20, and not
        // to the master, which only begins at 34.
        QCOMPARE(series.line, 20);
        // A payload has to stand on its own, so the zone its TZID parameters name travels with it,
        // while a zone no component of the payload refers to stays behind.
        QVERIFY(series.payload.contains("TZID:Used Zone"));
        QVERIFY(!series.payload.contains("Unused Zone"));
        QVERIFY(series.payload.contains("X-WR-TIMEZONE:Europe/Berlin"));
        // Although the override precedes the master in the file, the payload reads as the master
        // with one override, so order in the file must not decide which component leads.
        const Incidence master = Incidence::fromPayload(series.payload);
        QCOMPARE(master.summary(), u"master"_s);
        QCOMPARE(master.overrides().size(), 1);
        QCOMPARE(master.overrides().first().summary(), u"moved"_s);

        const IcsPayload task = result.payloads.at(1);
        QCOMPARE(task.uid, u"task"_s);
        QCOMPARE(task.type, IncidenceType::Todo);
        QCOMPARE(task.line, 26);
        QVERIFY(task.payload.contains("X-UNKNOWN-THING:stays"));
        // The task has no times at all, so even the zone used by its neighbour in the same
        // calendar is left out.
        QVERIFY(!task.payload.contains("VTIMEZONE"));
    }

    // In each row "message" is a fragment that picks out one problem, and "line" and "error"
    // describe that problem alone. "payloads" counts what survives the split. Line numbers count
    // from 1 at the top of the text in the row.
    void reportsBrokenParts_data()
    {
        QTest::addColumn<QByteArray>("ics");
        QTest::addColumn<int>("payloads");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");

        // A broken property is named by its own line.
        QTest::newRow("broken property dropped, event kept")
            << crlf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20261014T100000Z\nRRULE:FREQ=SOMETIMES\n"
                    "END:VEVENT\nEND:VCALENDAR\n")
            << 1 << false << 5 << u"RRULE"_s;
        QTest::newRow("broken property after two problems in one line")
            << crlf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20261014T100000Z\nX-FOO;=bad;=worse:1\n"
                    "DTEND:garbage\nEND:VEVENT\nEND:VCALENDAR\n")
            << 1 << false << 6 << u"DTEND"_s;
        QTest::newRow("broken property in an alarm, before one of the event")
            << crlf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20261014T100000Z\nBEGIN:VALARM\n"
                    "ACTION:DISPLAY\nTRIGGER:soon\nEND:VALARM\nDTEND:garbage\nEND:VEVENT\nEND:VCALENDAR\n")
            << 1 << false << 7 << u"TRIGGER"_s;
        QTest::newRow("broken property of the event, after its alarm")
            << crlf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20261014T100000Z\nBEGIN:VALARM\n"
                    "ACTION:DISPLAY\nTRIGGER:soon\nEND:VALARM\nDTEND:garbage\nEND:VEVENT\nEND:VCALENDAR\n")
            << 1 << false << 9 << u"DTEND"_s;
        QTest::newRow("broken calendar property")
            << crlf("BEGIN:VCALENDAR\nVERSION:2.0\nX-A;=x:1\nBEGIN:VEVENT\nUID:a\nDTSTART:20261014T100000Z\n"
                    "END:VEVENT\nEND:VCALENDAR\n")
            << 1 << false << 3 << u"Broken calendar property"_s;
        // Only text may be empty; the message has no colon left dangling.
        QTest::newRow("empty value that is no text")
            << crlf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20261014T100000Z\nDTEND:\n"
                    "END:VEVENT\nEND:VCALENDAR\n")
            << 1 << false << 5 << u"No value for DTEND property. Removing entire property"_s;
        QTest::newRow("event without DTSTART skipped")
            << crlf("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:a\nSUMMARY:x\nEND:VEVENT\nEND:VCALENDAR\n") << 0
            << true << 3 << u"DTSTART"_s;
        // A component without UID is kept, since one can be generated for it, so this is no error.
        QTest::newRow("missing UID made up")
            << crlf("BEGIN:VCALENDAR\nBEGIN:VJOURNAL\nSUMMARY:x\nEND:VJOURNAL\nEND:VCALENDAR\n") << 1 << false << 2
            << u"without UID"_s;
        QTest::newRow("second master of a UID skipped")
            << crlf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20261014T100000Z\nEND:VEVENT\n"
                    "BEGIN:VEVENT\nUID:a\nDTSTART:20261015T100000Z\nEND:VEVENT\nEND:VCALENDAR\n")
            << 1 << true << 6 << u"first begins at line 2"_s;
        QTest::newRow("file cut short keeps what is complete")
            << crlf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20261014T100000Z\nEND:VEVENT\n") << 1 << false << 1
            << u"not closed"_s;
        // Skipping a component of a kind that is not handled leaves no payload, but does not count
        // as an error.
        QTest::newRow("unsupported component")
            << crlf("BEGIN:VCALENDAR\nBEGIN:VFREEBUSY\nUID:f\nEND:VFREEBUSY\nEND:VCALENDAR\n") << 0 << false << 2
            << u"VFREEBUSY skipped"_s;
        // The task is accepted even without a VCALENDAR around it, and the stray line before it
        // costs nothing but a problem.
        QTest::newRow("text outside components")
            << crlf("garbage\nBEGIN:VTODO\nUID:t\nEND:VTODO\n") << 1 << false << 1 << u"outside"_s;
        QTest::newRow("not a calendar at all")
            << crlf("BEGIN:VCARD\nFN:Ann\nEND:VCARD\n") << 0 << true << 1 << u"not a calendar"_s;
    }
    // Checks one row in three steps: the number of payloads, the expected problem among those
    // reported, and whether the surviving payloads can be read.
    void reportsBrokenParts()
    {
        QFETCH(QByteArray, ics);
        QFETCH(int, payloads);
        QFETCH(bool, error);
        QFETCH(int, line);
        QFETCH(QString, message);
        const IcsSplitResult result = IcsFile::split(ics);
        QCOMPARE(result.payloads.size(), payloads);
        bool found = false;
        // Further problems may be reported beside the expected one. They are not compared with the
        // row, but a message ending in a colon fails for any of them.
        for (const IcsProblem &problem : result.problems) {
            QVERIFY2(!problem.message.endsWith(u':'), qPrintable(problem.message));
            if (problem.message.contains(message)) {
                found = true;
                QCOMPARE(problem.line, line);
                QCOMPARE(problem.severity == IcsProblem::Severity::Error, error);
            }
        }
        // Without this check a split that reported nothing would pass, as the comparisons above
        // run only on a match.
        QVERIFY2(found, qPrintable(message));
        for (const IcsPayload &payload : result.payloads) {
            QVERIFY(!Incidence::fromPayload(payload.payload).isNull());
            // libical leaves parse errors in the component as X-LIC-ERROR properties. They belong
            // in the problem list and must not reach the payload that gets stored.
            QVERIFY(!payload.payload.contains("X-LIC-ERROR"));
        }
    }

    // An empty TEXT value is a value: kept as it is, without a word.
    void emptyTextValues()
    {
        const IcsSplitResult result = IcsFile::split(
            crlf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:e\nDTSTART:20261014T100000Z\nSUMMARY:\n"
                 "DESCRIPTION;LANGUAGE=de:\nX-NOTE:\nLOCATION;VALUE=TEXT:\nEND:VEVENT\nEND:VCALENDAR\n"));
        QVERIFY(result.problems.isEmpty());
        QCOMPARE(result.payloads.size(), 1);
        const QByteArray payload = result.payloads.first().payload;
        // The \n before and the \r after make each entry match a whole line, so a value put in
        // place of the empty one is noticed. LOCATION comes back without VALUE=TEXT, which only
        // states the default type.
        for (const char *line : {"\nSUMMARY:\r", "\nDESCRIPTION;LANGUAGE=de:\r", "\nX-NOTE:\r", "\nLOCATION:\r"})
            QVERIFY2(payload.contains(line), payload.constData());
        QVERIFY(!payload.contains('\x7f'));
        const Incidence incidence = Incidence::fromPayload(payload);
        QVERIFY(!incidence.isNull());
        QCOMPARE(incidence.summary(), QString());
    }

    // Text is stored as UTF-8 whatever the file was written in; a guess is said once, with
    // the first line it was needed for.
    void charsets_data()
    {
        QTest::addColumn<QByteArray>("ics");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("warningLine"); // 0: no problem at all
        QTest::addColumn<QString>("warning");

        auto file = [](const QByteArray &lines) {
            return crlf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:c\nDTSTART:20261014T100000Z\n" + lines +
                        "END:VEVENT\nEND:VCALENDAR\n");
        };
        QTest::newRow("Latin-1 without a charset") << file("SUMMARY:Caf\xe9 K\xf6ln\n") << u"Caf\u00e9 K\u00f6ln"_s << 5
                                                   << u"Text not in UTF-8 read as Windows-1252"_s;
        QTest::newRow("Windows-1252 in several lines")
            << file("LOCATION:M\xfcnchen\nSUMMARY:5 \x80\n") << u"5 \u20ac"_s << 5 << u"(so were 1 more lines)"_s;
        // A declared charset is no guess, so the same byte that causes a warning in the first row
        // passes silently here.
        QTest::newRow("charset declared")
            << file("SUMMARY;CHARSET=ISO-8859-1:Caf\xe9\n") << u"Caf\u00e9"_s << 0 << QString();
        QTest::newRow("UTF-8") << file("SUMMARY:Caf\xc3\xa9\n") << u"Caf\u00e9"_s << 0 << QString();
        QTest::newRow("UTF-8 with a byte order mark")
            << "\xef\xbb\xbf" + file("SUMMARY:Caf\xc3\xa9\n") << u"Caf\u00e9"_s << 0 << QString();
        const QString text = QString::fromUtf8(file("SUMMARY:Caf\xc3\xa9\n"));
        QByteArray utf16("\xff\xfe");
        // FF FE marks little-endian UTF-16. size() counts 16-bit units, so the byte length is
        // twice that, and it must be passed explicitly because ASCII characters contain zero bytes
        // in this form.
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 with a byte order mark") << utf16 << u"Caf\u00e9"_s << 0 << QString();
    }
    void charsets()
    {
        QFETCH(QByteArray, ics);
        QFETCH(QString, summary);
        QFETCH(int, warningLine);
        QFETCH(QString, warning);

        const IcsSplitResult result = IcsFile::split(ics);
        QCOMPARE(result.payloads.size(), 1);
        const QByteArray payload = result.payloads.first().payload;
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)utf8.decode(payload);
        QVERIFY2(!utf8.hasError(), payload.constData());
        // Once the text is converted, a CHARSET parameter left behind would describe the bytes
        // wrongly.
        QVERIFY(!payload.contains("CHARSET"));
        QCOMPARE(Incidence::fromPayload(payload).summary(), summary);
        if (warningLine == 0) {
            QVERIFY(result.problems.isEmpty());
        } else {
            // Exactly one problem is allowed, however many lines needed the guess.
            QCOMPARE(result.problems.size(), 1);
            QCOMPARE(result.problems.first().line, warningLine);
            QCOMPARE(result.problems.first().severity, IcsProblem::Severity::Warning);
            QVERIFY2(result.problems.first().message.contains(warning), qPrintable(result.problems.first().message));
        }
    }

    // Joins the payloads of a split and splits the result again, with two complications added: an
    // entry that cannot be parsed and a repeated payload.
    void joinsPayloads()
    {
        const IcsSplitResult split = IcsFile::split(TwoCalendars);
        QList<QByteArray> payloads;
        for (const IcsPayload &p : split.payloads)
            payloads.append(p.payload);
        payloads.append("not a payload");
        // Four entries go in: series, task, the unreadable one and the series again. The zone is
        // needed by both copies of the series but may be written only once.
        const QByteArray joined = IcsFile::join(payloads + QList<QByteArray>{split.payloads.first().payload});
        QCOMPARE(joined.count("BEGIN:VTIMEZONE"), 1);
        QVERIFY(joined.startsWith("BEGIN:VCALENDAR"));
        const IcsSplitResult again = IcsFile::split(joined);
        // Back to two payloads in the old order: the unreadable entry leaves no trace among them,
        // and the repeated series falls together with the first by its UID.
        QCOMPARE(again.payloads.size(), 2);
        QCOMPARE(again.payloads.at(0).uid, u"series"_s);
        QCOMPARE(again.payloads.at(1).uid, u"task"_s);
        // The joined copy of the series repeats its components; the split reports, not doubles them.
        QVERIFY(!again.problems.isEmpty());
        QCOMPARE(Incidence::fromPayload(again.payloads.at(0).payload).overrides().size(), 1);
    }
};

QTEST_GUILESS_MAIN(IcsFileTest)
#include "tst_icsfile.moc"
