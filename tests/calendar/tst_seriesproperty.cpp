// Properties set on a whole series (setSeriesCustomProperty): seen on the master and on
// every override, written once per component, independent between copies, and kept apart
// from the master's own value of the same name.

#include <calendar/incidence.h>
#include <calendar/memorycalendar.h>
#include <calendar/occurrenceiterator.h>

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace Calendar;

namespace
{
// Expects bare \n in the text: a \r\n already there would become \r\r\n. The argument is taken by
// value, so the replacement works on a copy.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Daily at 08:00 UTC on 14, 15 and 16 October 2026, with the second day moved to 15:00 by an
// override. Only the master has an X-TAG, so a tag seen on the override can only come from a
// series-wide set.
const QByteArray sSeries = crlf("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\n"
                                "BEGIN:VEVENT\nUID:s\nDTSTAMP:20260101T000000Z\nSUMMARY:Series\n"
                                "DTSTART:20261014T080000Z\nRRULE:FREQ=DAILY;COUNT=3\nX-TAG:from the file\nEND:VEVENT\n"
                                "BEGIN:VEVENT\nUID:s\nDTSTAMP:20260101T000000Z\nSUMMARY:Moved\n"
                                "RECURRENCE-ID:20261015T080000Z\nDTSTART:20261015T150000Z\nEND:VEVENT\n"
                                "END:VCALENDAR\n");

// The tag of every occurrence in the series' three days, in start order.
QStringList occurrenceTags(const Incidence &incidence)
{
    MemoryCalendar calendar(QTimeZone::utc());
    calendar.addIncidence(incidence);
    QStringList tags;
    const QDateTime from(QDate(2026, 10, 14), QTime(0, 0), QTimeZone::utc());
    // The window runs from 14 October 00:00 to 17 October 00:00 UTC, which takes in all three
    // starts, the moved one included.
    OccurrenceIterator it(calendar, from, from.addDays(3));
    while (it.hasNext()) {
        it.next();
        // The summary shows which component answered for the occurrence: "Series" for the master,
        // "Moved" for the override.
        tags.append(it.incidence().summary() + u'=' + it.incidence().customProperty("X-TAG"));
    }
    return tags;
}
} // namespace

class SeriesPropertyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyComponentCarriesIt()
    {
        Incidence series = Incidence::fromPayload(sSeries);
        // Set in lower case, then read as X-TAG and X-Tag and written as X-TAG: the case of the
        // name must not matter.
        series.setSeriesCustomProperty("x-tag", u"42"_s);
        QCOMPARE(series.customProperty("X-TAG"), u"42"_s);
        QCOMPARE(series.overrides().value(0).customProperty("X-Tag"), u"42"_s);
        QCOMPARE(occurrenceTags(series), (QStringList{u"Series=42"_s, u"Moved=42"_s, u"Series=42"_s}));
        // Written into each component once, replacing what the file had.
        const QByteArray written = series.toPayload();
        // One for the master and one for the override; the three occurrences share these two
        // components.
        QCOMPARE(written.count("X-TAG:42"), 2);
        QVERIFY(!written.contains("from the file"));
        const Incidence reread = Incidence::fromPayload(written);
        QCOMPARE(occurrenceTags(reread), (QStringList{u"Series=42"_s, u"Moved=42"_s, u"Series=42"_s}));
    }

    void copiesAreIndependent()
    {
        const Incidence original = Incidence::fromPayload(sSeries);
        Incidence tagged = original;
        tagged.setSeriesCustomProperty("X-TAG", u"1"_s);
        // Copied after the series value is set, so the next call would show up in tagged if the
        // two copies shared that value.
        Incidence other = tagged;
        other.setSeriesCustomProperty("X-TAG", u"2"_s);
        QCOMPARE(original.customProperty("X-TAG"), u"from the file"_s);
        QCOMPARE(tagged.customProperty("X-TAG"), u"1"_s);
        QCOMPARE(other.customProperty("X-TAG"), u"2"_s);
        QVERIFY(original.toPayload().contains("X-TAG:from the file"));
    }

    // The master's own value changes after the series' one: the overrides keep the series'.
    void ownValueAfterSeriesValue_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("master");
        QTest::newRow("set") << false << u"own"_s;
        // The null string compares equal to an empty one: after the removal the master must show
        // neither the series' value nor the one from the file.
        QTest::newRow("removed") << true << QString();
    }
    void ownValueAfterSeriesValue()
    {
        QFETCH(bool, remove);
        QFETCH(QString, master);
        Incidence series = Incidence::fromPayload(sSeries);
        series.setSeriesCustomProperty("X-TAG", u"series"_s);
        if (remove) {
            series.removeCustomProperty("X-TAG");
        } else {
            series.setCustomProperty("X-TAG", u"own"_s);
        }
        QCOMPARE(series.customProperty("X-TAG"), master);
        QCOMPARE(series.overrides().value(0).customProperty("X-TAG"), u"series"_s);
        const QByteArray written = series.toPayload();
        // Only the override still writes the series' value; the master writes its own, or none
        // once removed.
        QCOMPARE(written.count("X-TAG:series"), 1);
        QCOMPARE(written.count("X-TAG:own"), remove ? 0 : 1);
    }

    void refusedWithoutPrefix()
    {
        Incidence series = Incidence::fromPayload(sSeries);
        series.setSeriesCustomProperty("TAG", u"1"_s);
        QVERIFY(series.customProperty("TAG").isEmpty());
        // The search would also match inside "X-TAG:1", but the master's X-TAG holds "from the
        // file", so a match could only come from the refused call.
        QVERIFY(!series.toPayload().contains("TAG:1"));
    }
};

QTEST_GUILESS_MAIN(SeriesPropertyTest)
#include "tst_seriesproperty.moc"
