// Items in the store: each item job's main path and its refusals, all-or-nothing writes,
// ids that are never reused, revisions, and the recursive fetch.

#include "storetestutils.h"

#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemdeletejob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelitemmodifyjob.h>
#include <corvel/corvelitemmovejob.h>
#include <corvel/corvelrecursiveitemfetchjob.h>

#include <QCoreApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTest;
using Corvel::Collection;
using Corvel::Item;
using Corvel::Job;

// Runs the store's item jobs one by one and checks both what each job reports and what the store
// holds afterwards. Every test builds its own folders and items in a fresh store, passes jobs to
// runJob, and reads the result back with a separate fetch, so a job that merely claims success is
// caught. Refusal tests also check that the stored state stayed as it was. Most tests are ordered
// sequences in which later expectations, such as revision numbers and item counts, depend on the
// steps before them.
class TestCorvelItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and, for the table-driven ones, before each
    // row, so rows cannot see one another's items.
    void init();
    void cleanup();

    void itemRoundTrip();
    void itemFetchByIds();
    void itemFetchByCollection();
    // Qt Test pairs a table with its test by the _data suffix, so both must be renamed together.
    void itemCreateRefused_data();
    void itemCreateRefused();
    void bulkCreateIsAllOrNothing();
    void idsAreNeverReused();
    void duplicatePolicies();
    void itemModify();
    void itemModifyRefused();
    void itemMove();
    void itemMoveRefused_data();
    void itemMoveRefused();
    void itemDelete();
    void recursiveFetch();

private:
    FreshStore mStore;
    QString mPath;
};

void TestCorvelItems::init()
{
    // A fresh store per test function.
    QVERIFY(mStore.setUp());
    mPath = mStore.path();
}

void TestCorvelItems::cleanup()
{
    mStore.tearDown();
}

void TestCorvelItems::itemRoundTrip()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    // Non-ASCII text and CRLF line ends are in the payload on purpose: the byte comparison below
    // fails if the store re-encodes the text or normalises line ends.
    const QByteArray payload("Subject: Grüße\r\n\r\nbody\r\n");
    const Item::List created = createItems({mail(payload, {Corvel::MessageFlags::Seen, "$Label1"})}, inbox);
    QCOMPARE(created.size(), 1);
    const Item item = created.first();
    QVERIFY(item.id() > 0);
    QCOMPARE(item.revision(), 0);
    QCOMPARE(item.parentCollection().id(), inbox.id());

    // Reads the item back by id, so these checks cover the stored record and not just the item the
    // create job returned.
    Item::List fetched = fetchItems({item.id()});
    QCOMPARE(fetched.size(), 1);
    QCOMPARE(fetched.first().id(), item.id());
    QCOMPARE(fetched.first().mimeType(), MailType);
    QCOMPARE(fetched.first().payloadData(), payload);
    QCOMPARE(fetched.first().flags(), (Item::Flags{Corvel::MessageFlags::Seen, "$Label1"}));
    QCOMPARE(fetched.first().revision(), 0);
    QCOMPARE(fetched.first().parentCollection().id(), inbox.id());
    QVERIFY(fetched.first().modificationTime().isValid());

    // Without the payload, only the metadata.
    fetched = fetchItems({item.id()}, false);
    QCOMPARE(fetched.size(), 1);
    QVERIFY(!fetched.first().hasPayload());
    QVERIFY(fetched.first().hasFlag(Corvel::MessageFlags::Seen));

    // Ancestors: the parent filled, or the whole chain up to the root.
    fetched = fetchItems({item.id()}, false, nullptr, Corvel::ItemFetchScope::AncestorRetrieval::Parent);
    // The checks above compare only the parent's id; its display name is tested here, where the
    // scope asks for the parent to be filled.
    QCOMPARE(fetched.first().parentCollection().displayName(), u"Inbox"_s);
    fetched = fetchItems({item.id()}, false, nullptr, Corvel::ItemFetchScope::AncestorRetrieval::All);
    const Collection parent = fetched.first().parentCollection();
    // Walks the chain upwards: Inbox, then Local Folders, then the root collection.
    QCOMPARE(parent.name(), u"Inbox"_s);
    QCOMPARE(parent.parentCollection().name(), u"Local Folders"_s);
    QCOMPARE(parent.parentCollection().parentCollection().id(), Collection::root().id());
}

