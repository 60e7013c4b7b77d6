// Wall-clock times read in IANA zones: every hour of the days around the transitions of a
// year must come out as Qt's own zone arithmetic has them, in zones with summer time in
// either hemisphere, with half-hour and three-quarter-hour offsets, and without transitions.

#include <calendar/incidence.h>
#include <calendar/memorycalendar.h>
#include <calendar/occurrenceiterator.h>

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace Calendar;

class ZoneArithmeticTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hourlyAroundTransitions_data()
    {
        QTest::addColumn<QByteArray>("zone");
        for (const char *zone : {"Europe/Berlin", "America/New_York", "Australia/Sydney", "America/St_Johns",
                                 "Pacific/Chatham", "Asia/Kolkata", "Europe/London"}) {
            QTest::newRow(zone) << QByteArray(zone);
        }
    }
    void hourlyAroundTransitions()
    {
        QFETCH(QByteArray, zone);
        const QTimeZone tz(zone);
        QVERIFY(tz.isValid());
        // The days around each transition of 2026, or a plain week where there is none.
        QList<QDate> days;
        const QDateTime yearStart(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
        for (const QTimeZone::OffsetData &transition : tz.transitions(yearStart, yearStart.addYears(1))) {
            const QDate date = transition.atUtc.toTimeZone(tz).date();
            for (int offset = -2; offset <= 2; ++offset) {
                days.append(date.addDays(offset));
            }
        }
        if (days.isEmpty()) {
            for (int offset = 0; offset < 7; ++offset) {
                days.append(QDate(2026, 3, 1).addDays(offset));
            }
        }
        for (const QDate &date : std::as_const(days)) {
            // One event per day whose hourly occurrences cover that day (wall clock).
            const QByteArray start = date.toString(u"yyyyMMdd"_s).toLatin1() + "T000000";
            const QByteArray payload = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
                                       "UID:h\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;TZID=" +
                zone + ":" + start + "\r\nRRULE:FREQ=HOURLY;COUNT=24\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
            MemoryCalendar calendar(QTimeZone::utc());
            QVERIFY(calendar.addIncidence(Incidence::fromPayload(payload)));
            const QDateTime from = date.startOfDay(QTimeZone::utc()).addDays(-1);
            OccurrenceIterator it(calendar, from, from.addDays(3));
            QList<qint64> found;
            while (it.hasNext()) {
                it.next();
                found.append(it.occurrenceStartDate().toSecsSinceEpoch());
            }
            // What Qt's own arithmetic makes of each wall-clock hour of the day; an hour in a
            // gap lands on the next one, which then occurs once.
            QList<qint64> expected;
            for (int hour = 0; hour < 24; ++hour) {
                const qint64 instant = QDateTime(date, QTime(hour, 0), tz).toSecsSinceEpoch();
                if (!expected.contains(instant)) {
                    expected.append(instant);
                }
            }
            QCOMPARE(found, expected);
        }
    }
};

QTEST_GUILESS_MAIN(ZoneArithmeticTest)
#include "tst_zonearithmetic.moc"
