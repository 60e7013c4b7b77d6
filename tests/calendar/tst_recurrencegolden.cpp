// Recurrence expansion against the rule vectors that libical ships with its sources: each
// vector is an RRULE, a DTSTART and the instances it must give. The file is read where the
// shared corpus lies; without it the test is skipped.

#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <calendar/memorycalendar.h>
#include <calendar/occurrenceiterator.h>

using namespace Qt::StringLiterals;
using namespace Calendar;

namespace
{
struct Vector
{
    int line = 0;
    QString comment;
    QString rule;
    QString dtStart;
    QString startAt;
    QStringList instances;
    bool hasInstances = false;
};

QString corpusDir()
{
    return qEnvironmentVariable("CORVEL_SOURCE_DIR") + u"/../shared/corpora"_s;
}

QString vectorFile()
{
    return corpusDir() + u"/ics/libical/icalrecur_test.txt"_s;
}

QList<Vector> readVectors()
{
    QList<Vector> vectors;
    QFile file(vectorFile());
    if (!file.open(QIODevice::ReadOnly))
        return vectors;
    Vector current;
    int number = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        ++number;
        if (line.startsWith(u'#')) {
            if (current.rule.isEmpty())
                current.comment = line.mid(1).trimmed();
        } else if (line.startsWith(u"RRULE:")) {
            current.rule = line.mid(6);
            current.line = number;
        } else if (line.startsWith(u"DTSTART:")) {
            current.dtStart = line.mid(8);
        } else if (line.startsWith(u"START-AT:")) {
            current.startAt = line.mid(9);
        } else if (line.startsWith(u"INSTANCES:")) {
            const QString list = line.mid(10).trimmed();
            // A vector whose expectation is libical's own error text has no instances to check.
            current.hasInstances = !list.startsWith(u"***");
            current.instances = list.split(u',', Qt::SkipEmptyParts);
            vectors.append(current);
            current = Vector();
        }
    }
    return vectors;
}

QDateTime parseTime(const QString &text)
{
    if (text.size() == 8)
        return QDate::fromString(text, u"yyyyMMdd"_s).startOfDay(QTimeZone::utc());
    QString plain = text;
    plain.remove(u'Z');
    return QDateTime(QDate::fromString(plain.left(8), u"yyyyMMdd"_s), QTime::fromString(plain.mid(9), u"HHmmss"_s),
                     QTimeZone::utc());
}

QString formatLike(const QDateTime &value, const QString &dtStart)
{
    if (dtStart.size() == 8)
        return value.date().toString(u"yyyyMMdd"_s);
    const QString text = value.toUTC().toString(u"yyyyMMdd'T'HHmmss"_s);
    return dtStart.endsWith(u'Z') ? text + u'Z' : text;
}

// The occurrences of an event made of the vector, from `from` for some years past the last
// expected instance. Floating values are read in UTC, the zone of the calendar.
QStringList expand(const Vector &v, const QDateTime &from)
{
    const QByteArray payload =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:golden\r\nDTSTART:" + v.dtStart.toUtf8() +
        "\r\nRRULE:" + v.rule.toUtf8() + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    QString error;
    const Incidence incidence = Incidence::fromPayload(payload, &error);
    if (incidence.isNull())
        return {u"unreadable: "_s + error};
    MemoryCalendar calendar(QTimeZone::utc());
    calendar.addIncidence(incidence);
    const QDateTime last = v.instances.isEmpty() ? parseTime(v.dtStart) : parseTime(v.instances.last());
    QStringList result;
    OccurrenceIterator it(calendar, from, last.addYears(3));
    while (it.hasNext()) {
        it.next();
        result.append(formatLike(it.occurrenceStartDate(), v.dtStart));
    }
    return result;
}

// Vectors this engine does not take as given, with the reason.
QString skipReason(const Vector &v)
{
    if (!v.hasInstances)
        return u"libical reports this combination as unimplemented; the file gives no instances"_s;
    // DTSTART (a Sunday) is not an instance of these rules (Thursdays of week 53, every 5 or 6
    // years), so RFC 5545 leaves the set undefined. libical counts the intervals from DTSTART's
    // calendar year here, but from its week-numbering year where DTSTART is an instance (the
    // vectors "the first date belongs to 2009"); this engine always counts from the
    // week-numbering year.
    if (v.rule.contains(u"BYWEEKNO=53") && v.rule.contains(u"BYDAY=TH") && v.rule.contains(u"INTERVAL=") &&
        v.dtStart == u"20270103T000000Z")
        return u"unsynchronised DTSTART with BYWEEKNO and INTERVAL: libical's own results disagree"_s;
    return {};
}
} // namespace

class RecurrenceGoldenTest : public QObject
{
    Q_OBJECT

private:
    void vectorRows()
    {
        QTest::addColumn<int>("index");
        const QList<Vector> vectors = readVectors();
        for (qsizetype i = 0; i < vectors.size(); ++i) {
            const Vector &v = vectors.at(i);
            QTest::addRow("line %d: %s", v.line, qPrintable(v.comment.left(60))) << int(i);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QFile::exists(vectorFile()))
            QSKIP(qPrintable(u"No recurrence vectors at %1 (the shared corpus is missing)"_s.arg(vectorFile())));
        QVERIFY(readVectors().size() > 100);
    }

    // The whole series from DTSTART (or from START-AT, when the vector has one). DTSTART itself
    // is always an occurrence of the event, also where the rule alone would not produce it.
    void fromStart_data() { vectorRows(); }
    void fromStart()
    {
        QFETCH(int, index);
        const Vector v = readVectors().at(index);
        if (const QString reason = skipReason(v); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        const QDateTime from = parseTime(v.startAt.isEmpty() ? v.dtStart : v.startAt);
        QStringList expected;
        for (const QString &instance : v.instances) {
            if (parseTime(instance) >= from)
                expected.append(instance);
        }
        if (parseTime(v.dtStart) >= from && !expected.contains(v.dtStart)) {
            expected.prepend(v.dtStart);
            std::sort(expected.begin(), expected.end());
        }
        QCOMPARE(expand(v, from), expected);
    }

    // The same series asked for from its middle instance on: the expansion must not lose or
    // invent anything when it starts far from DTSTART.
    void fromMiddle_data() { vectorRows(); }
    void fromMiddle()
    {
        QFETCH(int, index);
        const Vector v = readVectors().at(index);
        if (const QString reason = skipReason(v); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        if (v.instances.size() < 3)
            QSKIP("Too few instances to start in the middle");
        const qsizetype middle = v.instances.size() / 2;
        const QStringList expected = v.instances.mid(middle);
        QCOMPARE(expand(v, parseTime(v.instances.at(middle))), expected);
    }
};

QTEST_GUILESS_MAIN(RecurrenceGoldenTest)
#include "tst_recurrencegolden.moc"