void TestCorvelItems::itemFetchByIds()
{
    const Item::List created = createItems({mail("a"), mail("b")}, collectionNamed(u"Inbox"_s));
    QCOMPARE(created.size(), 2);
    const Item::Id a = created.at(0).id();
    const Item::Id b = created.at(1).id();

    // In the order asked, each once, unknown ids left out: none of it an error.
    struct Case
    {
        QList<Item::Id> ids;
        QList<Item::Id> expected;
    };
    // In the first case the second b and the unknown 999999 drop out, so {b, 999999, a, b} gives
    // {b, a}: request order, not id order. An empty request succeeds with an empty result.
    const Case cases[] = {
        {{b, 999999, a, b}, {b, a}},
        {{999999}, {}},
        {{}, {}},
        {{a}, {a}},
    };
    for (const Case &c : cases) {
        JobOutcome outcome;
        // The payload is not requested, since only the ids are compared.
        const Item::List items = fetchItems(c.ids, false, &outcome);
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.error, 0);
        QList<Item::Id> ids;
        for (const Item &item : items) {
            ids << item.id();
        }
        QCOMPARE(ids, c.expected);
    }
}

void TestCorvelItems::itemFetchByCollection()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    const Collection sent = collectionNamed(u"Sent"_s);
    createItems({mail("1"), mail("2")}, inbox);
    createItems({mail("3")}, sent);
    QCOMPARE(itemsIn(inbox).size(), 2);
    QCOMPARE(itemsIn(sent).size(), 1);
    // Only the collection itself, not what lies below.
    QCOMPARE(itemsIn(collectionNamed(u"Local Folders"_s)).size(), 0);

    // A collection that does not exist is an error, unlike an unknown item id, which is just left
    // out of the result. The message has to name the offending id.
    const JobOutcome outcome = runJob(new Corvel::ItemFetchJob(Collection(555555)));
    QCOMPARE(outcome.error, int(Job::NotFoundError));
    QVERIFY(outcome.errorText.contains(u"555555"_s));
}

void TestCorvelItems::itemCreateRefused_data()
{
    // Targets starting with # are placeholders that itemCreateRefused turns into collections;
    // other targets are looked up by name. An error of 0 means the create must succeed.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QByteArray>("flag");
    QTest::addColumn<bool>("ignoreRights");
    QTest::addColumn<int>("error");

    QTest::newRow("unknown collection") << u"#unknown"_s << MailType << QByteArray() << false
                                        << int(Job::NotFoundError);
    QTest::newRow("root") << u"#root"_s << MailType << QByteArray() << false << int(Job::AccessDeniedError);
    QTest::newRow("virtual") << u"#virtual"_s << MailType << QByteArray() << false << int(Job::AccessDeniedError);
    QTest::newRow("other kind of collection")
        << u"Personal Contacts"_s << MailType << QByteArray() << false << int(Job::AccessDeniedError);
    QTest::newRow("folder of folders") << u"Local Folders"_s << MailType << QByteArray() << false
                                       << int(Job::AccessDeniedError);
    QTest::newRow("read-only") << u"#readonly"_s << MailType << QByteArray() << false << int(Job::AccessDeniedError);
    // The counterpart of the row above: the same collection accepts the item once the job is told
    // to ignore collection rights.
    QTest::newRow("read-only, as owner") << u"#readonly"_s << MailType << QByteArray() << true << 0;
    QTest::newRow("no MIME type") << u"Inbox"_s << QString() << QByteArray() << false << int(Job::InvalidRequestError);
    QTest::newRow("flag with a blank") << u"Inbox"_s << MailType << QByteArray("two words") << false
                                       << int(Job::InvalidRequestError);
    // QByteArray("") is empty but not null, while the QByteArray() of the other rows is null. Only
    // the null value means that no flag is set, so this row really does submit an empty flag.
    QTest::newRow("empty flag") << u"Inbox"_s << MailType << QByteArray("") << false << int(Job::InvalidRequestError);
}

