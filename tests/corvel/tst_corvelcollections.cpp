// Collections in the store: fetching by depth and content type, creating and deleting
// folders, the refusals, and the default Drafts folder.

#include "storetestutils.h"

#include <corvel/corvelcollectioncreatejob.h>
#include <corvel/corvelcollectiondeletejob.h>
#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelspecialmailcollectionsrequestjob.h>

#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTest;
using Corvel::Collection;
using Corvel::Item;
using Corvel::Job;

// Runs against the collections a new store starts with, whose names and order the expected lists
// spell out. Qt Test calls init() and cleanup() around every data row as well, so a row may create
// or delete folders without affecting the next.
class TestCorvelCollections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void collectionFetch_data();
    void collectionFetch();
    void collectionFetchUnknown_data();
    void collectionFetchUnknown();
    void collectionCreateAndDelete();
    void treeFollowsOtherWriters();
    void collectionCreateRefused_data();
    void collectionCreateRefused();
    void specialDrafts();

private:
    FreshStore mStore;
    // Kept for treeFollowsOtherWriters(), which opens the same database file through a connection
    // of its own.
    QString mPath;
};

void TestCorvelCollections::init()
{
    // A fresh store per test function.
    QVERIFY(mStore.setUp());
    mPath = mStore.path();
}

void TestCorvelCollections::cleanup()
{
    mStore.tearDown();
}

// An empty `start` stands for the root, and any other value is looked up by name. The fetch type
// travels as an int and is cast back in collectionFetch(). The expected names are compared in
// order, so these rows fix the order of the result too.
void TestCorvelCollections::collectionFetch_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("mimeTypes");
    QTest::addColumn<QStringList>("expected");

    const auto base = int(Corvel::CollectionFetchJob::Base);
    const auto first = int(Corvel::CollectionFetchJob::FirstLevel);
    const auto recursive = int(Corvel::CollectionFetchJob::Recursive);
    QTest::newRow("root, first level") << QString() << first << QStringList()
                                       << QStringList{u"Personal Contacts"_s, u"Personal Calendar"_s,
                                                      u"Local Folders"_s};
    // The folder above the mail folders comes along, so that paths can be built.
    QTest::newRow("root, recursive, mail")
        << QString() << recursive << QStringList{MailType}
        << QStringList{u"Local Folders"_s, u"Inbox"_s, u"Sent"_s, u"Drafts"_s, u"Trash"_s};
    // The mail row above brings a parent folder along. Here "Local Folders" must stay out, since
    // nothing below it takes contacts.
    QTest::newRow("root, recursive, contacts")
        << QString() << recursive << QStringList{ContactType} << QStringList{u"Personal Contacts"_s};
    // A type that no collection takes is an empty, successful result, without any parent folders.
    QTest::newRow("root, recursive, unknown type")
        << QString() << recursive << QStringList{u"x-unknown/type"_s} << QStringList();
    // A recursive fetch leaves out its starting point: "Local Folders" itself is not in the list.
    QTest::newRow("subtree") << u"Local Folders"_s << recursive << QStringList()
                             << QStringList{u"Inbox"_s, u"Sent"_s, u"Drafts"_s, u"Trash"_s};
    QTest::newRow("base") << u"Drafts"_s << base << QStringList() << QStringList{u"Drafts"_s};
    // The type filter applies to a base fetch too. The folder exists, so the result is empty
    // without an error, unlike the unknown ids in collectionFetchUnknown_data().
    QTest::newRow("base, other type") << u"Drafts"_s << base << QStringList{ContactType} << QStringList();
    QTest::newRow("base of root") << QString() << base << QStringList() << QStringList{u"/"_s};
}

// Runs one row and requires success even where the list is empty. An empty result alone could also
// come from a job that failed, hence the checks of `finished` and `error` first.
void TestCorvelCollections::collectionFetch()
{
    QFETCH(QString, start);
    QFETCH(int, type);
    QFETCH(QStringList, mimeTypes);
    QFETCH(QStringList, expected);

    const Collection from = start.isEmpty() ? Collection::root() : collectionNamed(start);
    QVERIFY(from.isValid());
    JobOutcome outcome;
    const Collection::List found = fetchCollections(from, Corvel::CollectionFetchJob::Type(type), mimeTypes, &outcome);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, 0);
    QCOMPARE(namesOf(found), expected);
}

