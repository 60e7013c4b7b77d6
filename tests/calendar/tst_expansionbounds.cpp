// Recurrence rules that ask for absurd amounts of instances: reading a calendar that holds
// them must answer, with bounded memory, and say once what it cut. The memory of this process
// is watched while each calendar is read, and the test ends at once if it grows past a
// generous bound.

#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <calendar/memorycalendar.h>
#include <calendar/occurrenceiterator.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace Qt::StringLiterals;
using namespace Calendar;

namespace
{
// Far above what a bounded reading needs (the sanitizers keep freed memory for a while), far
// below what an unbounded one reaches within seconds.
constexpr qint64 MemoryLimitKb = 1024 * 1024;
// What one calendar object keeps for a period, and one reading in all.
constexpr int ObjectInstances = 100000;
constexpr int ReadingOccurrences = 250000;

qint64 residentKb()
{
    QFile file(u"/proc/self/status"_s);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Ends the process when its resident memory grows past the limit over what it was when the
// watch began, and remembers the highest growth it saw.
class MemoryWatch
{
public:
    MemoryWatch()
        : mBaseline(residentKb())
        , mThread([this] { watch(); })
    { }
    ~MemoryWatch()
    {
        mStop = true;
        mThread.join();
    }
    qint64 baseline() const { return mBaseline; }
    qint64 peakGrowthKb() const { return qMax<qint64>(mPeak, residentKb() - mBaseline); }

private:
    void watch()
    {
        while (!mStop) {
            const qint64 growth = residentKb() - mBaseline;
            mPeak = qMax<qint64>(mPeak, growth);
            if (growth > MemoryLimitKb) {
                std::fprintf(stderr, "FATAL: resident memory grew by %lld kB while reading one calendar\n",
                             static_cast<long long>(growth));
                std::abort();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    const qint64 mBaseline;
    std::atomic<qint64> mPeak{0};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// The calendar library's warnings, for counting the cut lines.
QStringList gWarnings;
QtMessageHandler gPreviousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "corvel.calendar") == 0)
        gWarnings.append(message);
    else
        gPreviousHandler(type, context, message);
}

qsizetype countContaining(const QString &text)
{
    return std::count_if(gWarnings.cbegin(), gWarnings.cend(), [&](const QString &w) { return w.contains(text); });
}

QByteArray calendarEvent(const QByteArray &uid, const QByteArray &start, const QByteArray &lines)
{
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\nBEGIN:VEVENT\nUID:" + uid +
        "\nDTSTAMP:20260101T000000Z\nDTSTART:" + start + "\nSUMMARY:" + uid + "\n" + lines +
        "END:VEVENT\nEND:VCALENDAR\n";
    text.replace("\n", "\r\n");
    return text;
}

QByteArray numbers(int first, int last)
{
    QByteArray list;
    for (int i = first; i <= last; ++i)
        list += (i > first ? "," : "") + QByteArray::number(i);
    return list;
}

const QDateTime NewYear(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());

struct Reading
{
    QList<QDateTime> starts;
    QStringList summaries;
    qint64 growthKb = 0;
};

// Reads the calendar the way calendar_events does for the day 2026-01-01 (a week of look-back).
Reading readNewYear(const QList<QByteArray> &payloads)
{
    Reading reading;
    MemoryWatch watch;
    {
        MemoryCalendar calendar(QTimeZone::utc());
        for (const QByteArray &payload : payloads)
            calendar.addIncidence(Incidence::fromPayload(payload));
        OccurrenceIterator it(calendar, NewYear.addDays(-7), NewYear.addDays(1));
        while (it.hasNext()) {
            it.next();
            reading.starts.append(it.occurrenceStartDate());
            reading.summaries.append(it.incidence().summary());
        }
    }
    reading.growthKb = watch.peakGrowthKb();
    return reading;
}
} // namespace

class ExpansionBoundsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { gPreviousHandler = qInstallMessageHandler(collectWarnings); }
    void cleanupTestCase() { qInstallMessageHandler(gPreviousHandler); }
    void init() { gWarnings.clear(); }

    void oneObject_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("lines");
        // The first instance listed, when the rule reaches the period within the bounds.
        QTest::addColumn<QDateTime>("first");

        const QByteArray start = "20260101T000000Z";
        QTest::newRow("every second, no end") << start << QByteArray("RRULE:FREQ=SECONDLY\n") << NewYear;
        QTest::newRow("a billion seconds") << start << QByteArray("RRULE:FREQ=SECONDLY;COUNT=1000000000\n") << NewYear;
        QTest::newRow("every second until 9999")
            << start << QByteArray("RRULE:FREQ=SECONDLY;UNTIL=99991231T235959Z\n") << NewYear;
        QTest::newRow("every second listed") << start
                                             << "RRULE:FREQ=SECONDLY;BYSECOND=" + numbers(0, 59) +
                ";BYMINUTE=" + numbers(0, 59) + ";BYHOUR=" + numbers(0, 23) + "\n"
                                             << NewYear;
        QByteArray exdates;
        for (int i = 0; i < 5000; ++i)
            exdates += "EXDATE:" + NewYear.addSecs(i * 7).toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1() + "\n";
        QTest::newRow("thousands of exclusions") << start << "RRULE:FREQ=SECONDLY\n" + exdates << NewYear.addSecs(1);
        // A year whose every second is listed: the period set is never written out.
        const QByteArray everySecondOfTheYear = "RRULE:FREQ=YEARLY;BYMONTH=" + numbers(1, 12) +
            ";BYMONTHDAY=" + numbers(1, 31) + ";BYHOUR=" + numbers(0, 23) + ";BYMINUTE=" + numbers(0, 59) +
            ";BYSECOND=" + numbers(0, 59);
        QTest::newRow("yearly, every second listed") << start << everySecondOfTheYear + "\n" << NewYear;
        QTest::newRow("yearly, every second listed, last position") << start << everySecondOfTheYear + ";BYSETPOS=-1\n"
                                                                    << NewYear;
        // Counting needs every instance from DTSTART: far too many before the period.
        QTest::newRow("a billion seconds from long ago")
            << QByteArray("20000101T000000Z") << QByteArray("RRULE:FREQ=SECONDLY;COUNT=1000000000\n") << QDateTime();
    }