void TestCorvelItems::itemCreateRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, mimeType);
    QFETCH(QByteArray, flag);
    QFETCH(bool, ignoreRights);
    QFETCH(int, error);

    const Collection inbox = collectionNamed(u"Inbox"_s);
    Collection collection;
    if (target == u"#unknown"_s) {
        collection = Collection(313131);
    } else if (target == u"#root"_s) {
        collection = Collection::root();
    } else if (target == u"#virtual"_s) {
        // Has all rights and accepts mail, so the refusal can only come from the collection being
        // virtual.
        collection = childOf(inbox, u"search"_s, {MailType}, Collection::Right::AllRights, true);
    } else if (target == u"#readonly"_s) {
        // Grants changing items but not creating them, which is enough to have the create refused.
        collection = childOf(inbox, u"ro"_s, {MailType}, Collection::Right::CanChangeItem);
    } else {
        collection = collectionNamed(target);
    }
    // Guards against a failed look-up or set-up. The made-up id 313131 passes too: a valid
    // collection need not exist in the store.
    QVERIFY(collection.isValid());

    Item item(mimeType);
    item.setPayloadData("Subject: x\r\n\r\n");
    // Tests for null rather than empty, or the "empty flag" row would skip setting its flag and
    // the create would succeed.
    if (!flag.isNull()) {
        item.setFlag(flag);
    }
    auto *job = new Corvel::ItemCreateJob(item, collection);
    job->setIgnoreCollectionRights(ignoreRights);
    const JobOutcome outcome = runJob(job);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, error);
    // The error text must be present exactly when there is an error: a success with a leftover
    // message fails as well.
    QCOMPARE(outcome.errorText.isEmpty(), error == 0);

    // Fetches from the root with no MIME type filter, so an item that landed in the wrong
    // collection would be counted too. This kind of job has to be started explicitly, as
    // recursiveFetch checks.
    auto *all = new Corvel::RecursiveItemFetchJob(Collection::root(), {});
    all->start();
    Item::List stored;
    runJob(all, [&](Corvel::RecursiveItemFetchJob *j) { stored = j->items(); });
    // The store held no items before this row, so the total is 1 after a success and 0 after a
    // refusal.
    QCOMPARE(stored.size(), error == 0 ? 1 : 0);
}

void TestCorvelItems::bulkCreateIsAllOrNothing()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    Item::List items;
    for (int i = 0; i < 100; ++i) {
        items << mail(QByteArray::number(i));
    }
    // The bad item comes last, behind 100 good ones, so a job that stored items as it went would
    // leave some behind.
    Item bad = mail("bad");
    bad.setFlag("not a flag");
    items << bad;
    JobOutcome outcome;
    createItems(items, inbox, &outcome);
    QCOMPARE(outcome.error, int(Job::InvalidRequestError));
    QVERIFY(itemsIn(inbox).isEmpty());

    // The same 100 items go through once the bad one is gone, which shows that it alone caused the
    // refusal.
    items.removeLast();
    const Item::List created = createItems(items, inbox, &outcome);
    QVERIFY2(outcome.error == 0, qPrintable(outcome.errorText));
    QCOMPARE(created.size(), 100);
    // Collecting the ids in a set exposes duplicates: 100 items must give 100 different ids.
    QSet<Item::Id> ids;
    for (const Item &item : created) {
        ids.insert(item.id());
    }
    QCOMPARE(ids.size(), 100);
    QCOMPARE(itemsIn(inbox).size(), 100);
}

void TestCorvelItems::idsAreNeverReused()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    // value(0) yields a default-constructed item when the list is empty, so a failed create shows
    // up in the isValid check instead of as an out-of-range access.
    const Item first = createItems({mail("1")}, inbox).value(0);
    QVERIFY(first.isValid());
    // Deletes the only item, which also has the highest id. An id derived from the largest one
    // still stored would be handed out again here.
    QCOMPARE(runJob(new Corvel::ItemDeleteJob(first)).error, 0);
    const Item second = createItems({mail("2")}, inbox).value(0);
    // A client holding the old id must not reach the new record.
    QVERIFY(second.id() > first.id());
}

