// corvelctl importing and exporting calendars, run as a separate process on a store of its
// own: a hand-made file with a series, its exclusion and moved instance, a to-do, a journal
// entry, a broken component and a cut-off end; where each kind goes; the export read back;
// and every .ics file of the shared corpus.

#include <corvel/corvelcalendarutils.h>
#include <corvel/corvelcollectioncreatejob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelrecursiveitemfetchjob.h>
#include <corvel/corvelstore.h>

#include <calendar/icsfile.h>
#include <calendar/incidence.h>

#include "corvelctlstoretestutils.h"
#include "corvelctltestutils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace CtlTest;

namespace
{
// The default calendar of a new store.
const QString sCalendar = u"2"_s;

QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Lines 1-3 the calendar, 4-13 the series, 14-21 its moved instance, 22-25 a VEVENT whose
// start does not read, 26-30 a to-do, 31-35 a journal entry, 36-40 an event cut off by the
// end of the file in its DTEND (what was read of it, up to its start, is kept).
const QByteArray sMixed = crlf("BEGIN:VCALENDAR\n"
                               "VERSION:2.0\n"
                               "PRODID:-//test//EN\n"
                               "BEGIN:VEVENT\n"
                               "UID:weekly\n"
                               "DTSTAMP:20260101T000000Z\n"
                               "SUMMARY:Weekly review\n"
                               "DTSTART;TZID=Europe/Berlin:20261005T090000\n"
                               "DTEND;TZID=Europe/Berlin:20261005T100000\n"
                               "RRULE:FREQ=WEEKLY;COUNT=4\n"
                               "EXDATE;TZID=Europe/Berlin:20261012T090000\n"
                               "X-KEEP:me\n"
                               "END:VEVENT\n"
                               "BEGIN:VEVENT\n"
                               "UID:weekly\n"
                               "DTSTAMP:20260101T000000Z\n"
                               "SUMMARY:Weekly review (moved)\n"
                               "RECURRENCE-ID;TZID=Europe/Berlin:20261019T090000\n"
                               "DTSTART;TZID=Europe/Berlin:20261020T140000\n"
                               "DTEND;TZID=Europe/Berlin:20261020T150000\n"
                               "END:VEVENT\n"
                               "BEGIN:VEVENT\n"
                               "UID:broken\n"
                               "DTSTART:not a time\n"
                               "END:VEVENT\n"
                               "BEGIN:VTODO\n"
                               "UID:todo\n"
                               "SUMMARY:File taxes\n"
                               "DUE;VALUE=DATE:20261031\n"
                               "END:VTODO\n"
                               "BEGIN:VJOURNAL\n"
                               "UID:journal\n"
                               "SUMMARY:Diary\n"
                               "DTSTART;VALUE=DATE:20261014\n"
                               "END:VJOURNAL\n"
                               "BEGIN:VEVENT\n"
                               "UID:cut\n"
                               "SUMMARY:Cut off\n"
                               "DTSTART:20261014T100000Z\n"
                               "DTEND:2026101");

// "<collection id> <kind> <uid>" of every calendar item of the store, sorted.
QStringList storedIncidences()
{
    Corvel::Item::List items;
    auto *job = new Corvel::RecursiveItemFetchJob(
        Corvel::Collection::root(),
        {QString(Calendar::EventMimeType), QString(Calendar::TodoMimeType), QString(Calendar::JournalMimeType)});
    job->fetchScope().fetchFullPayload();
    job->start();
    runJob(job, [&](Corvel::RecursiveItemFetchJob *done) { items = done->items(); });
    QStringList result;
    for (const Corvel::Item &item : std::as_const(items)) {
        const Calendar::Incidence incidence = Corvel::CalendarUtils::incidence(item);
        result.append(u"%1 %2 %3"_s.arg(QString::number(item.parentCollection().id()),
                                        item.mimeType().section(u'-', -1),
                                        incidence.isNull() ? u"(unreadable)"_s : incidence.uid()));
    }
    result.sort();
    return result;
}
} // namespace

