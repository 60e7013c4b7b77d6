// Cutting .ics files into one payload per UID for the importer, with the problems found and
// where, and joining payloads back into one file for the exporter.

#include <QTest>

#include <calendar/icsfile.h>
#include <calendar/incidence.h>

using namespace Qt::StringLiterals;
using namespace Calendar;

namespace
{
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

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

class IcsFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsByUid()
    {
        const IcsSplitResult result = IcsFile::split(TwoCalendars);
        QVERIFY(result.problems.isEmpty());
        QCOMPARE(result.payloads.size(), 2);

        const IcsPayload series = result.payloads.at(0);
        QCOMPARE(series.uid, u"series"_s);
        QCOMPARE(series.type, IncidenceType::Event);
        QCOMPARE(series.line, 20);
        QVERIFY(series.payload.contains("TZID:Used Zone"));
        QVERIFY(!series.payload.contains("Unused Zone"));
        QVERIFY(series.payload.contains("X-WR-TIMEZONE:Europe/Berlin"));
        const Incidence master = Incidence::fromPayload(series.payload);
        QCOMPARE(master.summary(), u"master"_s);
        QCOMPARE(master.overrides().size(), 1);
        QCOMPARE(master.overrides().first().summary(), u"moved"_s);

        const IcsPayload task = result.payloads.at(1);
        QCOMPARE(task.uid, u"task"_s);
        QCOMPARE(task.type, IncidenceType::Todo);
        QCOMPARE(task.line, 26);
        QVERIFY(task.payload.contains("X-UNKNOWN-THING:stays"));
        QVERIFY(!task.payload.contains("VTIMEZONE"));
    }

    void reportsBrokenParts_data()
    {
        QTest::addColumn<QByteArray>("ics");
        QTest::addColumn<int>("payloads");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");

        QTest::newRow("broken property dropped, event kept")
            << crlf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20261014T100000Z\nRRULE:FREQ=SOMETIMES\n"
                    "END:VEVENT\nEND:VCALENDAR\n")
            << 1 << false << 2 << u"RRULE"_s;
        QTest::newRow("event without DTSTART skipped")
            << crlf("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:a\nSUMMARY:x\nEND:VEVENT\nEND:VCALENDAR\n") << 0
            << true << 3 << u"DTSTART"_s;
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
        QTest::newRow("unsupported component")
            << crlf("BEGIN:VCALENDAR\nBEGIN:VFREEBUSY\nUID:f\nEND:VFREEBUSY\nEND:VCALENDAR\n") << 0 << false << 2
            << u"VFREEBUSY skipped"_s;
        QTest::newRow("text outside components")
            << crlf("garbage\nBEGIN:VTODO\nUID:t\nEND:VTODO\n") << 1 << false << 1 << u"outside"_s;
        QTest::newRow("not a calendar at all")
            << crlf("BEGIN:VCARD\nFN:Ann\nEND:VCARD\n") << 0 << true << 1 << u"not a calendar"_s;
    }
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
        for (const IcsProblem &problem : result.problems) {
            if (problem.message.contains(message)) {
                found = true;
                QCOMPARE(problem.line, line);
                QCOMPARE(problem.severity == IcsProblem::Severity::Error, error);
            }
        }
        QVERIFY2(found, qPrintable(message));
        for (const IcsPayload &payload : result.payloads) {
            QVERIFY(!Incidence::fromPayload(payload.payload).isNull());
            QVERIFY(!payload.payload.contains("X-LIC-ERROR"));
        }
    }

    void joinsPayloads()
    {
        const IcsSplitResult split = IcsFile::split(TwoCalendars);
        QList<QByteArray> payloads;
        for (const IcsPayload &p : split.payloads)
            payloads.append(p.payload);
        payloads.append("not a payload");
        const QByteArray joined = IcsFile::join(payloads + QList<QByteArray>{split.payloads.first().payload});
        QCOMPARE(joined.count("BEGIN:VTIMEZONE"), 1);
        QVERIFY(joined.startsWith("BEGIN:VCALENDAR"));
        const IcsSplitResult again = IcsFile::split(joined);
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