// A record is a duplicate when an item of the same folder carries the same Message-ID with
// the same bytes; the look-up sees what the same job stored before, and follows changes.
void TestCorvelItems::duplicatePolicies()
{
    using Outcome = Corvel::ItemCreateJob::Outcome;
    using Policy = Corvel::ItemCreateJob::DuplicatePolicy;
    const Collection inbox = collectionNamed(u"Inbox"_s);
    // a and changedA share a Message-ID but differ in their bytes, b has a Message-ID of its own,
    // and noId has none. Together they separate the two halves of the duplicate test.
    const QByteArray a = "Message-ID: <a@example.org>\nSubject: a\n\nA\n";
    const QByteArray changedA = "Message-ID: <a@example.org>\nSubject: a\n\nA, changed\n";
    const QByteArray b = "Message-ID: <b@example.org>\nSubject: b\n\nB\n";
    const QByteArray noId = "Subject: no id\n\nC\n";
    const Item first = createItems({mail(a, {Corvel::MessageFlags::Seen})}, inbox).value(0);
    QVERIFY(first.isValid());
    // The same mail in another folder is no duplicate of the one in the Inbox.
    QVERIFY(createItems({mail(b)}, collectionNamed(u"Sent"_s)).value(0).isValid());

    // Runs one create job into the Inbox and returns its items and outcomes, both in the order of
    // the input. An error is only logged, because QCOMPARE returns without a value and so cannot
    // be used in a lambda that returns one.
    const auto create = [&](const Item::List &items, Policy policy) {
        auto *job = new Corvel::ItemCreateJob(items, inbox);
        job->setDuplicatePolicy(policy);
        std::pair<Item::List, QList<Outcome>> done;
        const JobOutcome outcome = runJob(job, [&](Corvel::ItemCreateJob *j) { done = {j->items(), j->outcomes()}; });
        if (outcome.error != 0) {
            qWarning() << outcome.errorText;
        }
        return done;
    };

    // In turn: a matches first and is skipped; changedA has other bytes and is created; b is
    // created although Sent holds the same mail; the second b matches the one just stored by this
    // job; both noId mails are created, as without a Message-ID nothing counts as a duplicate.
    auto [items, outcomes] = create({mail(a), mail(changedA), mail(b), mail(b), mail(noId), mail(noId)}, Policy::Skip);
    QCOMPARE(outcomes,
             (QList<Outcome>{Outcome::Skipped, Outcome::Created, Outcome::Created, Outcome::Skipped, Outcome::Created,
                             Outcome::Created}));
    // A skipped entry carries the id of the record it duplicates, whether that was stored earlier
    // (first) or by the same job (items[2]).
    QCOMPARE(items[0].id(), first.id());
    QCOMPARE(items[3].id(), items[2].id());
    // first plus the four created above: changedA, b and noId twice.
    QCOMPARE(itemsIn(inbox).size(), 5);

    // Update: the oldest copy gets the content and keeps its id and flags.
    const QByteArray newestA = changedA + "and again\n";
    // Two records now carry this Message-ID: first and the copy of changedA. newestA matches
    // neither byte for byte, so the older one, first, is updated. changedA still equals the second
    // record and is skipped even under Update.
    std::tie(items, outcomes) = create({mail(newestA), mail(changedA)}, Policy::Update);
    QCOMPARE(outcomes, (QList<Outcome>{Outcome::Updated, Outcome::Skipped}));
    QCOMPARE(items[0].id(), first.id());
    Item stored = fetchItems({first.id()}).value(0);
    QCOMPARE(stored.payloadData(), newestA);
    QCOMPARE(stored.revision(), 1);
    // The incoming mail had no flags, so Seen can only have survived from the record itself.
    QCOMPARE(stored.flags(), Item::Flags{Corvel::MessageFlags::Seen});

    // Keep stores again what is there.
    std::tie(items, outcomes) = create({mail(newestA)}, Policy::Keep);
    // first now holds exactly these bytes, yet Keep creates another record with a higher id.
    QCOMPARE(outcomes, QList<Outcome>{Outcome::Created});
    QVERIFY(items[0].id() > first.id());

    // A changed payload is looked up by its new Message-ID.
    const QByteArray renamed = "Message-ID: <renamed@example.org>\nSubject: a\n\nA\n";
    // stored was fetched after the update and carries revision 1, which is still current, so the
    // modify job's revision check lets it through.
    stored.setPayloadData(renamed);
    QCOMPARE(runJob(new Corvel::ItemModifyJob(stored)).error, 0);
    std::tie(items, outcomes) = create({mail(renamed)}, Policy::Skip);
    QCOMPARE(outcomes, QList<Outcome>{Outcome::Skipped});
    QCOMPARE(items[0].id(), first.id());
}