    void oneObject()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, lines);
        QFETCH(QDateTime, first);

        const Reading reading = readNewYear({calendarEvent("x", start, lines)});

        QVERIFY2(reading.starts.size() <= ObjectInstances, qPrintable(QString::number(reading.starts.size())));
        if (first.isValid()) {
            QVERIFY(!reading.starts.isEmpty());
            QCOMPARE(reading.starts.first(), first);
        }
        QVERIFY(std::is_sorted(reading.starts.cbegin(), reading.starts.cend()));
        QVERIFY2(reading.growthKb < MemoryLimitKb, qPrintable(QString::number(reading.growthKb)));
        // What was cut is said once, or the time ran out, which is said once too.
        QVERIFY2(countContaining(u"Recurrence of x cut"_s) + countContaining(u"expansion stopped"_s) <= 1,
                 qPrintable(gWarnings.join(u'\n')));
    }

    // A yearly rule's last position in its set: the last second of each year.
    void lastPositionOfAHugeSet()
    {
        const QByteArray rule = "RRULE:FREQ=YEARLY;BYMONTH=" + numbers(1, 12) + ";BYMONTHDAY=" + numbers(1, 31) +
            ";BYHOUR=" + numbers(0, 23) + ";BYMINUTE=" + numbers(0, 59) + ";BYSECOND=" + numbers(0, 59) +
            ";BYSETPOS=-1\n";
        MemoryCalendar calendar(QTimeZone::utc());
        calendar.addIncidence(Incidence::fromPayload(calendarEvent("y", "20250101T000000Z", rule)));
        OccurrenceIterator it(calendar, NewYear.addYears(-1), NewYear.addYears(2));
        QList<QDateTime> starts;
        while (it.hasNext()) {
            it.next();
            starts.append(it.occurrenceStartDate());
        }
        // DTSTART itself, then the last second of 2025, 2026 and 2027.
        const QList<QDateTime> expected{NewYear.addYears(-1), NewYear.addSecs(-1), NewYear.addYears(1).addSecs(-1),
                                        NewYear.addYears(2).addSecs(-1)};
        QCOMPARE(starts, expected);
    }

    // Many such objects in one calendar: the reading keeps the earliest occurrences of all, each
    // object's from its start on without a gap.
    void manyObjects()
    {
        QList<QByteArray> payloads;
        for (int i = 0; i < 15; ++i)
            payloads.append(calendarEvent("many" + QByteArray::number(i), "20260101T000000Z", "RRULE:FREQ=SECONDLY\n"));

        const Reading reading = readNewYear(payloads);

        QVERIFY2(reading.growthKb < MemoryLimitKb, qPrintable(QString::number(reading.growthKb)));
        QVERIFY(reading.starts.size() <= ReadingOccurrences);
        QVERIFY(std::is_sorted(reading.starts.cbegin(), reading.starts.cend()));
        QHash<QString, qint64> next;
        for (qsizetype i = 0; i < reading.starts.size(); ++i) {
            const qint64 expected = next.value(reading.summaries.at(i), 0);
            QCOMPARE(NewYear.secsTo(reading.starts.at(i)), expected);
            next[reading.summaries.at(i)] = expected + 1;
        }
        if (countContaining(u"expansion stopped"_s) == 0) {
            // Nothing ran out of time: every object gave its share of the earliest seconds.
            QCOMPARE(reading.starts.size(), ReadingOccurrences);
            QCOMPARE(next.size(), 15);
            QCOMPARE(countContaining(u"cut to the earliest"_s), 1);
        }
    }
};

QTEST_GUILESS_MAIN(ExpansionBoundsTest)
#include "tst_expansionbounds.moc"