class CorvelCtlCalendarTest : public QObject, private CtlFolder
{
    Q_OBJECT
private:
    // corvelctl makes calendars of all three kinds; one for events alone comes from the store.
    QString eventsOnlyCalendar(const QString &name, const QString &resource)
    {
        Corvel::Collection collection;
        collection.setName(name);
        collection.setParentCollection(Corvel::Collection::root());
        collection.setContentMimeTypes({QString(Calendar::EventMimeType)});
        collection.setRights(Corvel::Collection::Right::AllRights);
        collection.setResource(resource);
        auto *job = new Corvel::CollectionCreateJob(collection);
        job->setIgnoreCollectionRights(true);
        QString id;
        runJob(job, [&](Corvel::CollectionCreateJob *done) { id = QString::number(done->collection().id()); });
        return id;
    }

private Q_SLOTS:
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        // This process reads the store that the corvelctl runs of this test write.
        Corvel::Store::setDatabasePath(storePath());
    }

    void cleanup()
    {
        Corvel::Store::waitForIdle();
        Corvel::Store::setDatabasePath(QString());
    }

    // What reads is imported, one item per UID with its overrides; the broken component is
    // reported and left out, the cut-off one kept without its broken end, each reported with
    // the file and its line.
    void brokenAndTruncatedFile()
    {
        const QString path = writeFile(u"mixed.ics"_s, sMixed);
        const Run run = ctl({u"import"_s, u"--collection"_s, sCalendar, path});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, u"%1: 4 imported, 1 failed\n"_s.arg(path));
        QVERIFY2(run.err.contains(u"%1:22: VEVENT without a readable DTSTART skipped"_s.arg(path)),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(u"%1:36: warning: "_s.arg(path)), qPrintable(run.err));
        QCOMPARE(storedIncidences(),
                 (QStringList{u"2 event cut"_s, u"2 event weekly"_s, u"2 journal journal"_s, u"2 todo todo"_s}));

        // The series is stored whole: its override and the properties nobody reads.
        Corvel::Item::List items;
        auto *fetch = new Corvel::ItemFetchJob(Corvel::Collection(sCalendar.toLongLong()));
        fetch->fetchScope().fetchFullPayload();
        QVERIFY(runJob(fetch, [&](Corvel::ItemFetchJob *done) { items = done->items(); }));
        const auto series = std::find_if(items.cbegin(), items.cend(), [](const Corvel::Item &item) {
            return Corvel::CalendarUtils::incidence(item).uid() == u"weekly"_s;
        });
        QVERIFY(series != items.cend());
        const Calendar::Incidence weekly = Corvel::CalendarUtils::incidence(*series);
        QCOMPARE(weekly.overrides().size(), 1);
        QCOMPARE(weekly.overrides().first().summary(), u"Weekly review (moved)"_s);
        QCOMPARE(weekly.exceptionDates().size(), 1);
        QCOMPARE(weekly.customProperty("X-KEEP"), u"me"_s);
    }

    // A kind the target does not take goes to the first calendar of its resource that does;
    // with none, it is reported and left out.
    void kindsFindTheirCalendar()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        const QString eventsOnly = eventsOnlyCalendar(u"Events only"_s, u"corvel_calendar"_s);
        const QString elsewhere = eventsOnlyCalendar(u"Elsewhere"_s, u"corvel_contacts"_s);
        QVERIFY(!eventsOnly.isEmpty() && !elsewhere.isEmpty());
        const QString path = writeFile(u"mixed.ics"_s, sMixed);

        Run run = ctl({u"import"_s, u"--collection"_s, eventsOnly, path});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out,
                 u"%1: 1 to-dos went to collection 2 (\"Personal Calendar\"), which takes them\n"
                 "%1: 1 journal entries went to collection 2 (\"Personal Calendar\"), which takes them\n"
                 "%1: 4 imported, 1 failed\n"_s.arg(path));
        QCOMPARE(storedIncidences(),
                 (QStringList{u"2 journal journal"_s, u"2 todo todo"_s, eventsOnly + u" event cut"_s,
                              eventsOnly + u" event weekly"_s}));

        run = ctl({u"import"_s, u"--collection"_s, elsewhere, path});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, u"%1: 2 imported, 3 failed\n"_s.arg(path));
        QVERIFY2(
            run.err.contains(u"%1: 1 to-dos left out: no calendar of the collection's resource takes them"_s.arg(path)),
            qPrintable(run.err));
        QVERIFY2(run.err.contains(u"%1: 1 journal entries left out"_s.arg(path)), qPrintable(run.err));
        QCOMPARE(storedIncidences().filter(QRegularExpression(u"^"_s + elsewhere + u' ')),
                 (QStringList{elsewhere + u" event cut"_s, elsewhere + u" event weekly"_s}));
    }

    // Text in another charset than UTF-8 is stored as UTF-8, with a warning that names the
    // file and the line; an empty text value is a value and no problem.
    void textAsWritten_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err"); // %1 the file
        QTest::addColumn<QByteArray>("exported");
        QTest::newRow("Latin-1") << QByteArray("SUMMARY:Caf\xe9 K\xf6ln\n") << 1
                                 << u"corvelctl: %1:6: warning: Text not in UTF-8 read as Windows-1252\n"_s
                                 << QByteArray("SUMMARY:Caf\xc3\xa9 K\xc3\xb6ln\r\n");
        QTest::newRow("empty summary") << QByteArray("SUMMARY:\nLOCATION:Room 2\n") << 0 << QString()
                                       << QByteArray("LOCATION:Room 2\r\n");
    }
    void textAsWritten()
    {
        QFETCH(QByteArray, lines);
        QFETCH(int, status);
        QFETCH(QString, err);
        QFETCH(QByteArray, exported);
        const QString path = writeFile(u"text.ics"_s,
                                       crlf("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:text\n"
                                            "DTSTART:20261014T100000Z\n" +
                                            lines + "END:VEVENT\nEND:VCALENDAR\n"));
        Run run = ctl({u"import"_s, u"--collection"_s, sCalendar, path});
        QCOMPARE(run.status, status);
        QCOMPARE(run.out, u"%1: 1 imported, 0 failed\n"_s.arg(path));
        QCOMPARE(run.err, err.isEmpty() ? QString() : err.arg(path));

        run = ctl({u"export"_s, u"--collection"_s, sCalendar});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.rawOut.contains(exported), run.rawOut.constData());
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)utf8.decode(run.rawOut);
        QVERIFY(!utf8.hasError());
    }

    // The export is one calendar that reads back as what was imported, each zone once.
    void exportReadsBack()
    {
        const QString path = writeFile(u"mixed.ics"_s, sMixed);
        QCOMPARE(ctl({u"import"_s, u"--collection"_s, sCalendar, path}).status, 1);
        const Run run = ctl({u"export"_s, u"--collection"_s, sCalendar});
        QCOMPARE(run.status, 0);
        QVERIFY(run.rawOut.startsWith("BEGIN:VCALENDAR\r\n"));
        const Calendar::IcsSplitResult split = Calendar::IcsFile::split(run.rawOut);
        QVERIFY(split.problems.isEmpty());
        QStringList uids;
        for (const Calendar::IcsPayload &payload : split.payloads) {
            uids.append(payload.uid);
        }
        uids.sort();
        QCOMPARE(uids, (QStringList{u"cut"_s, u"journal"_s, u"todo"_s, u"weekly"_s}));
        QCOMPARE(run.rawOut.count("BEGIN:VTIMEZONE"), 1);
        QVERIFY(run.rawOut.contains("TZID:Europe/Berlin"));
        QCOMPARE(run.rawOut.count("RECURRENCE-ID"), 1);
    }

    // Every calendar of the shared corpus: corvelctl ends normally (0, or 1 when it
    // reported something), says how many items it stored, and each stored item reads.
    // Some files of the corpus repeat others, so the later copies are skipped as stored.
    void corpus()
    {
        const QString root = corpusDir(u"ics"_s);
        if (!QFileInfo(root).isDir()) {
            QSKIP(qPrintable(u"The calendar corpus is not there: %1"_s.arg(root)));
        }
        QStringList files;
        QDirIterator it(root, {u"*.ics"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(it.next());
        }
        files.sort();
        QVERIFY(!files.isEmpty());
        const QRegularExpression summary(
            u"^(.*): (\\d+) imported(?:, \\d+ skipped \\(already stored\\))?, (\\d+) failed$"_s,
            QRegularExpression::MultilineOption);
        qsizetype imported = 0;
        for (const QString &file : std::as_const(files)) {
            const Run run = ctl({u"import"_s, u"--collection"_s, sCalendar, file});
            QVERIFY2(run.status == 0 || run.status == 1, qPrintable(file + u": "_s + run.err));
            const QRegularExpressionMatch match = summary.match(run.out);
            QVERIFY2(match.hasMatch() && match.captured(1) == file, qPrintable(file + u": "_s + run.out));
            imported += match.captured(2).toLongLong();
            // Problems name the file and, where they concern a part of it, the line.
            for (const QString &line : run.err.split(u'\n', Qt::SkipEmptyParts)) {
                QVERIFY2(line.startsWith(u"corvelctl: "_s + file + u':'), qPrintable(line));
            }
        }
        const QStringList stored = storedIncidences();
        QCOMPARE(stored.size(), imported);
        QVERIFY(imported > 0);
        QVERIFY2(stored.filter(u"(unreadable)"_s).isEmpty(),
                 qPrintable(stored.filter(u"(unreadable)"_s).join(u", "_s)));
    }
};

QTEST_GUILESS_MAIN(CorvelCtlCalendarTest)
#include "tst_corvelctlcalendar.moc"