void TestCorvelItems::itemModify()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    const Item created = createItems({mail("original", {Corvel::MessageFlags::Seen})}, inbox).value(0);

    // A payload change bumps the revision.
    Item changed = fetchItems({created.id()}).value(0);
    changed.setPayloadData("changed");
    changed.setFlag(Corvel::MessageFlags::Flagged);
    // Filled by the callback from the job's own item, which must already carry the new revision
    // without another fetch.
    Item result;
    JobOutcome outcome =
        runJob(new Corvel::ItemModifyJob(changed), [&](Corvel::ItemModifyJob *j) { result = j->item(); });
    QCOMPARE(outcome.error, 0);
    QCOMPARE(result.revision(), 1);
    Item stored = fetchItems({created.id()}).value(0);
    QCOMPARE(stored.payloadData(), QByteArray("changed"));
    QCOMPARE(stored.flags(), (Item::Flags{Corvel::MessageFlags::Seen, Corvel::MessageFlags::Flagged}));
    QCOMPARE(stored.revision(), 1);

    // Flags only: whatever payload the item carries stays unstored.
    Item flagsOnly = stored;
    flagsOnly.clearFlag(Corvel::MessageFlags::Seen);
    flagsOnly.setPayloadData("must not be stored");
    auto *job = new Corvel::ItemModifyJob(flagsOnly);
    // Without this the changed payload in flagsOnly would be written along with the flags.
    job->setIgnorePayload(true);
    QCOMPARE(runJob(job).error, 0);
    stored = fetchItems({created.id()}).value(0);
    QCOMPARE(stored.payloadData(), QByteArray("changed"));
    QCOMPARE(stored.flags(), Item::Flags{Corvel::MessageFlags::Flagged});

    // An item fetched without payload keeps the stored payload.
    Item withoutPayload = fetchItems({created.id()}, false).value(0);
    withoutPayload.setFlag(Corvel::MessageFlags::Seen);
    QCOMPARE(runJob(new Corvel::ItemModifyJob(withoutPayload)).error, 0);
    stored = fetchItems({created.id()}).value(0);
    QCOMPARE(stored.payloadData(), QByteArray("changed"));
    // Three modifications so far: payload with flags (1), flags only (2) and an item without
    // payload (3). Flag changes count as much as payload changes.
    QCOMPARE(stored.revision(), 3);

    // A copy read before someone else's change is refused, not silently overwritten.
    Item stale = withoutPayload;
    // withoutPayload was fetched at revision 2 and not refreshed after its own change took the
    // store to 3, so its copy is now out of date.
    stale.setPayloadData("stale");
    outcome = runJob(new Corvel::ItemModifyJob(stale));
    QCOMPARE(outcome.error, int(Job::ConflictError));
    QCOMPARE(fetchItems({created.id()}).value(0).payloadData(), QByteArray("changed"));
    auto *force = new Corvel::ItemModifyJob(stale);
    // With the check off, the same outdated copy that was just refused replaces the stored
    // payload.
    force->disableRevisionCheck();
    QCOMPARE(runJob(force).error, 0);
    QCOMPARE(fetchItems({created.id()}).value(0).payloadData(), QByteArray("stale"));
}

void TestCorvelItems::itemModifyRefused()
{
    // Allows creating, so the test item can be placed here, but not changing, which is what the
    // cases below run into.
    const Collection readOnly =
        childOf(collectionNamed(u"Inbox"_s), u"ro"_s, {MailType}, Collection::Right::CanCreateItem);
    const Item item = createItems({mail("x")}, readOnly).value(0);
    QVERIFY(item.isValid());

    struct Case
    {
        const char *name;
        Item item;
        int error;
    };
    Item badFlag = item;
    badFlag.setFlag("a\tb");
    // badFlag lies in the same collection that refuses changes, yet InvalidRequestError is
    // expected: a malformed flag is reported ahead of the missing right.
    const Case cases[] = {
        {"unknown item", Item(777777), int(Job::NotFoundError)},
        {"collection refuses changes", item, int(Job::AccessDeniedError)},
        {"bad flag", badFlag, int(Job::InvalidRequestError)},
    };
    for (const Case &c : cases) {
        const JobOutcome outcome = runJob(new Corvel::ItemModifyJob(c.item));
        // Passes the case name as the message, since a failure inside the loop would not otherwise
        // tell which case it was.
        QVERIFY2(outcome.error == c.error, c.name);
        QVERIFY2(!outcome.errorText.isEmpty(), c.name);
    }
    // None of the refused jobs may have touched the record, so it is still at its initial
    // revision.
    QCOMPARE(fetchItems({item.id()}).value(0).revision(), 0);
}

