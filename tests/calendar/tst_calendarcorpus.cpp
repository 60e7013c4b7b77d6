// Real calendars from other projects' test data: a few with occurrences checked by hand, and
// every .ics of the corpus read, expanded and written back without a crash.

#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <calendar/icsfile.h>
#include <calendar/memorycalendar.h>
#include <calendar/occurrenceiterator.h>

using namespace Qt::StringLiterals;
using namespace Calendar;

namespace
{
QString corpusDir()
{
    return qEnvironmentVariable("CORVEL_SOURCE_DIR") + u"/../shared/corpora/ics"_s;
}

QByteArray readCorpus(const QString &relative)
{
    QFile file(corpusDir() + u'/' + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Occurrences as "start - end summary" in `zone`.
QStringList occurrences(const QByteArray &ics, const QTimeZone &zone, const QDateTime &from, const QDateTime &to)
{
    MemoryCalendar calendar(zone);
    for (const IcsPayload &payload : IcsFile::split(ics).payloads)
        calendar.addIncidence(Incidence::fromPayload(payload.payload));
    QStringList result;
    OccurrenceIterator it(calendar, from, to);
    while (it.hasNext()) {
        it.next();
        const QString format = it.incidence().allDay() ? u"yyyy-MM-dd"_s : u"yyyy-MM-dd HH:mm"_s;
        result.append(it.occurrenceStartDate().toTimeZone(zone).toString(format) + u" - "_s +
                      it.occurrenceEndDate().toTimeZone(zone).toString(format) + u' ' + it.incidence().summary());
    }
    return result;
}

QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}
} // namespace

class CorpusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!QFile::exists(corpusDir()))
            QSKIP(qPrintable(u"No iCalendar corpus at %1"_s.arg(corpusDir())));
    }

    void handChecked_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");

        QStringList tuesdays;
        for (const char *day : {"2012-03-27", "2012-04-24", "2012-05-08", "2012-05-15", "2012-05-22", "2012-06-05",
                                "2012-06-12", "2012-06-19", "2012-06-26", "2012-07-03"})
            tuesdays.append(u"%1 10:00 - %1 18:00 A Recurring event with multiple exdates, one per line."_s.arg(
                QLatin1StringView(day)));
        // Weekly on Tuesdays until 3 July 08:00 UTC (10:00 in Vienna, so included), five
        // Tuesdays excluded by EXDATEs on lines of their own.
        QTest::newRow("EXDATE on separate lines")
            << u"python-icalendar/events/event_with_recurrence_exdates_on_different_lines.ics"_s
            << QByteArray("Europe/Vienna") << u"2012-03-01T00:00:00Z"_s << u"2012-08-01T00:00:00Z"_s << tuesdays;
        // Daily at 04:00 in Berlin for three days; the second one edited in place.
        QTest::newRow("moved instance (RECURRENCE-ID)")
            << u"recurring-ical-events/three_events_one_edited.ics"_s << QByteArray("Europe/Berlin")
            << u"2019-03-17T00:00:00Z"_s << u"2019-03-25T00:00:00Z"_s
            << QStringList{u"2019-03-18 04:00 - 2019-03-18 05:00 test7"_s,
                           u"2019-03-19 04:00 - 2019-03-19 05:00 test7 - edited"_s,
                           u"2019-03-20 04:00 - 2019-03-20 05:00 test7"_s};
        // Weekly at 00:30 Berlin time, eight times; two excluded by UTC EXDATEs (23:30 UTC of
        // the day before). The series crosses the change to summer time on 31 March: the local
        // time stays 00:30, UTC moves from 23:30 to 22:30.
        QTest::newRow("series across a DST change, UTC exclusions")
            << u"recurring-ical-events/each_week_but_two_deleted.ics"_s << QByteArray("UTC")
            << u"2019-03-01T00:00:00Z"_s << u"2019-05-01T00:00:00Z"_s
            << QStringList{
                   u"2019-03-03 23:30 - 2019-03-04 00:00 test6"_s, u"2019-03-17 23:30 - 2019-03-18 00:00 test6"_s,
                   u"2019-03-31 22:30 - 2019-03-31 23:00 test6"_s, u"2019-04-07 22:30 - 2019-04-07 23:00 test6"_s,
                   u"2019-04-14 22:30 - 2019-04-14 23:00 test6"_s, u"2019-04-21 22:30 - 2019-04-21 23:00 test6"_s};
        // A seven-day all-day event every other Monday until 1 August; the 15 July one moved to
        // 2-8 July by a date RECURRENCE-ID. (The file repeats the master; the copy is dropped.)
        QTest::newRow("all-day multi-day series with a moved week")
            << u"recurring-ical-events/issue_148_edge_case_1.ics"_s << QByteArray("Europe/Berlin")
            << u"2024-06-30T00:00:00Z"_s << u"2024-08-10T00:00:00Z"_s
            << QStringList{u"2024-07-01 - 2024-07-07 test123"_s,
                           u"2024-07-02 - 2024-07-08 test123 - edited event!!!!"_s,
                           u"2024-07-29 - 2024-08-04 test123"_s};
        // Floating 21:00-22:45 in a calendar whose X-WR-TIMEZONE is Brussels (summer time).
        QTest::newRow("X-WR-TIMEZONE with floating times")
            << u"recurring-ical-events/issue_86_x_wr_timezone_without_time_zone_in_dt.ics"_s << QByteArray("UTC")
            << u"2021-09-16T00:00:00Z"_s << u"2021-09-17T00:00:00Z"_s
            << QStringList{u"2021-09-16 19:00 - 2021-09-16 20:45 Summary"_s};
    }

    void handChecked()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, zone);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        const QByteArray ics = readCorpus(file);
        QVERIFY2(!ics.isEmpty(), qPrintable(file));
        QCOMPARE(occurrences(ics, QTimeZone(zone), at(from), at(to)), expected);
    }

    // Every file: split, read, expanded over two windows, written and read again.
    void everyFile_data()
    {
        QTest::addColumn<QString>("path");
        QDirIterator it(corpusDir(), {u"*.ics"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(path.mid(corpusDir().size() + 1))) << path;
        }
    }

    void everyFile()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const IcsSplitResult split = IcsFile::split(file.readAll());
        MemoryCalendar calendar(QTimeZone("Europe/Berlin"));
        for (const IcsPayload &payload : split.payloads) {
            QString error;
            const Incidence incidence = Incidence::fromPayload(payload.payload, &error);
            QVERIFY2(!incidence.isNull(), qPrintable(error));
            QCOMPARE(incidence.uid(), payload.uid);
            const Incidence again = Incidence::fromPayload(incidence.toPayload());
            QCOMPARE(again.uid(), incidence.uid());
            QCOMPARE(again.summary(), incidence.summary());
            QCOMPARE(again.dtStart(), incidence.dtStart());
            calendar.addIncidence(incidence);
        }
        for (const auto &[from, to] : {std::pair{u"1997-01-01T00:00:00Z"_s, u"1998-01-01T00:00:00Z"_s},
                                       std::pair{u"2026-01-01T00:00:00Z"_s, u"2026-03-01T00:00:00Z"_s}}) {
            OccurrenceIterator it(calendar, at(from), at(to));
            QDateTime previous;
            while (it.hasNext()) {
                it.next();
                QVERIFY(it.occurrenceStartDate().isValid());
                QVERIFY(it.occurrenceEndDate() >= it.occurrenceStartDate());
                if (previous.isValid())
                    QVERIFY(it.occurrenceStartDate() >= previous);
                previous = it.occurrenceStartDate();
            }
        }
        for (const IcsProblem &problem : split.problems)
            QVERIFY(problem.line >= 1 && !problem.message.isEmpty());
    }
};

QTEST_GUILESS_MAIN(CorpusTest)
#include "tst_calendarcorpus.moc"
