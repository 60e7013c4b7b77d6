// The cache of parsed payloads: what it returns must be what Incidence::fromPayload gives
// for the same bytes, whatever was cached before, and every caller gets a copy of its own.

#include <calendar/event.h>
#include <calendar/incidencecache.h>
#include <calendar/memorycalendar.h>
#include <calendar/occurrenceiterator.h>

#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <atomic>
#include <vector>

using namespace Qt::StringLiterals;
using namespace Calendar;

namespace
{
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

QByteArray eventPayload(const QByteArray &summary, const QByteArray &extra = {})
{
    return crlf("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\nBEGIN:VEVENT\nUID:cache-1\n"
                "DTSTAMP:20260101T000000Z\nDTSTART;TZID=Europe/Berlin:20261014T090000\n"
                "DTEND;TZID=Europe/Berlin:20261014T100000\nSUMMARY:" +
                summary + "\n" + extra + "END:VEVENT\n" +
                "BEGIN:VTIMEZONE\nTZID:Europe/Berlin\nBEGIN:STANDARD\nTZOFFSETFROM:+0200\nTZOFFSETTO:+0100\n"
                "DTSTART:19701025T030000\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\nEND:STANDARD\n"
                "BEGIN:DAYLIGHT\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\nDTSTART:19700329T020000\n"
                "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\nEND:DAYLIGHT\nEND:VTIMEZONE\nEND:VCALENDAR\n");
}
} // namespace

class IncidenceCacheTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiesAreIndependent()
    {
        IncidenceCache cache;
        const QByteArray payload = eventPayload("Review");
        Incidence first = cache.incidence(7, payload);
        QCOMPARE(first.summary(), u"Review"_s);
        first.setSeriesCustomProperty("X-SERIES", u"1"_s);
        const Incidence tagged = cache.incidence(7, payload);
        QVERIFY(tagged.customProperty("X-SERIES").isEmpty());
        first.setSummary(u"Changed by the first reader"_s);
        first.setCustomProperty("X-TAG", u"1"_s);
        const Incidence second = cache.incidence(7, payload);
        QCOMPARE(second.summary(), u"Review"_s);
        QVERIFY(second.customProperty("X-TAG").isEmpty());
        QCOMPARE(first.customProperty("X-SERIES"), u"1"_s);
        QCOMPARE(cache.count(), 1);
    }

    // Other bytes under a known key are parsed again: the entry is never stale.
    void changedBytesAreReadAgain()
    {
        IncidenceCache cache;
        QCOMPARE(cache.incidence(7, eventPayload("Before")).summary(), u"Before"_s);
        QCOMPARE(cache.incidence(7, eventPayload("After")).summary(), u"After"_s);
        QCOMPARE(cache.incidence(8, eventPayload("Before")).summary(), u"Before"_s);
        QCOMPARE(cache.count(), 2);
        IncidenceType type = IncidenceType::Todo;
        QVERIFY(cache.type(7, eventPayload("After"), &type));
        QCOMPARE(type, IncidenceType::Event);
    }

    // A reader of stored bytes gets the entry's own copy only for the very bytes it holds;
    // read with those, the entry answers as it would for a copy of them.
    void keptPayloadOnlyForTheSameBytes()
    {
        IncidenceCache cache;
        QVERIFY(cache.keptPayload(7, eventPayload("Before")).isNull());
        const QByteArray before = eventPayload("Before");
        QCOMPARE(cache.incidence(7, before).summary(), u"Before"_s);
        const QByteArray kept = cache.keptPayload(7, eventPayload("Before"));
        QCOMPARE(kept, before);
        QCOMPARE(kept.constData(), before.constData());
        QVERIFY(cache.keptPayload(7, eventPayload("After")).isNull());
        QVERIFY(cache.keptPayload(8, eventPayload("Before")).isNull());
        QCOMPARE(cache.incidence(7, kept).summary(), u"Before"_s);
        QCOMPARE(cache.parses(), 1);

        // Other bytes of the same length replace the entry: the old ones are kept no more.
        const QByteArray after = eventPayload("Befor!");
        QCOMPARE(after.size(), before.size());
        QCOMPARE(cache.incidence(7, after).summary(), u"Befor!"_s);
        QVERIFY(cache.keptPayload(7, before).isNull());
        QCOMPARE(cache.incidence(7, kept).summary(), u"Before"_s);
    }

    void unreadablePayloads()
    {
        IncidenceCache cache;
        for (int round = 0; round < 2; ++round) {
            QVERIFY(cache.incidence(3, "not a calendar").isNull());
            QVERIFY(!cache.type(3, "not a calendar", nullptr));
        }
        QVERIFY(cache.incidence(3, QByteArray()).isNull());
    }

    // The kept copies leave out the definitions of IANA zones; times read the same, and
    // writing the object back restores the definition.
    void ianaDefinitionsComeBackOnWrite()
    {
        IncidenceCache cache;
        const QByteArray payload = eventPayload("Zoned");
        const Event direct(Incidence::fromPayload(payload));
        const Event cached(cache.incidence(1, payload));
        QCOMPARE(cached.dtStart(), direct.dtStart());
        QCOMPARE(cached.dtEnd(), direct.dtEnd());
        QCOMPARE(cached.dtStart().timeZone().id(), QByteArray("Europe/Berlin"));
        const QByteArray written = cached.toPayload();
        QCOMPARE(written.count("BEGIN:VTIMEZONE"), 1);
        QVERIFY(written.contains("TZID:Europe/Berlin\r\n"));
        QCOMPARE(Event(Incidence::fromPayload(written)).dtStart(), direct.dtStart());
    }

    // A definition the model cannot generate (an unknown name) is the only way to read
    // the time, so it stays.
    void customDefinitionsStay()
    {
        IncidenceCache cache;
        const QByteArray payload = crlf("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\n"
                                        "BEGIN:VTIMEZONE\nTZID:Office Time\nBEGIN:STANDARD\nTZOFFSETFROM:+0530\n"
                                        "TZOFFSETTO:+0530\nDTSTART:19700101T000000\nEND:STANDARD\nEND:VTIMEZONE\n"
                                        "BEGIN:VEVENT\nUID:office\nDTSTAMP:20260101T000000Z\n"
                                        "DTSTART;TZID=Office Time:20261014T090000\nSUMMARY:Office\nEND:VEVENT\n"
                                        "END:VCALENDAR\n");
        const Incidence cached = cache.incidence(1, payload);
        QCOMPARE(cached.dtStart().toUTC(), QDateTime(QDate(2026, 10, 14), QTime(3, 30), QTimeZone::utc()));
        QVERIFY(cached.toPayload().contains("TZID:Office Time\r\n"));
    }

    void capacityBoundsTheEntries()
    {
        IncidenceCache cache(1024 * 1024);
        const QByteArray payload = eventPayload("Bounded");
        for (qint64 key = 0; key < 2000; ++key) {
            QVERIFY(!cache.incidence(key, payload).isNull());
        }
        QVERIFY(cache.count() < 2000);
        QVERIFY(cache.count() > 0);
        QVERIFY(cache.cost() <= cache.capacity());
        cache.setCapacity(cache.capacity() / 2);
        QVERIFY(cache.cost() <= cache.capacity());
        cache.clear();
        QCOMPARE(cache.count(), 0);
        QCOMPARE(cache.cost(), 0);
        cache.incidence(1, payload);
        cache.remove(1);
        QCOMPARE(cache.count(), 0);
    }

    // A calendar larger than the room, read whole in the same order again and again (as the
    // calendar tools do): most of it is still found. Evicting the least recently used entry
    // would evict, at every read, the one needed next and parse everything again.
    void largerThanTheRoom()
    {
        const QByteArray payload = eventPayload("Large");
        IncidenceCache cache(0);
        QVERIFY(!cache.incidence(0, payload).isNull());
        QCOMPARE(cache.count(), 0); // nothing fits in no room
        // Room for half of the calendar.
        constexpr qint64 keys = 1000;
        cache.setCapacity(keys / 2 * (payload.size() * 4 + 1024));
        for (qint64 key = 0; key < keys; ++key) {
            cache.incidence(key, payload);
        }
        const qsizetype firstPass = cache.parses();
        QCOMPARE(firstPass, qsizetype(keys) + 1);
        for (int pass = 0; pass < 3; ++pass) {
            for (qint64 key = 0; key < keys; ++key) {
                QCOMPARE(cache.incidence(key, payload).summary(), u"Large"_s);
            }
        }
        const qsizetype reparsed = (cache.parses() - firstPass) / 3;
        // About the half that does not fit; all of it, were the least recently used evicted.
        QVERIFY2(reparsed < keys * 6 / 10, qPrintable(QString::number(reparsed)));
    }

    // Readers on several threads at once, each with its own copies of the same entries:
    // every one sees whole, right incidences (the sanitizer build reports any race).
    void concurrentReaders()
    {
        IncidenceCache cache;
        QList<QByteArray> payloads;
        for (int i = 0; i < 50; ++i) {
            payloads.append(eventPayload("Event " + QByteArray::number(i), "RRULE:FREQ=DAILY;COUNT=5\n"));
        }
        std::atomic<int> wrong{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back(QThread::create([&] {
                for (int round = 0; round < 20; ++round) {
                    MemoryCalendar calendar(QTimeZone("Europe/Berlin"));
                    for (int i = 0; i < payloads.size(); ++i) {
                        Incidence incidence = cache.incidence(i, payloads.at(i));
                        incidence.setCustomProperty("X-ROUND", QString::number(round));
                        if (incidence.summary() != u"Event %1"_s.arg(i)) {
                            ++wrong;
                        }
                        calendar.addIncidence(incidence);
                    }
                    const QDateTime from(QDate(2026, 10, 14), QTime(0, 0), QTimeZone("Europe/Berlin"));
                    OccurrenceIterator it(calendar, from, from.addDays(7));
                    int occurrences = 0;
                    while (it.hasNext()) {
                        it.next();
                        ++occurrences;
                    }
                    if (occurrences != 5 * payloads.size()) {
                        ++wrong;
                    }
                }
            }));
            threads.back()->start();
        }
        for (const auto &thread : threads) {
            QVERIFY(thread->wait(60000));
        }
        QCOMPARE(wrong.load(), 0);
    }
};

QTEST_GUILESS_MAIN(IncidenceCacheTest)
#include "tst_incidencecache.moc"