void TestCorvelItems::itemMove()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    const Collection trash = collectionNamed(u"Trash"_s);
    const Item item = createItems({mail("m")}, inbox).value(0);

    Item::List moved;
    QCOMPARE(runJob(new Corvel::ItemMoveJob(item, trash), [&](Corvel::ItemMoveJob *j) { moved = j->items(); }).error,
             0);
    // The job's own items must already point to the new folder; the fetch below then confirms the
    // same for the stored record.
    QCOMPARE(moved.value(0).parentCollection().id(), trash.id());
    Item stored = fetchItems({item.id()}).value(0);
    QCOMPARE(stored.parentCollection().id(), trash.id());
    QCOMPARE(stored.payloadData(), QByteArray("m"));
    // A move counts as a change to the item and raises its revision from 0 to 1, while id and
    // payload stay the same.
    QCOMPARE(stored.revision(), 1);

    // Into the folder that holds it already: nothing changes.
    QCOMPARE(runJob(new Corvel::ItemMoveJob(stored, trash)).error, 0);
    QCOMPARE(fetchItems({item.id()}).value(0).revision(), 1);
}

void TestCorvelItems::itemMoveRefused_data()
{
    // Uses the same # placeholders as the create table, resolved in itemMoveRefused. The first row
    // has a good destination, so only the unknown item can fail it.
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("unknownItem");
    QTest::addColumn<int>("error");

    QTest::newRow("unknown item") << u"Trash"_s << true << int(Job::NotFoundError);
    QTest::newRow("unknown destination") << u"#unknown"_s << false << int(Job::NotFoundError);
    QTest::newRow("address book") << u"Personal Contacts"_s << false << int(Job::AccessDeniedError);
    QTest::newRow("read-only destination") << u"#readonly"_s << false << int(Job::AccessDeniedError);
    QTest::newRow("virtual destination") << u"#virtual"_s << false << int(Job::AccessDeniedError);
}

void TestCorvelItems::itemMoveRefused()
{
    QFETCH(QString, destination);
    QFETCH(bool, unknownItem);
    QFETCH(int, error);

    const Collection inbox = collectionNamed(u"Inbox"_s);
    Collection target;
    if (destination == u"#unknown"_s) {
        target = Collection(646464);
    } else if (destination == u"#readonly"_s) {
        // Deleting is the only right granted, and that is not enough to take in items from
        // elsewhere.
        target = childOf(inbox, u"ro"_s, {MailType}, Collection::Right::CanDeleteItem);
    } else if (destination == u"#virtual"_s) {
        // All rights and a matching MIME type leave being virtual as the only ground for refusal.
        target = childOf(inbox, u"v"_s, {MailType}, Collection::Right::AllRights, true);
    } else {
        target = collectionNamed(destination);
    }
    const Item item = createItems({mail("m")}, inbox).value(0);
    // The one good item goes nowhere when its companion fails.
    const Item::List items = unknownItem ? Item::List{item, Item(858585)} : Item::List{item};
    const JobOutcome outcome = runJob(new Corvel::ItemMoveJob(items, target));
    QCOMPARE(outcome.error, error);
    QVERIFY(!outcome.errorText.isEmpty());
    // Whatever the reason for the refusal, the item must still be in the Inbox, also when it
    // shared the job with an unknown one.
    QCOMPARE(fetchItems({item.id()}).value(0).parentCollection().id(), inbox.id());
}