// Ids that lead to no collection: a number not in use in a fresh store, tried with two fetch
// types, and the negative -1. All three rows expect the same error.
void TestCorvelCollections::collectionFetchUnknown_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("type");
    QTest::newRow("unknown, base") << qint64(987654) << int(Corvel::CollectionFetchJob::Base);
    QTest::newRow("unknown, recursive") << qint64(987654) << int(Corvel::CollectionFetchJob::Recursive);
    QTest::newRow("invalid") << qint64(-1) << int(Corvel::CollectionFetchJob::Base);
}

void TestCorvelCollections::collectionFetchUnknown()
{
    QFETCH(qint64, id);
    QFETCH(int, type);
    JobOutcome outcome;
    const Collection::List found =
        fetchCollections(Collection(id), Corvel::CollectionFetchJob::Type(type), {}, &outcome);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, int(Job::NotFoundError));
    // The message must name the id asked for, such as 987654, so that a log line tells which
    // collection was missing.
    QVERIFY2(outcome.errorText.contains(QString::number(id)), qPrintable(outcome.errorText));
    QVERIFY(found.isEmpty());
}

// Builds Archives with a child 2024, puts a mail into the child and then deletes Archives. This
// covers creation on two levels and a deletion that has to reach two levels down.
void TestCorvelCollections::collectionCreateAndDelete()
{
    const Collection top = collectionNamed(u"Local Folders"_s);
    const Collection archives = childOf(top, u"Archives"_s, {MailType});
    QVERIFY(archives.id() > 0);
    // childOf() is given no resource here, so the new folder must have taken its parent's.
    QCOMPARE(archives.resource(), top.resource());
    const Collection year = childOf(archives, u"2024"_s, {MailType});
    QVERIFY(year.id() > 0);

    Collection::List below = fetchCollections(top, Corvel::CollectionFetchJob::Recursive);
    // Tree order: a folder right before its children.
    QCOMPARE(namesOf(below), (QStringList{u"Inbox"_s, u"Sent"_s, u"Drafts"_s, u"Trash"_s, u"Archives"_s, u"2024"_s}));

    const Item::List stored = createItems({mail("Subject: a\r\n\r\n")}, year);
    QCOMPARE(stored.size(), 1);

    // Deleting a folder takes its children and their items along.
    const JobOutcome deleted = runJob(new Corvel::CollectionDeleteJob(archives));
    QCOMPARE(deleted.error, 0);
    QCOMPARE(namesOf(fetchCollections(top, Corvel::CollectionFetchJob::Recursive)),
             (QStringList{u"Inbox"_s, u"Sent"_s, u"Drafts"_s, u"Trash"_s}));
    // Asks for the mail by id, which does not depend on the folder tree: an item left behind
    // without a folder would still show up here.
    QVERIFY(fetchItems({stored.first().id()}).isEmpty());
}

// Changes the tree once from outside the store and once through a create job, and checks after
// each that no fetch answers with the tree as it was before.
void TestCorvelCollections::treeFollowsOtherWriters()
{
    // Each store thread keeps the tree it read last: a change by another program, or by a
    // job of this one, shows in the next fetch on every thread.
    const Collection top = collectionNamed(u"Local Folders"_s);
    const QStringList before{u"Inbox"_s, u"Sent"_s, u"Drafts"_s, u"Trash"_s};
    // Repeated so that the fetches can land on different store threads and leave each of those
    // with a tree already read. Without this warm-up the rename below might meet threads that had
    // nothing outdated to show.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(namesOf(fetchCollections(top, Corvel::CollectionFetchJob::Recursive)), before);
    }
    {
        RawConnection other(mPath);
        // Both columns are written, so the test does not depend on which of the two namesOf()
        // reads.
        QVERIFY(other.exec(u"UPDATE collections SET name = 'Outbox', display_name = 'Outbox' WHERE name = 'Sent'"_s));
    }
    // The renamed folder keeps its place between Inbox and Drafts: a new name does not reorder the
    // siblings.
    const QStringList renamed{u"Inbox"_s, u"Outbox"_s, u"Drafts"_s, u"Trash"_s};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(namesOf(fetchCollections(top, Corvel::CollectionFetchJob::Recursive)), renamed);
    }
    QVERIFY(childOf(top, u"Later"_s, {MailType}).id() > 0);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(namesOf(fetchCollections(top, Corvel::CollectionFetchJob::Recursive)),
                 renamed + QStringList{u"Later"_s});
    }
}

