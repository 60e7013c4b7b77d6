// Calendar items in the store: the incidence payload of events, to-dos and journal entries,
// and the fetches the calendar tools rely on.

#include "storetestutils.h"

#include <corvel/corvelcalendarutils.h>
#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelitemmodifyjob.h>
#include <corvel/corvelrecursiveitemfetchjob.h>
#include <corvel/corvelstore.h>

#include <calendar/event.h>
#include <calendar/journal.h>
#include <calendar/todo.h>
#include <contacts/addressee.h>

#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using Corvel::Collection;
using Corvel::Item;

namespace
{
// Picks the first collection that a recursive walk from the root reports as taking events.
// value(0) turns an empty result into a default-constructed Collection, which incidencePayloads()
// rules out with isValid() before it goes on.
Collection calendar()
{
    auto *job = new Corvel::CollectionFetchJob(Collection::root(), Corvel::CollectionFetchJob::Recursive);
    job->fetchScope().setContentMimeTypes({Calendar::EventMimeType});
    Collection found;
    runJob(job, [&](Corvel::CollectionFetchJob *j) { found = j->collections().value(0); });
    return found;
}

// Hands back the item as the create job reports it, so callers get the id the store gave. Pass
// `outcome` where a refusal is expected: the error is then visible to the caller and not just a
// missing item.
Item store(const Item &item, const Collection &collection, JobOutcome *outcome = nullptr)
{
    Item created;
    const JobOutcome result =
        runJob(new Corvel::ItemCreateJob(item, collection), [&](Corvel::ItemCreateJob *j) { created = j->item(); });
    if (outcome) {
        *outcome = result;
    }
    return created;
}

// Collects the items of the given types from the whole tree, whichever collection holds them. The
// scope has to be set before start(), and start() is called here because this job, unlike the
// create and fetch jobs above, is begun by its caller.
Item::List fetchAll(const QStringList &mimeTypes)
{
    auto *job = new Corvel::RecursiveItemFetchJob(Collection::root(), mimeTypes);
    job->fetchScope().fetchFullPayload();
    job->start();
    Item::List items;
    runJob(job, [&](Corvel::RecursiveItemFetchJob *j) { items = j->items(); });
    return items;
}

// One iCalendar object with two VEVENTs of the same UID. The first recurs weekly with COUNT=4,
// which gives 5, 12, 19 and 26 January 2024 at 09:00 UTC. The second names the 12 January
// occurrence in RECURRENCE-ID and moves it to 11:00. X-KEEP-ME stands on the first alone.
const QByteArray sRecurring = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                              "BEGIN:VEVENT\r\nUID:weekly-1\r\nDTSTAMP:20240101T000000Z\r\n"
                              "DTSTART:20240105T090000Z\r\nDTEND:20240105T100000Z\r\nSUMMARY:Weekly\r\n"
                              "RRULE:FREQ=WEEKLY;COUNT=4\r\nX-KEEP-ME:yes\r\nEND:VEVENT\r\n"
                              "BEGIN:VEVENT\r\nUID:weekly-1\r\nDTSTAMP:20240101T000000Z\r\n"
                              "RECURRENCE-ID:20240112T090000Z\r\nDTSTART:20240112T110000Z\r\n"
                              "DTEND:20240112T120000Z\r\nSUMMARY:Weekly (moved)\r\nEND:VEVENT\r\n"
                              "END:VCALENDAR\r\n";
} // namespace

// Each test function gets its own database in its own temporary directory, so the functions may
// run in any order and may count what they find in the store.
class TestCorvelCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void incidencePayloads();
    void wholeObjectIsKept();
    void calendarFetchSkipsUnreadable();

private:
    // Optional, so that init() can make a new directory for each test and cleanup() can choose the
    // moment of deletion: QTemporaryDir removes its directory when it is destroyed.
    std::optional<QTemporaryDir> mDir;
};

void TestCorvelCalendar::init()
{
    mDir.emplace();
    QVERIFY(mDir->isValid());
    Corvel::Store::setDatabasePath(mDir->filePath(u"store.sqlite"_s));
}

// The order matters: pending store work ends first, then the path is replaced, and the directory
// with the database file goes last. Deleting it earlier would pull the file from under a running
// job.
void TestCorvelCalendar::cleanup()
{
    Corvel::Store::waitForIdle();
    Corvel::Store::setDatabasePath(QString());
    mDir.reset();
}