void TestCorvelItems::itemDelete()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    const Item::List created = createItems({mail("1"), mail("2")}, inbox);
    const Item first = created.at(0);
    const Item second = created.at(1);

    // An unknown id fails the job and deletes nothing.
    JobOutcome outcome = runJob(new Corvel::ItemDeleteJob(Item::List{first, Item(989898)}));
    QCOMPARE(outcome.error, int(Job::NotFoundError));
    // The text has to name the id that was not found, so that a caller who passed several items
    // can tell which one failed.
    QVERIFY(outcome.errorText.contains(u"989898"_s));
    QCOMPARE(itemsIn(inbox).size(), 2);

    QCOMPARE(runJob(new Corvel::ItemDeleteJob(first)).error, 0);
    QCOMPARE(itemsIn(inbox).size(), 1);
    // Fetching a deleted id gives an empty list, whereas deleting it once more is an error.
    QVERIFY(fetchItems({first.id()}).isEmpty());
    // Deleting again: the item is gone.
    QCOMPARE(runJob(new Corvel::ItemDeleteJob(first)).error, int(Job::NotFoundError));

    // Lets the item in but does not grant deleting it.
    const Collection readOnly = childOf(inbox, u"ro"_s, {MailType}, Collection::Right::CanCreateItem);
    const Item kept = createItems({mail("k")}, readOnly).value(0);
    QCOMPARE(runJob(new Corvel::ItemDeleteJob(kept)).error, int(Job::AccessDeniedError));
    // One fetch covers both survivors: kept, whose deletion was refused, and second, which the
    // earlier deletions had to leave alone.
    QCOMPARE(fetchItems({kept.id(), second.id()}).size(), 2);
}

void TestCorvelItems::recursiveFetch()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    // Accepts mail and contacts, so the MIME type filter has something to separate within a single
    // collection.
    const Collection sub = childOf(inbox, u"sub"_s, {MailType, ContactType});
    createItems({mail("a")}, inbox);
    createItems({mail("b")}, sub);
    Item contact(ContactType);
    contact.setPayloadData("BEGIN:VCARD\r\nEND:VCARD\r\n");
    createItems({contact}, sub);
    createItems({mail("c")}, collectionNamed(u"Sent"_s));
    // Ids interleave across collections: listings still come in id order.
    createItems({mail("d")}, inbox);

    struct Case
    {
        Collection start;
        QStringList mimeTypes;
        QList<QByteArray> expected;
    };
    // The start collection's own items are included along with those below it. From the Inbox, b
    // from sub therefore falls between a and d, as it was created between them. An empty type list
    // means no filter, and a type nobody has gives an empty result, not an error.
    const Case cases[] = {
        {Collection::root(), {MailType}, {"a", "b", "c", "d"}},
        {Collection::root(), {ContactType}, {"BEGIN:VCARD\r\nEND:VCARD\r\n"}},
        {inbox, {MailType}, {"a", "b", "d"}},
        {sub, {}, {"b", "BEGIN:VCARD\r\nEND:VCARD\r\n"}},
        {Collection::root(), {u"x-none/none"_s}, {}},
    };
    for (const Case &c : cases) {
        auto *job = new Corvel::RecursiveItemFetchJob(c.start, c.mimeTypes);
        // The cases are told apart by their payloads, so these have to be requested.
        job->fetchScope().fetchFullPayload();
        // It waits for its caller.
        QSignalSpy early(job, &Desktop::Job::result);
        // Gives a job that starts by itself the chance to run and report; no result may arrive
        // before start() is called.
        QCoreApplication::processEvents();
        QCOMPARE(early.size(), 0);
        job->start();
        QList<QByteArray> payloads;
        const JobOutcome outcome = runJob(job, [&](Corvel::RecursiveItemFetchJob *j) {
            for (const Item &item : j->items()) {
                payloads << item.payloadData();
            }
        });
        // Checked ahead of the payloads, because the last case expects an empty list and a failed
        // job could look the same.
        QCOMPARE(outcome.error, 0);
        QCOMPARE(payloads, c.expected);
    }

    auto *unknown = new Corvel::RecursiveItemFetchJob(Collection(565656), {});
    // An unknown start collection is only reported once the job runs, so it needs the explicit
    // start as well.
    unknown->start();
    QCOMPARE(runJob(unknown).error, int(Job::NotFoundError));
}

// The guiless variant creates a QCoreApplication, which supplies the event loop for the jobs
// without needing a display.
QTEST_GUILESS_MAIN(TestCorvelItems)
#include "tst_corvelitems.moc"