// In `parent`, an empty string means the root, while "#unknown" and "Inbox/ro" are markers that
// collectionCreateRefused() resolves itself. Any other text is a folder name.
void TestCorvelCollections::collectionCreateRefused_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QStringList>("mimeTypes");
    QTest::addColumn<int>("error");

    QTest::newRow("unknown parent") << u"#unknown"_s << u"X"_s << QString() << QStringList{MailType}
                                    << int(Job::NotFoundError);
    QTest::newRow("same name as a sibling")
        << u"Local Folders"_s << u"Inbox"_s << QString() << QStringList{MailType} << int(Job::InvalidRequestError);
    // Two blanks count as no name.
    QTest::newRow("no name") << u"Local Folders"_s << u"  "_s << QString() << QStringList{MailType}
                             << int(Job::InvalidRequestError);
    // Below a folder the resource can come from the parent. At the top level there is none to take
    // it from, so leaving it out is an invalid request, while naming one that does not exist is
    // reported as not found in the next row.
    QTest::newRow("top level without resource")
        << QString() << u"Top"_s << QString() << QStringList{MailType} << int(Job::InvalidRequestError);
    QTest::newRow("top level, unknown resource")
        << QString() << u"Top"_s << u"nobody"_s << QStringList{MailType} << int(Job::NotFoundError);
    QTest::newRow("bad content type") << u"Local Folders"_s << u"X"_s << QString() << QStringList{u"a,b/c"_s}
                                      << int(Job::InvalidRequestError);
    QTest::newRow("parent refuses children")
        << u"Inbox/ro"_s << u"X"_s << QString() << QStringList{MailType} << int(Job::AccessDeniedError);
}

// Checks that a refusal carries the expected code and a message, and that it leaves the store with
// as many collections as before.
void TestCorvelCollections::collectionCreateRefused()
{
    QFETCH(QString, parent);
    QFETCH(QString, name);
    QFETCH(QString, resource);
    QFETCH(QStringList, mimeTypes);
    QFETCH(int, error);

    Collection parentCollection = Collection::root();
    if (parent == u"#unknown"_s) {
        parentCollection = Collection(424242);
    } else if (parent == u"Inbox/ro"_s) {
        // The read-only folder is created as part of the setup, so it has to exist before the
        // count below is taken. Counted afterwards, it would look like a trace of the refused
        // creation.
        parentCollection = childOf(collectionNamed(u"Inbox"_s), u"ro"_s, {MailType}, Collection::Right::ReadOnly);
    } else if (!parent.isEmpty()) {
        parentCollection = collectionNamed(parent);
    }
    const int before = fetchCollections(Collection::root(), Corvel::CollectionFetchJob::Recursive).size();

    Collection collection;
    collection.setParentCollection(parentCollection);
    collection.setName(name);
    collection.setResource(resource);
    collection.setContentMimeTypes(mimeTypes);
    JobOutcome outcome;
    createCollection(collection, &outcome);
    QCOMPARE(outcome.error, error);
    QVERIFY(!outcome.errorText.isEmpty());
    QCOMPARE(fetchCollections(Collection::root(), Corvel::CollectionFetchJob::Recursive).size(), before);
}

// Requests the Drafts folder while it exists and again after it was deleted. Callers must check
// isValid() as well as the error, because a missing folder is not reported as a failure.
void TestCorvelCollections::specialDrafts()
{
    Collection drafts;
    // Both requests write to the same variable. `drafts` is still valid from the first one when
    // the second runs, so the final check for an invalid collection also proves that the second
    // result was delivered.
    auto request = [&drafts] {
        auto *job = new Corvel::SpecialMailCollectionsRequestJob;
        job->requestDefaultCollection(Corvel::SpecialMailCollections::Drafts);
        return runJob(job, [&drafts](Corvel::SpecialMailCollectionsRequestJob *j) { drafts = j->collection(); });
    };
    QCOMPARE(request().error, 0);
    QVERIFY(drafts.isValid());
    QCOMPARE(drafts.displayName(), u"Drafts"_s);
    QCOMPARE(drafts.id(), collectionNamed(u"Drafts"_s).id());
    // Finding the folder is not enough: a caller wants to save a draft there, so it must accept
    // new items.
    QVERIFY(drafts.rights().testFlag(Collection::Right::CanCreateItem));

    // Without a Drafts folder the request still succeeds, with an invalid collection.
    QCOMPARE(runJob(new Corvel::CollectionDeleteJob(drafts)).error, 0);
    const JobOutcome outcome = request();
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, 0);
    QVERIFY(!drafts.isValid());
}

QTEST_GUILESS_MAIN(TestCorvelCollections)
#include "tst_corvelcollections.moc"