// Sends one incidence of each kind through payload, store and fetch, and checks that kind, summary
// and UID come back. The second half covers items that yield no incidence and a collection that
// refuses a foreign type.
void TestCorvelCalendar::incidencePayloads()
{
    const Collection target = calendar();
    QVERIFY(target.isValid());
    // The default calendar takes all three kinds.
    for (const QLatin1StringView type : {Calendar::EventMimeType, Calendar::TodoMimeType, Calendar::JournalMimeType}) {
        QVERIFY(target.contentMimeTypes().contains(type));
    }

    Calendar::Event event;
    event.setSummary(u"Dentist"_s);
    event.setDtStart(QDateTime(QDate(2024, 3, 4), QTime(9, 0), Qt::UTC));
    Calendar::Todo todo;
    todo.setSummary(u"Taxes"_s);
    Calendar::Journal journal;
    journal.setSummary(u"Diary"_s);

    struct Case
    {
        Calendar::Incidence incidence;
        Calendar::IncidenceType type;
        QString summary;
    };
    const Case cases[] = {
        {event, Calendar::IncidenceType::Event, u"Dentist"_s},
        {todo, Calendar::IncidenceType::Todo, u"Taxes"_s},
        {journal, Calendar::IncidenceType::Journal, u"Diary"_s},
    };
    for (const Case &c : cases) {
        Item item;
        item.setPayload(c.incidence);
        // The item was built without a type, so setPayload() has to supply it from the incidence.
        QCOMPARE(item.mimeType(), QString(c.incidence.mimeType()));
        const Item stored = store(item, target);
        QVERIFY(stored.isValid());

        // Reads the item back with a separate job, so that the checks below apply to what the
        // store kept and not to the object that was handed in.
        auto *fetch = new Corvel::ItemFetchJob(stored);
        fetch->fetchScope().fetchFullPayload();
        Item fetched;
        runJob(fetch, [&](Corvel::ItemFetchJob *j) { fetched = j->items().value(0); });
        const Calendar::Incidence read = Corvel::CalendarUtils::incidence(fetched);
        QVERIFY(!read.isNull());
        QCOMPARE(read.type(), c.type);
        QCOMPARE(read.summary(), c.summary);
        QCOMPARE(read.uid(), c.incidence.uid());
        // Exactly one of these three may hold. For the to-do they read false, true, false: a to-do
        // must not pass for an event although both are incidences.
        QCOMPARE(fetched.hasPayload<Calendar::Event>(), c.type == Calendar::IncidenceType::Event);
        QCOMPARE(fetched.hasPayload<Calendar::Todo>(), c.type == Calendar::IncidenceType::Todo);
        QCOMPARE(fetched.hasPayload<Calendar::Journal>(), c.type == Calendar::IncidenceType::Journal);
        QVERIFY(!fetched.hasPayload<Contacts::Addressee>());
    }

    // Items that hold no incidence.
    Item contact(Contacts::Addressee::mimeType());
    contact.setPayloadData("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Not an event\r\nEND:VCARD\r\n");
    QVERIFY(Corvel::CalendarUtils::incidence(contact).isNull());
    Item broken(QString(Calendar::EventMimeType));
    broken.setPayloadData("BEGIN:VCALENDAR\r\nthis is not iCalendar\r\n");
    QVERIFY(Corvel::CalendarUtils::incidence(broken).isNull());
    QVERIFY(Corvel::CalendarUtils::incidence(Item()).isNull());

    // A calendar holds no contacts.
    JobOutcome outcome;
    store(contact, target, &outcome);
    QCOMPARE(outcome.error, int(Corvel::Job::AccessDeniedError));
}

// An item holds a whole calendar object, not a single VEVENT: the recurring event and its moved
// occurrence must stay together through storing, reading and changing.
void TestCorvelCalendar::wholeObjectIsKept()
{
    Item item(QString(Calendar::EventMimeType));
    item.setPayloadData(sRecurring);
    const Item stored = store(item, calendar());
    Item fetched = fetchAll({Calendar::EventMimeType}).value(0);
    // Guards the value(0) above: with nothing fetched, the default item would not carry the stored
    // id.
    QCOMPARE(fetched.id(), stored.id());
    Calendar::Incidence incidence = Corvel::CalendarUtils::incidence(fetched);
    QVERIFY(incidence.recurs());
    QCOMPARE(incidence.overrides().size(), 1);

    // A change through the payload keeps the override and the unknown property.
    incidence.setLocation(u"Room 4"_s);
    fetched.setPayload(incidence);
    QCOMPARE(runJob(new Corvel::ItemModifyJob(fetched)).error, 0);
    // Fetched again so that the override and the custom property are looked for in the stored
    // bytes, not in the incidence still in memory.
    const Item changed = fetchAll({Calendar::EventMimeType}).value(0);
    const Calendar::Incidence reread = Corvel::CalendarUtils::incidence(changed);
    QCOMPARE(reread.location(), u"Room 4"_s);
    QCOMPARE(reread.overrides().size(), 1);
    QCOMPARE(reread.overrides().first().summary(), u"Weekly (moved)"_s);
    QCOMPARE(reread.customProperty("X-KEEP-ME"), u"yes"_s);
}

// One collection receives a readable event, an event item with garbage bytes and a to-do. The type
// filter must drop the to-do, while the garbage must come through the fetch and be dropped by the
// caller.
void TestCorvelCalendar::calendarFetchSkipsUnreadable()
{
    const Collection target = calendar();
    Calendar::Event good;
    good.setSummary(u"Good"_s);
    good.setDtStart(QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    Item goodItem;
    goodItem.setPayload(good);
    store(goodItem, target);
    Item bad(QString(Calendar::EventMimeType));
    bad.setPayloadData("garbage, not a calendar");
    store(bad, target);
    Calendar::Todo todo;
    todo.setSummary(u"Other kind"_s);
    Item todoItem;
    todoItem.setPayload(todo);
    store(todoItem, target);

    // What a calendar tool does: fetch one kind, keep the items that hold an incidence.
    QStringList summaries;
    const Item::List events = fetchAll({Calendar::EventMimeType});
    // The good event and the garbage one. The fetch selects by the item's type, so unreadable
    // bytes neither hide an item nor fail the job.
    QCOMPARE(events.size(), 2);
    for (const Item &item : events) {
        const Calendar::Incidence incidence = Corvel::CalendarUtils::incidence(item);
        if (!incidence.isNull()) {
            summaries << incidence.summary();
        }
    }
    QCOMPARE(summaries, QStringList{u"Good"_s});
}

QTEST_GUILESS_MAIN(TestCorvelCalendar)
#include "tst_corvelcalendar.moc"
