// The store's jobs against a real SQLite file: each job's main path and its failures, quiet
// kills, locking between connections and processes, and files that are not a usable store.

#include "storetestutils.h"

#include <corvel/corvelagentmanager.h>
#include <corvel/corvelcollectioncreatejob.h>
#include <corvel/corvelcollectiondeletejob.h>
#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemdeletejob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelitemmodifyjob.h>
#include <corvel/corvelitemmovejob.h>
#include <corvel/corvelrecursiveitemfetchjob.h>
#include <corvel/corvelspecialmailcollectionsrequestjob.h>
#include <corvel/corvelstore.h>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using Corvel::Collection;
using Corvel::Item;
using Corvel::Job;

namespace
{
// The store's default collections are split by these types: the four mail folders take the first,
// Personal Contacts the second. The filter rows and the refusal rows below rely on that split.
const QString MailType = u"message/rfc822"_s;
const QString ContactType = u"text/vcard"_s;

// A connection of the test's own beside the library's, to hold locks and look at the file.
class RawConnection
{
public:
    // Qt keeps database connections in one registry by name, so the name is made from the object's
    // address. Two live objects then never share a connection, and neither meets one the library
    // has opened under a different name.
    explicit RawConnection(const QString &path)
        : mName(u"raw-%1"_s.arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, mName);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawConnection()
    {
        // The false keeps Qt from opening the connection again just to close it. The temporary
        // handle dies with this statement, so no QSqlDatabase copy is left when removeDatabase()
        // runs; Qt warns and the connection stops working for handles that outlive it. Closing
        // also ends a transaction a test left open.
        QSqlDatabase::database(mName, false).close();
        QSqlDatabase::removeDatabase(mName);
    }
    bool exec(const QString &sql)
    {
        // The query lives for this call alone. A statement kept alive could hold a read open on
        // the file and disturb what the tests check about locks.
        QSqlQuery query(QSqlDatabase::database(mName));
        const bool ok = query.exec(sql);
        if (!ok) {
            qWarning() << sql << query.lastError().text();
        }
        return ok;
    }
    // Gives the first column of the first row. A failed statement and an empty result both give an
    // invalid QVariant, which toInt() turns into 0 and toString() into an empty string, so a
    // comparison with a real value fails in either case.
    QVariant value(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(mName));
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }

private:
    QString mName;
};

// Runs one fetch to its end. The callback copies the collections out of the job, while runJob()
// hands back the error, its text and whether the job finished. The list starts empty and stays so
// when the callback adds nothing.
Collection::List fetchCollections(const Collection &start, Corvel::CollectionFetchJob::Type type,
                                  const QStringList &mimeTypes = {}, JobOutcome *outcome = nullptr)
{
    auto *job = new Corvel::CollectionFetchJob(start, type);
    // An empty list means no filter: the "subtree" row below passes none and expects all four mail
    // folders.
    job->fetchScope().setContentMimeTypes(mimeTypes);
    Collection::List collections;
    const JobOutcome result = runJob(job, [&](Corvel::CollectionFetchJob *j) { collections = j->collections(); });
    // Without an outcome the error is dropped and the caller sees just the list, so tests that are
    // about errors pass one in.
    if (outcome) {
        *outcome = result;
    }
    return collections;
}

// Searches the whole tree in the order the fetch gives and returns the first match. Names are
// unique among siblings, not across the store, so this suits the default folders, whose names
// occur once. No match gives a default-constructed Collection, which callers can tell by
// isValid().
Collection collectionNamed(const QString &name)
{
    const Collection::List all = fetchCollections(Collection::root(), Corvel::CollectionFetchJob::Recursive);
    for (const Collection &collection : all) {
        if (collection.name() == name) {
            return collection;
        }
    }
    return Collection();
}

// Keeps the order of the list, so comparing the names checks the order of the fetch as well as its
// content.
QStringList namesOf(const Collection::List &collections)
{
    QStringList names;
    for (const Collection &collection : collections) {
        names << collection.name();
    }
    return names;
}

// Takes the flags as they are, malformed ones included; judging them is left to the job that
// stores the item.
Item mail(const QByteArray &payload, const Item::Flags &flags = {})
{
    Item item(MailType);
    item.setPayloadData(payload);
    item.setFlags(flags);
    return item;
}

// Puts the whole list into one job, which is what makes it one all-or-nothing write. The returned
// items carry their new ids. Callers that want one item use value(0), which gives a
// default-constructed Item instead of reading past the end when nothing was created.
Item::List createItems(const Item::List &items, const Collection &collection, JobOutcome *outcome = nullptr)
{
    Item::List created;
    const JobOutcome result =
        runJob(new Corvel::ItemCreateJob(items, collection), [&](Corvel::ItemCreateJob *j) { created = j->items(); });
    if (outcome) {
        *outcome = result;
    }
    return created;
}

// Fetches by id, with the payload but without filled-in ancestors unless told otherwise. Ids that
// do not exist are left out without an error, so an empty result is how the tests see that an item
// is gone.
Item::List
fetchItems(const QList<Item::Id> &ids, bool payload = true, JobOutcome *outcome = nullptr,
           Corvel::ItemFetchScope::AncestorRetrieval ancestors = Corvel::ItemFetchScope::AncestorRetrieval::None)
{
    auto *job = new Corvel::ItemFetchJob(ids);
    job->fetchScope().fetchFullPayload(payload);
    job->fetchScope().setAncestorRetrieval(ancestors);
    Item::List items;
    const JobOutcome result = runJob(job, [&](Corvel::ItemFetchJob *j) { items = j->items(); });
    if (outcome) {
        *outcome = result;
    }
    return items;
}

// Returns the items with their payloads and drops the outcome. A failed fetch looks like an empty
// collection here, so the test of an unknown collection runs the job itself.
Item::List itemsIn(const Collection &collection)
{
    auto *job = new Corvel::ItemFetchJob(collection);
    job->fetchScope().fetchFullPayload();
    Item::List items;
    runJob(job, [&](Corvel::ItemFetchJob *j) { items = j->items(); });
    return items;
}

// The rights of the parent are checked unless ignoreRights is set. The refusal test leaves it off,
// as the rights are what it is about, while childOf() sets it to build its fixtures.
Collection createCollection(const Collection &collection, JobOutcome *outcome = nullptr, bool ignoreRights = false)
{
    auto *job = new Corvel::CollectionCreateJob(collection);
    job->setIgnoreCollectionRights(ignoreRights);
    Collection created;
    const JobOutcome result = runJob(job, [&](Corvel::CollectionCreateJob *j) { created = j->collection(); });
    if (outcome) {
        *outcome = result;
    }
    return created;
}

// Builds a fixture folder, ignoring the parent's rights so that the set-up does not depend on
// them. No resource is set: the child takes that of its parent, as collectionCreateAndDelete()
// checks.
Collection childOf(const Collection &parent, const QString &name, const QStringList &mimeTypes,
                   Collection::Rights rights = Collection::Right::AllRights, bool isVirtual = false)
{
    Collection collection;
    collection.setParentCollection(parent);
    collection.setName(name);
    collection.setContentMimeTypes(mimeTypes);
    collection.setRights(rights);
    collection.setVirtual(isVirtual);
    return createCollection(collection, nullptr, true);
}

// A file that cannot be opened reads as empty. A test that compares two readings must therefore
// first check that one holds something, or two failures would pass as equal.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each row of one with
// data. Every row thus starts from a store that does not exist yet, and no test may count on what
// another one stored.
class TestCorvelStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstOpenCreatesDefaults();
    void collectionFetch_data();
    void collectionFetch();
    void collectionFetchUnknown_data();
    void collectionFetchUnknown();
    void collectionCreateAndDelete();
    void collectionCreateRefused_data();
    void collectionCreateRefused();

    void itemRoundTrip();
    void itemFetchByIds();
    void itemFetchByCollection();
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
    void specialDrafts();
    void agents();

    void killBeforeStartIsQuiet();
    void killWhileWorkerWaits();
    void busyDatabaseFailsInTime();
    void unusableFileIsLeftAlone_data();
    void unusableFileIsLeftAlone();
    void twoProcessesWriteOneStore();

private:
    // Optional because QTemporaryDir makes its directory when constructed and removes it when
    // destroyed: emplace() gives the next test a new one, and reset() deletes the old one with all
    // that SQLite left in it.
    std::optional<QTemporaryDir> mDir;
    QString mPath;
    // Read once before any test changes it, and put back by cleanup() after each one.
    int mDefaultBusyTimeout = 0;
};

// Runs once, before the first init() sets a path of its own. That makes this the place where the
// default database path can still be seen.
void TestCorvelStore::initTestCase()
{
    mDefaultBusyTimeout = Corvel::Store::busyTimeout();
    QVERIFY(mDefaultBusyTimeout > 0);
    // By default the store lives in the user's data directory.
    QVERIFY(Corvel::Store::databasePath().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/'));
}

void TestCorvelStore::init()
{
    // A fresh store per test function.
    mDir.emplace();
    QVERIFY(mDir->isValid());
    // The "store" directory is not created here, so opening the store has to make it as well as
    // the file. A test that writes the file by hand must create the directory first.
    mPath = mDir->filePath(u"store/store.sqlite"_s);
    Corvel::Store::setDatabasePath(mPath);
}

// The order matters. Work still running on a store thread must end before the path changes and
// before the directory goes away, or it would use a file that is being removed. The timeout is
// restored because busyDatabaseFailsInTime() shortens it.
void TestCorvelStore::cleanup()
{
    Corvel::Store::waitForIdle();
    Corvel::Store::setBusyTimeout(mDefaultBusyTimeout);
    Corvel::Store::setDatabasePath(QString());
    mDir.reset();
}

void TestCorvelStore::firstOpenCreatesDefaults()
{
    QString error;
    QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
    QVERIFY(QFile::exists(mPath));
    // Personal data: the file is the user's alone.
    QCOMPARE(QFile::permissions(mPath) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    const Collection::List all = fetchCollections(Collection::root(), Corvel::CollectionFetchJob::Recursive);
    // The checks below index into this list, so the order is part of what is tested: the three
    // top-level collections first, then the four children of Local Folders, which is the last of
    // the three.
    QCOMPARE(namesOf(all),
             (QStringList{u"Personal Contacts"_s, u"Personal Calendar"_s, u"Local Folders"_s, u"Inbox"_s, u"Sent"_s,
                          u"Drafts"_s, u"Trash"_s}));
    const Collection contacts = all.at(0);
    QCOMPARE(contacts.parentCollection().id(), Collection::root().id());
    QVERIFY(contacts.contentMimeTypes().contains(ContactType));
    QVERIFY(contacts.rights().testFlag(Collection::Right::CanCreateItem));
    QVERIFY(!contacts.isVirtual());
    QCOMPARE(all.at(1).contentMimeTypes().size(), 3); // events, to-dos, journals
    const Collection top = all.at(2);
    // Local Folders holds folders and does not take mail itself. The "folder of folders" row of
    // itemCreateRefused() depends on this.
    QVERIFY(!top.contentMimeTypes().contains(MailType));
    // Indices 3 to 6 are the mail folders. Each lies directly below Local Folders, takes mail and
    // nothing else, and shares the resource of its parent.
    for (int i = 3; i < all.size(); ++i) {
        QCOMPARE(all.at(i).parentCollection().id(), top.id());
        QCOMPARE(all.at(i).contentMimeTypes(), QStringList{MailType});
        QCOMPARE(all.at(i).resource(), top.resource());
    }

    // SQLite records the user version and WAL mode in the file itself, so a connection that took
    // no part in creating the store can read both. This proves that they were written, not just
    // set for the library's connection.
    RawConnection raw(mPath);
    QCOMPARE(raw.value(u"PRAGMA user_version"_s).toInt(), Corvel::Store::schemaVersion());
    QCOMPARE(raw.value(u"PRAGMA journal_mode"_s).toString(), u"wal"_s);

    // A second open finds the store made and adds nothing.
    Corvel::Store::waitForIdle();
    QCOMPARE(fetchCollections(Collection::root(), Corvel::CollectionFetchJob::Recursive).size(), all.size());
}

// An empty start stands for the root. The expected names are in order, and each row has to end
// without an error, those with an empty result included.
void TestCorvelStore::collectionFetch_data()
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
    // Personal Contacts lies directly below the root, so no folder comes along with it, unlike the
    // mail row above, which brings Local Folders.
    QTest::newRow("root, recursive, contacts")
        << QString() << recursive << QStringList{ContactType} << QStringList{u"Personal Contacts"_s};
    // With no match below it, Local Folders is not listed either: a folder is brought along for
    // the sake of a match and not for itself. Finding nothing is no error.
    QTest::newRow("root, recursive, unknown type")
        << QString() << recursive << QStringList{u"x-unknown/type"_s} << QStringList();
    QTest::newRow("subtree") << u"Local Folders"_s << recursive << QStringList()
                             << QStringList{u"Inbox"_s, u"Sent"_s, u"Drafts"_s, u"Trash"_s};
    QTest::newRow("base") << u"Drafts"_s << base << QStringList() << QStringList{u"Drafts"_s};
    // The filter also applies to the collection asked for by name: Drafts exists but takes no
    // contacts, so the result is empty while the error stays 0.
    QTest::newRow("base, other type") << u"Drafts"_s << base << QStringList{ContactType} << QStringList();
    // The root is a collection that can be fetched itself, under the name "/". A first-level or
    // recursive fetch from it leaves it out.
    QTest::newRow("base of root") << QString() << base << QStringList() << QStringList{u"/"_s};
}

void TestCorvelStore::collectionFetch()
{
    QFETCH(QString, start);
    QFETCH(int, type);
    QFETCH(QStringList, mimeTypes);
    QFETCH(QStringList, expected);

    const Collection from = start.isEmpty() ? Collection::root() : collectionNamed(start);
    // A name that finds nothing must stop the row here. Going on with an invalid collection would
    // fail as not found, and the test would report the wrong cause.
    QVERIFY(from.isValid());
    JobOutcome outcome;
    const Collection::List found = fetchCollections(from, Corvel::CollectionFetchJob::Type(type), mimeTypes, &outcome);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, 0);
    QCOMPARE(namesOf(found), expected);
}

void TestCorvelStore::collectionFetchUnknown_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("type");
    // A fresh store has handed out just a handful of ids, so a number this large belongs to no
    // collection. The row with -1 covers an id that no collection can have and expects the same
    // error.
    QTest::newRow("unknown, base") << qint64(987654) << int(Corvel::CollectionFetchJob::Base);
    QTest::newRow("unknown, recursive") << qint64(987654) << int(Corvel::CollectionFetchJob::Recursive);
    QTest::newRow("invalid") << qint64(-1) << int(Corvel::CollectionFetchJob::Base);
}

void TestCorvelStore::collectionFetchUnknown()
{
    QFETCH(qint64, id);
    QFETCH(int, type);
    JobOutcome outcome;
    const Collection::List found =
        fetchCollections(Collection(id), Corvel::CollectionFetchJob::Type(type), {}, &outcome);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, int(Job::NotFoundError));
    // The message has to name the id, so that whoever reads it can tell which collection was
    // meant.
    QVERIFY2(outcome.errorText.contains(QString::number(id)), qPrintable(outcome.errorText));
    QVERIFY(found.isEmpty());
}

void TestCorvelStore::collectionCreateAndDelete()
{
    const Collection top = collectionNamed(u"Local Folders"_s);
    const Collection archives = childOf(top, u"Archives"_s, {MailType});
    QVERIFY(archives.id() > 0);
    // childOf() set no resource, so this value can only have come from the parent.
    QCOMPARE(archives.resource(), top.resource());
    const Collection year = childOf(archives, u"2024"_s, {MailType});
    QVERIFY(year.id() > 0);

    // The start of a recursive fetch is not part of its result: Local Folders is missing from the
    // names below.
    Collection::List below = fetchCollections(top, Corvel::CollectionFetchJob::Recursive);
    // Tree order: a folder right before its children.
    QCOMPARE(namesOf(below), (QStringList{u"Inbox"_s, u"Sent"_s, u"Drafts"_s, u"Trash"_s, u"Archives"_s, u"2024"_s}));

    // The item lies two levels below Local Folders, inside the child of the folder that gets
    // deleted. The deletion must therefore reach down the tree and not stop at the folder's own
    // items.
    const Item::List stored = createItems({mail("Subject: a\r\n\r\n")}, year);
    QCOMPARE(stored.size(), 1);

    // Deleting a folder takes its children and their items along.
    const JobOutcome deleted = runJob(new Corvel::CollectionDeleteJob(archives));
    QCOMPARE(deleted.error, 0);
    QCOMPARE(namesOf(fetchCollections(top, Corvel::CollectionFetchJob::Recursive)),
             (QStringList{u"Inbox"_s, u"Sent"_s, u"Drafts"_s, u"Trash"_s}));
    QVERIFY(fetchItems({stored.first().id()}).isEmpty());
}

// The parent column holds a name for collectionNamed(), nothing for the root, or one of two
// markers the test resolves itself: "#unknown" for an id that does not exist and "Inbox/ro" for a
// read-only folder it creates first.
void TestCorvelStore::collectionCreateRefused_data()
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
    // A name of blanks alone counts as no name.
    QTest::newRow("no name") << u"Local Folders"_s << u"  "_s << QString() << QStringList{MailType}
                             << int(Job::InvalidRequestError);
    // A collection below another takes the resource of its parent. At the top there is none to
    // take, so the request has to name one, and the next row shows that it must exist too.
    QTest::newRow("top level without resource")
        << QString() << u"Top"_s << QString() << QStringList{MailType} << int(Job::InvalidRequestError);
    QTest::newRow("top level, unknown resource")
        << QString() << u"Top"_s << u"nobody"_s << QStringList{MailType} << int(Job::NotFoundError);
    QTest::newRow("bad content type") << u"Local Folders"_s << u"X"_s << QString() << QStringList{u"a,b/c"_s}
                                      << int(Job::InvalidRequestError);
    QTest::newRow("parent refuses children")
        << u"Inbox/ro"_s << u"X"_s << QString() << QStringList{MailType} << int(Job::AccessDeniedError);
}

void TestCorvelStore::collectionCreateRefused()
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
        parentCollection = childOf(collectionNamed(u"Inbox"_s), u"ro"_s, {MailType}, Collection::Right::ReadOnly);
    } else if (!parent.isEmpty()) {
        parentCollection = collectionNamed(parent);
    }
    // Counted after the parent has been made. In the "Inbox/ro" row the set-up adds a folder to
    // the seven default ones, so both counts are 8; a count taken earlier would give 7 and fail
    // the row though the refused job stored nothing.
    const int before = fetchCollections(Collection::root(), Corvel::CollectionFetchJob::Recursive).size();

    Collection collection;
    collection.setParentCollection(parentCollection);
    collection.setName(name);
    collection.setResource(resource);
    collection.setContentMimeTypes(mimeTypes);
    JobOutcome outcome;
    // The rights are not ignored here, in contrast to the set-up through childOf(). Otherwise the
    // read-only parent would accept the child and its row would not see AccessDeniedError.
    createCollection(collection, &outcome);
    QCOMPARE(outcome.error, error);
    QVERIFY(!outcome.errorText.isEmpty());
    QCOMPARE(fetchCollections(Collection::root(), Corvel::CollectionFetchJob::Recursive).size(), before);
}

void TestCorvelStore::itemRoundTrip()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    // The text has characters outside ASCII and CRLF line ends, so a payload that was converted as
    // text or had its line ends changed on the way would no longer compare equal.
    const QByteArray payload("Subject: Grüße\r\n\r\nbody\r\n");
    const Item::List created = createItems({mail(payload, {Corvel::MessageFlags::Seen, "$Label1"})}, inbox);
    QCOMPARE(created.size(), 1);
    const Item item = created.first();
    QVERIFY(item.id() > 0);
    QCOMPARE(item.revision(), 0);
    QCOMPARE(item.parentCollection().id(), inbox.id());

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
    // Not asking for the payload leaves the item without one, which is not the same as an empty
    // one. ItemModifyJob relies on the difference: an item without a payload leaves the stored
    // bytes as they are.
    QVERIFY(!fetched.first().hasPayload());
    QVERIFY(fetched.first().hasFlag(Corvel::MessageFlags::Seen));

    // Ancestors: the parent filled, or the whole chain up to the root.
    fetched = fetchItems({item.id()}, false, nullptr, Corvel::ItemFetchScope::AncestorRetrieval::Parent);
    QCOMPARE(fetched.first().parentCollection().displayName(), u"Inbox"_s);
    fetched = fetchItems({item.id()}, false, nullptr, Corvel::ItemFetchScope::AncestorRetrieval::All);
    // The chain is walked parent by parent: Inbox, then Local Folders, then the root, where it
    // ends.
    const Collection parent = fetched.first().parentCollection();
    QCOMPARE(parent.name(), u"Inbox"_s);
    QCOMPARE(parent.parentCollection().name(), u"Local Folders"_s);
    QCOMPARE(parent.parentCollection().parentCollection().id(), Collection::root().id());
}

void TestCorvelStore::itemFetchByIds()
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
    // The first case joins all three rules: the unknown 999999 is dropped, the second b is dropped
    // too, and b keeps the place of its first mention, which leaves b, a. Asking for nothing must
    // also finish, without an error.
    const Case cases[] = {
        {{b, 999999, a, b}, {b, a}},
        {{999999}, {}},
        {{}, {}},
        {{a}, {a}},
    };
    for (const Case &c : cases) {
        JobOutcome outcome;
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

void TestCorvelStore::itemFetchByCollection()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    const Collection sent = collectionNamed(u"Sent"_s);
    createItems({mail("1"), mail("2")}, inbox);
    createItems({mail("3")}, sent);
    QCOMPARE(itemsIn(inbox).size(), 2);
    QCOMPARE(itemsIn(sent).size(), 1);
    // Only the collection itself, not what lies below.
    QCOMPARE(itemsIn(collectionNamed(u"Local Folders"_s)).size(), 0);

    // A collection that does not exist is an error, while unknown item ids in a fetch by id are
    // simply left out.
    const JobOutcome outcome = runJob(new Corvel::ItemFetchJob(Collection(555555)));
    QCOMPARE(outcome.error, int(Job::NotFoundError));
    QVERIFY(outcome.errorText.contains(u"555555"_s));
}

// The targets with a hash are resolved by the test; the others are names of default collections.
// The rows differ in one thing at a time, so that each error has one cause.
void TestCorvelStore::itemCreateRefused_data()
{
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
    // The same folder as in the row before, with the rights ignored. This is the one row that
    // stores its item, and it shows that the rights alone caused the refusal.
    QTest::newRow("read-only, as owner") << u"#readonly"_s << MailType << QByteArray() << true << 0;
    QTest::newRow("no MIME type") << u"Inbox"_s << QString() << QByteArray() << false << int(Job::InvalidRequestError);
    QTest::newRow("flag with a blank") << u"Inbox"_s << MailType << QByteArray("two words") << false
                                       << int(Job::InvalidRequestError);
    QTest::newRow("empty flag") << u"Inbox"_s << MailType << QByteArray("") << false << int(Job::InvalidRequestError);
}

void TestCorvelStore::itemCreateRefused()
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
        // The virtual folder takes mail and grants all rights, so being virtual is the one reason
        // left for refusing the item.
        collection = childOf(inbox, u"search"_s, {MailType}, Collection::Right::AllRights, true);
    } else if (target == u"#readonly"_s) {
        // The folder allows changing items but not creating them: holding some right is not
        // enough, it has to be the one the job needs.
        collection = childOf(inbox, u"ro"_s, {MailType}, Collection::Right::CanChangeItem);
    } else {
        collection = collectionNamed(target);
    }
    QVERIFY(collection.isValid());

    Item item(mimeType);
    item.setPayloadData("Subject: x\r\n\r\n");
    // A null array means that the row sets no flag, while QByteArray("") is empty but not null.
    // Testing isEmpty() here would skip the "empty flag" row's flag and let its item through.
    if (!flag.isNull()) {
        item.setFlag(flag);
    }
    auto *job = new Corvel::ItemCreateJob(item, collection);
    job->setIgnoreCollectionRights(ignoreRights);
    const JobOutcome outcome = runJob(job);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, error);
    // An error text is there exactly when there is an error: the successful row must not leave one
    // behind.
    QCOMPARE(outcome.errorText.isEmpty(), error == 0);

    // Looks through the whole store and not just the target, so an item that ended up in some
    // other collection would be noticed. An empty type list means every type, which covers the row
    // without a MIME type. This job does not start by itself.
    auto *all = new Corvel::RecursiveItemFetchJob(Collection::root(), {});
    all->start();
    Item::List stored;
    runJob(all, [&](Corvel::RecursiveItemFetchJob *j) { stored = j->items(); });
    QCOMPARE(stored.size(), error == 0 ? 1 : 0);
}

void TestCorvelStore::bulkCreateIsAllOrNothing()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    Item::List items;
    for (int i = 0; i < 100; ++i) {
        items << mail(QByteArray::number(i));
    }
    Item bad = mail("bad");
    // A flag may not contain blanks. The bad item comes last, so a hundred good ones stand before
    // it, and none of them may remain in the folder.
    bad.setFlag("not a flag");
    items << bad;
    JobOutcome outcome;
    createItems(items, inbox, &outcome);
    QCOMPARE(outcome.error, int(Job::InvalidRequestError));
    QVERIFY(itemsIn(inbox).isEmpty());

    items.removeLast();
    const Item::List created = createItems(items, inbox, &outcome);
    QVERIFY2(outcome.error == 0, qPrintable(outcome.errorText));
    QCOMPARE(created.size(), 100);
    // Equal ids would fall together in the set, so a size of 100 proves that each item got its
    // own.
    QSet<Item::Id> ids;
    for (const Item &item : created) {
        ids.insert(item.id());
    }
    QCOMPARE(ids.size(), 100);
    QCOMPARE(itemsIn(inbox).size(), 100);
}

void TestCorvelStore::idsAreNeverReused()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    const Item first = createItems({mail("1")}, inbox).value(0);
    QVERIFY(first.isValid());
    QCOMPARE(runJob(new Corvel::ItemDeleteJob(first)).error, 0);
    // An ordinary SQLite rowid key gives a new row the largest id present plus one. With the one
    // item deleted, that would hand out the old number again, so this order of steps is what tells
    // the two kinds of key apart.
    const Item second = createItems({mail("2")}, inbox).value(0);
    // A client holding the old id must not reach the new record.
    QVERIFY(second.id() > first.id());
}

// A record is a duplicate when an item of the same folder carries the same Message-ID with
// the same bytes; the look-up sees what the same job stored before, and follows changes.
void TestCorvelStore::duplicatePolicies()
{
    using Outcome = Corvel::ItemCreateJob::Outcome;
    using Policy = Corvel::ItemCreateJob::DuplicatePolicy;
    const Collection inbox = collectionNamed(u"Inbox"_s);
    const QByteArray a = "Message-ID: <a@example.org>\nSubject: a\n\nA\n";
    const QByteArray changedA = "Message-ID: <a@example.org>\nSubject: a\n\nA, changed\n";
    const QByteArray b = "Message-ID: <b@example.org>\nSubject: b\n\nB\n";
    const QByteArray noId = "Subject: no id\n\nC\n";
    const Item first = createItems({mail(a, {Corvel::MessageFlags::Seen})}, inbox).value(0);
    QVERIFY(first.isValid());
    // The same mail in another folder is no duplicate of the one in the Inbox.
    QVERIFY(createItems({mail(b)}, collectionNamed(u"Sent"_s)).value(0).isValid());

    // Entry n of the outcomes belongs to entry n of the items, and both follow the order of the
    // input. An error is only printed here; the comparison of the outcomes then fails on the empty
    // lists.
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

    // Item by item: a equals the stored copy and is skipped; changedA has the same Message-ID but
    // other bytes and is created; the first b is created, as its twin lies in Sent; the second b
    // matches the one just stored; the mails without a Message-ID are both created, since nothing
    // identifies them.
    auto [items, outcomes] = create({mail(a), mail(changedA), mail(b), mail(b), mail(noId), mail(noId)}, Policy::Skip);
    QCOMPARE(outcomes,
             (QList<Outcome>{Outcome::Skipped, Outcome::Created, Outcome::Created, Outcome::Skipped, Outcome::Created,
                             Outcome::Created}));
    // A skipped item comes back with the id of the copy that is already there, so the caller can
    // go on working with it.
    QCOMPARE(items[0].id(), first.id());
    QCOMPARE(items[3].id(), items[2].id());
    // One item from the start plus the four created ones.
    QCOMPARE(itemsIn(inbox).size(), 5);

    // Update: the oldest copy gets the content and keeps its id and flags.
    const QByteArray newestA = changedA + "and again\n";
    std::tie(items, outcomes) = create({mail(newestA), mail(changedA)}, Policy::Update);
    // Two copies now carry this Message-ID. The first mail equals neither, so the older copy gets
    // its content. The second still equals the copy created above, and a match in bytes is skipped
    // even when the policy is to update.
    QCOMPARE(outcomes, (QList<Outcome>{Outcome::Updated, Outcome::Skipped}));
    QCOMPARE(items[0].id(), first.id());
    Item stored = fetchItems({first.id()}).value(0);
    QCOMPARE(stored.payloadData(), newestA);
    QCOMPARE(stored.revision(), 1);
    // The incoming mail has no flags, so the Seen flag still there is the one of the stored copy.
    QCOMPARE(stored.flags(), Item::Flags{Corvel::MessageFlags::Seen});

    // Keep stores again what is there.
    std::tie(items, outcomes) = create({mail(newestA)}, Policy::Keep);
    QCOMPARE(outcomes, QList<Outcome>{Outcome::Created});
    QVERIFY(items[0].id() > first.id());

    // A changed payload is looked up by its new Message-ID.
    const QByteArray renamed = "Message-ID: <renamed@example.org>\nSubject: a\n\nA\n";
    // The copy read before Keep stored another item is still current: its revision is 1 and
    // nothing has touched that record since. The modify job's revision check therefore lets it
    // pass.
    stored.setPayloadData(renamed);
    QCOMPARE(runJob(new Corvel::ItemModifyJob(stored)).error, 0);
    std::tie(items, outcomes) = create({mail(renamed)}, Policy::Skip);
    QCOMPARE(outcomes, QList<Outcome>{Outcome::Skipped});
    QCOMPARE(items[0].id(), first.id());
}

void TestCorvelStore::itemModify()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    const Item created = createItems({mail("original", {Corvel::MessageFlags::Seen})}, inbox).value(0);

    // A payload change bumps the revision.
    Item changed = fetchItems({created.id()}).value(0);
    changed.setPayloadData("changed");
    changed.setFlag(Corvel::MessageFlags::Flagged);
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
    // Each fetched copy carries the revision it was read at, and the next modification has to
    // start from the present one. This copy was read at revision 1, which is what the store holds.
    flagsOnly.clearFlag(Corvel::MessageFlags::Seen);
    flagsOnly.setPayloadData("must not be stored");
    auto *job = new Corvel::ItemModifyJob(flagsOnly);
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
    // Every modification counts, not just a new payload: 1 after the first, 2 after the change of
    // flags without payload, 3 after this one.
    QCOMPARE(stored.revision(), 3);

    // A copy read before someone else's change is refused, not silently overwritten.
    Item stale = withoutPayload;
    // This copy was fetched at revision 2, before its own flag was stored and raised the revision
    // to 3. The job compares the two numbers and finds the copy outdated.
    stale.setPayloadData("stale");
    outcome = runJob(new Corvel::ItemModifyJob(stale));
    QCOMPARE(outcome.error, int(Job::ConflictError));
    QCOMPARE(fetchItems({created.id()}).value(0).payloadData(), QByteArray("changed"));
    auto *force = new Corvel::ItemModifyJob(stale);
    // Turns off just the comparison of revisions, so the same outdated copy now overwrites the
    // stored one.
    force->disableRevisionCheck();
    QCOMPARE(runJob(force).error, 0);
    QCOMPARE(fetchItems({created.id()}).value(0).payloadData(), QByteArray("stale"));
}

void TestCorvelStore::itemModifyRefused()
{
    // The folder allows creating items, which the set-up needs, but not changing them, which is
    // what the second case is refused for.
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
    // The item lies in the folder that refuses changes, yet the expected error is the one for the
    // flag: a malformed request is reported ahead of missing rights.
    Item badFlag = item;
    badFlag.setFlag("a\tb");
    const Case cases[] = {
        {"unknown item", Item(777777), int(Job::NotFoundError)},
        {"collection refuses changes", item, int(Job::AccessDeniedError)},
        {"bad flag", badFlag, int(Job::InvalidRequestError)},
    };
    for (const Case &c : cases) {
        const JobOutcome outcome = runJob(new Corvel::ItemModifyJob(c.item));
        QVERIFY2(outcome.error == c.error, c.name);
        QVERIFY2(!outcome.errorText.isEmpty(), c.name);
    }
    // A revision of 0 shows that none of the refused jobs changed the record, since each
    // modification would have raised it.
    QCOMPARE(fetchItems({item.id()}).value(0).revision(), 0);
}

void TestCorvelStore::itemMove()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    const Collection trash = collectionNamed(u"Trash"_s);
    const Item item = createItems({mail("m")}, inbox).value(0);

    Item::List moved;
    QCOMPARE(runJob(new Corvel::ItemMoveJob(item, trash), [&](Corvel::ItemMoveJob *j) { moved = j->items(); }).error,
             0);
    QCOMPARE(moved.value(0).parentCollection().id(), trash.id());
    Item stored = fetchItems({item.id()}).value(0);
    QCOMPARE(stored.parentCollection().id(), trash.id());
    QCOMPARE(stored.payloadData(), QByteArray("m"));
    // A move changes the record and so raises the revision like a modification does. A copy read
    // before the move is outdated afterwards.
    QCOMPARE(stored.revision(), 1);

    // Into the folder that holds it already: nothing changes.
    QCOMPARE(runJob(new Corvel::ItemMoveJob(stored, trash)).error, 0);
    QCOMPARE(fetchItems({item.id()}).value(0).revision(), 1);
}

void TestCorvelStore::itemMoveRefused_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("unknownItem");
    QTest::addColumn<int>("error");

    QTest::newRow("unknown item") << u"Trash"_s << true << int(Job::NotFoundError);
    QTest::newRow("unknown destination") << u"#unknown"_s << false << int(Job::NotFoundError);
    QTest::newRow("address book") << u"Personal Contacts"_s << false << int(Job::AccessDeniedError);
    QTest::newRow("read-only destination") << u"#readonly"_s << false << int(Job::AccessDeniedError);
    QTest::newRow("virtual destination") << u"#virtual"_s << false << int(Job::AccessDeniedError);
}

void TestCorvelStore::itemMoveRefused()
{
    QFETCH(QString, destination);
    QFETCH(bool, unknownItem);
    QFETCH(int, error);

    const Collection inbox = collectionNamed(u"Inbox"_s);
    Collection target;
    if (destination == u"#unknown"_s) {
        target = Collection(646464);
    } else if (destination == u"#readonly"_s) {
        // Deleting is the one right this folder grants. Taking in an item needs another one, so
        // the move is refused.
        target = childOf(inbox, u"ro"_s, {MailType}, Collection::Right::CanDeleteItem);
    } else if (destination == u"#virtual"_s) {
        // All rights are granted, so the refusal can come only from the folder being virtual.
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
    // Asks the store, not the job, where the item is, so a half-finished move would show.
    QCOMPARE(fetchItems({item.id()}).value(0).parentCollection().id(), inbox.id());
}

void TestCorvelStore::itemDelete()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    const Item::List created = createItems({mail("1"), mail("2")}, inbox);
    const Item first = created.at(0);
    const Item second = created.at(1);

    // An unknown id fails the job and deletes nothing.
    JobOutcome outcome = runJob(new Corvel::ItemDeleteJob(Item::List{first, Item(989898)}));
    QCOMPARE(outcome.error, int(Job::NotFoundError));
    // With several ids in one job, the message has to say which of them was missing.
    QVERIFY(outcome.errorText.contains(u"989898"_s));
    QCOMPARE(itemsIn(inbox).size(), 2);

    QCOMPARE(runJob(new Corvel::ItemDeleteJob(first)).error, 0);
    QCOMPARE(itemsIn(inbox).size(), 1);
    QVERIFY(fetchItems({first.id()}).isEmpty());
    // Deleting again: the item is gone.
    QCOMPARE(runJob(new Corvel::ItemDeleteJob(first)).error, int(Job::NotFoundError));

    const Collection readOnly = childOf(inbox, u"ro"_s, {MailType}, Collection::Right::CanCreateItem);
    const Item kept = createItems({mail("k")}, readOnly).value(0);
    QCOMPARE(runJob(new Corvel::ItemDeleteJob(kept)).error, int(Job::AccessDeniedError));
    // Both the item whose deletion was refused and the unrelated one from the Inbox are still
    // there.
    QCOMPARE(fetchItems({kept.id(), second.id()}).size(), 2);
}

void TestCorvelStore::recursiveFetch()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    // This folder takes two types, so the filter has to work on the items themselves; choosing the
    // folders by type would not be enough to separate mail from contacts.
    const Collection sub = childOf(inbox, u"sub"_s, {MailType, ContactType});
    createItems({mail("a")}, inbox);
    createItems({mail("b")}, sub);
    Item contact(ContactType);
    contact.setPayloadData("BEGIN:VCARD\r\nEND:VCARD\r\n");
    createItems({contact}, sub);
    createItems({mail("c")}, collectionNamed(u"Sent"_s));

    struct Case
    {
        Collection start;
        QStringList mimeTypes;
        QList<QByteArray> expected;
    };
    // The payloads are compared in order. The mails a, b and c were created in the same order in
    // which their folders come in the tree. An empty type list returns both kinds of item, and a
    // type that nothing has gives an empty result without an error.
    const Case cases[] = {
        {Collection::root(), {MailType}, {"a", "b", "c"}},
        {Collection::root(), {ContactType}, {"BEGIN:VCARD\r\nEND:VCARD\r\n"}},
        {inbox, {MailType}, {"a", "b"}},
        {sub, {}, {"b", "BEGIN:VCARD\r\nEND:VCARD\r\n"}},
        {Collection::root(), {u"x-none/none"_s}, {}},
    };
    for (const Case &c : cases) {
        auto *job = new Corvel::RecursiveItemFetchJob(c.start, c.mimeTypes);
        job->fetchScope().fetchFullPayload();
        // It waits for its caller.
        QSignalSpy early(job, &Desktop::Job::result);
        // A turn of the event loop is enough to start an ItemFetchJob, as the kill tests rely on.
        // This job must still be silent after it, since it runs only once start() is called.
        QCoreApplication::processEvents();
        QCOMPARE(early.size(), 0);
        job->start();
        QList<QByteArray> payloads;
        const JobOutcome outcome = runJob(job, [&](Corvel::RecursiveItemFetchJob *j) {
            for (const Item &item : j->items()) {
                payloads << item.payloadData();
            }
        });
        QCOMPARE(outcome.error, 0);
        QCOMPARE(payloads, c.expected);
    }

    auto *unknown = new Corvel::RecursiveItemFetchJob(Collection(565656), {});
    // Without this call the job would stay idle and never report its error.
    unknown->start();
    QCOMPARE(runJob(unknown).error, int(Job::NotFoundError));
}

void TestCorvelStore::specialDrafts()
{
    Collection drafts;
    // The callback writes into the shared variable, so each request replaces the earlier result.
    // The last check needs this: if the second request left the variable alone, the old valid
    // folder would still be in it and the test would fail.
    auto request = [&drafts] {
        auto *job = new Corvel::SpecialMailCollectionsRequestJob;
        job->requestDefaultCollection(Corvel::SpecialMailCollections::Drafts);
        return runJob(job, [&drafts](Corvel::SpecialMailCollectionsRequestJob *j) { drafts = j->collection(); });
    };
    QCOMPARE(request().error, 0);
    QVERIFY(drafts.isValid());
    QCOMPARE(drafts.displayName(), u"Drafts"_s);
    QCOMPARE(drafts.id(), collectionNamed(u"Drafts"_s).id());
    QVERIFY(drafts.rights().testFlag(Collection::Right::CanCreateItem));

    // Without a Drafts folder the request still succeeds, with an invalid collection.
    QCOMPARE(runJob(new Corvel::CollectionDeleteJob(drafts)).error, 0);
    const JobOutcome outcome = request();
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, 0);
    QVERIFY(!drafts.isValid());
}

void TestCorvelStore::agents()
{
    Corvel::AgentManager *manager = Corvel::AgentManager::self();
    Corvel::AgentInstance::List instances = manager->instances();
    // These come with the new store. All three are resources that start idle and online.
    QCOMPARE(instances.size(), 3);
    for (const Corvel::AgentInstance &instance : std::as_const(instances)) {
        QVERIFY(instance.type().capabilities().contains(u"Resource"_s));
        QCOMPARE(instance.status(), int(Corvel::AgentInstance::Idle));
        QVERIFY(instance.isOnline());
        QVERIFY(!instance.name().isEmpty());
    }

    // A new agent, then a change of an existing resource's state.
    Corvel::AgentInstance agent;
    agent.setIdentifier(u"corvel_indexer"_s);
    agent.setName(u"Indexer"_s);
    Corvel::AgentType type;
    type.setIdentifier(u"corvel_indexer"_s);
    type.setCapabilities({u"Unique"_s});
    agent.setType(type);
    QVERIFY2(manager->saveInstance(agent), qPrintable(manager->lastErrorText()));

    Corvel::AgentInstance resource = instances.first();
    resource.setStatus(Corvel::AgentInstance::Broken);
    resource.setStatusMessage(u"Cannot read the file"_s);
    resource.setIsOnline(false);
    QVERIFY(manager->saveInstance(resource));

    instances = manager->instances();
    // Saving goes by identifier: the indexer was new and made four out of three, while the changed
    // resource replaced its own record and added none.
    QCOMPARE(instances.size(), 4);
    const Corvel::AgentInstance reread = manager->instance(resource.identifier());
    QCOMPARE(reread.status(), int(Corvel::AgentInstance::Broken));
    QCOMPARE(reread.statusMessage(), u"Cannot read the file"_s);
    QVERIFY(!reread.isOnline());
    // The status was changed on a copy of the whole instance, so its type is saved along with it
    // and must come back unharmed.
    QCOMPARE(reread.type().capabilities(), QStringList{u"Resource"_s});
    QCOMPARE(manager->instance(u"corvel_indexer"_s).type().capabilities(), QStringList{u"Unique"_s});
    // An unknown identifier gives an invalid instance and an instance without an identifier is not
    // saved.
    QVERIFY(!manager->instance(u"nobody"_s).isValid());
    QVERIFY(!manager->saveInstance(Corvel::AgentInstance()));
}

void TestCorvelStore::killBeforeStartIsQuiet()
{
    auto *job = new Corvel::CollectionFetchJob(Collection::root(), Corvel::CollectionFetchJob::Recursive);
    QPointer<Corvel::CollectionFetchJob> guard(job);
    QSignalSpy spy(job, &Desktop::Job::result);
    // The event loop has not run since the job was made, so it is killed before it could start.
    QVERIFY(job->kill());
    // The loop has to run for the job to go away. The guard turns null when that happens, and the
    // spy stays usable after its sender is gone.
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(spy.size(), 0);

    // Killed after its work went to a store thread: still no result, and the work that
    // finishes later touches nothing of the job.
    auto *fetch = new Corvel::ItemFetchJob(QList<Item::Id>{1, 2, 3});
    QPointer<Corvel::ItemFetchJob> fetchGuard(fetch);
    QSignalSpy fetchSpy(fetch, &Desktop::Job::result);
    QCoreApplication::processEvents(); // starts it
    QVERIFY(fetch->kill());
    // A second kill reports false. The job must still exist for this call, so killing it may not
    // delete the object on the spot.
    QVERIFY(!fetch->kill());
    // Lets the store thread finish the fetch. A result sent by mistake would then already be
    // waiting, and the event loop run by the next line would deliver it before the count is
    // checked.
    Corvel::Store::waitForIdle();
    QTRY_VERIFY(fetchGuard.isNull());
    QCOMPARE(fetchSpy.size(), 0);
}

void TestCorvelStore::killWhileWorkerWaits()
{
    // This creates the store and its folders, which has to happen before the lock below is taken,
    // since creating them is a write too.
    const Collection inbox = collectionNamed(u"Inbox"_s);
    Corvel::Store::waitForIdle();
    RawConnection raw(mPath);
    // BEGIN IMMEDIATE takes SQLite's one write lock at once, without changing anything. Writers on
    // other connections have to wait for it.
    QVERIFY(raw.exec(u"BEGIN IMMEDIATE"_s));

    // Three writes wait for the lock; one of them is killed while it waits, and one goes
    // with its parent.
    auto *kept = new Corvel::ItemCreateJob(mail("kept"), inbox);
    auto *killed = new Corvel::ItemCreateJob(mail("killed"), inbox);
    // A plain parent object: deleting it deletes the job as its child, without kill() being called
    // from here.
    auto *owner = new QObject;
    auto *orphaned = new Corvel::ItemCreateJob(mail("orphaned"), inbox, owner);
    QPointer<Corvel::ItemCreateJob> killedGuard(killed);
    QSignalSpy killedSpy(killed, &Desktop::Job::result);
    Item::Id keptId = -1;
    bool keptDone = false;
    // The id is read while the signal is being delivered, when the job certainly still exists;
    // afterwards only the copied values are used.
    connect(kept, &Desktop::Job::result, this, [&](Desktop::Job *job) {
        keptDone = true;
        keptId = static_cast<Corvel::ItemCreateJob *>(job)->item().id();
    });
    QCoreApplication::processEvents(); // both start
    QVERIFY(killed->kill());
    QTRY_VERIFY(killedGuard.isNull());
    QSignalSpy orphanedSpy(orphaned, &Desktop::Job::result);
    delete owner;

    // Frees the write lock while the worker is still within its busy timeout, so the kept job can
    // succeed. Both other jobs are gone by now, and their work must notice that before it commits.
    QVERIFY(raw.exec(u"ROLLBACK"_s));
    QTRY_VERIFY_WITH_TIMEOUT(keptDone, 20000);
    // The kept result may arrive while other work is still queued. Waiting here makes sure that a
    // wrong commit would already be in the folder when it is counted.
    Corvel::Store::waitForIdle();
    QCOMPARE(killedSpy.size(), 0);
    QCOMPARE(orphanedSpy.size(), 0);
    // Neither the killed nor the orphaned write committed.
    const Item::List stored = itemsIn(inbox);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().id(), keptId);
    QCOMPARE(stored.first().payloadData(), QByteArray("kept"));
}

void TestCorvelStore::busyDatabaseFailsInTime()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    const Item existing = createItems({mail("before")}, inbox).value(0);
    // Set after the first item is stored, so that the set-up runs with the usual patience, and
    // kept short because the write below waits this long before it fails.
    Corvel::Store::setBusyTimeout(200);
    RawConnection raw(mPath);
    // In WAL mode an exclusive transaction blocks other writers but not readers, which the fetch
    // further down depends on.
    QVERIFY(raw.exec(u"BEGIN EXCLUSIVE"_s));
    // The row gives the open transaction a change that is not committed. The rollback below takes
    // it back.
    QVERIFY(raw.exec(u"INSERT INTO resources (identifier, name, type) VALUES ('lock', 'lock', 'lock')"_s));

    // A write gives up after the busy timeout with a clear error, not a hang.
    JobOutcome outcome;
    createItems({mail("during")}, inbox, &outcome);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, int(Job::StoreBusyError));
    QVERIFY2(outcome.errorText.contains(u"busy"_s) && outcome.errorText.contains(u"200 ms"_s),
             qPrintable(outcome.errorText));

    // Reading goes on beside the writer.
    QCOMPARE(fetchItems({existing.id()}).value(0).payloadData(), QByteArray("before"));

    // The lock goes away, and the next write succeeds with the same short timeout: a failure for
    // being busy does not spoil the store for later jobs.
    QVERIFY(raw.exec(u"ROLLBACK"_s));
    createItems({mail("after")}, inbox, &outcome);
    QCOMPARE(outcome.error, 0);
    // These are "before" and "after". The write that failed was given up and not stored late.
    QCOMPARE(itemsIn(inbox).size(), 2);
}

void TestCorvelStore::unusableFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("not a database") << u"garbage"_s << u"is not a Corvel store"_s;
    QTest::newRow("another program's database") << u"foreign"_s << u"another program"_s;
    QTest::newRow("newer schema") << u"newer"_s << u"newer than this program"_s;
}

void TestCorvelStore::unusableFileIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, expectedText);

    // No job has run yet in this test, so nothing has made the directory.
    QDir().mkpath(QFileInfo(mPath).absolutePath());
    if (kind == u"garbage"_s) {
        QFile file(mPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray junk;
        // The text has 37 characters, so the file gets 7400 bytes, well beyond SQLite's 100-byte
        // header. A file left empty would not do, because SQLite takes that for a new database.
        for (int i = 0; i < 200; ++i) {
            junk += "This is a text file, not a database. ";
        }
        file.write(junk);
    } else {
        // The connection closes at the end of this branch, before the bytes are read, so the
        // comparison starts from a file that nobody has open.
        RawConnection raw(mPath);
        QVERIFY(raw.exec(u"CREATE TABLE notes (text TEXT)"_s));
        QVERIFY(raw.exec(u"INSERT INTO notes VALUES ('keep me')"_s));
        if (kind == u"newer"_s) {
            QVERIFY(raw.exec(u"PRAGMA application_id = %1"_s.arg(0x4352564c)));
            // One above the version this library knows is the nearest case that must be refused.
            QVERIFY(raw.exec(u"PRAGMA user_version = %1"_s.arg(Corvel::Store::schemaVersion() + 1)));
        }
    }
    const QByteArray before = fileBytes(mPath);
    QVERIFY(!before.isEmpty());

    const JobOutcome outcome =
        runJob(new Corvel::CollectionFetchJob(Collection::root(), Corvel::CollectionFetchJob::Recursive));
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, int(Job::StoreUnavailableError));
    QVERIFY2(outcome.errorText.contains(expectedText), qPrintable(outcome.errorText));
    QVERIFY2(outcome.errorText.contains(mPath), qPrintable(outcome.errorText));

    QString openError;
    QVERIFY(!Corvel::Store::open(&openError));
    // Opening directly, running a job and asking the agent manager all report the same text, so
    // the user gets one explanation whichever way the program came to the file.
    QCOMPARE(openError, outcome.errorText);
    QVERIFY(Corvel::AgentManager::self()->instances().isEmpty());
    QCOMPARE(Corvel::AgentManager::self()->lastErrorText(), outcome.errorText);

    // A store thread could still have the file open. The bytes are read once all work has ended,
    // so a late write would not be missed.
    Corvel::Store::waitForIdle();
    QCOMPARE(fileBytes(mPath), before);
    // For the text file no WAL file may appear beside it. The other two kinds are real databases,
    // for which the test allows one.
    QVERIFY(!QFile::exists(mPath + u"-wal"_s) || kind != u"garbage"_s);
}

void TestCorvelStore::twoProcessesWriteOneStore()
{
    const QString writer = QCoreApplication::applicationDirPath() + u"/corvelstore_writer"_s;
    QVERIFY2(QFile::exists(writer), qPrintable(writer));
    // Fetching the folder also creates the store, before the other processes start. They find it
    // ready and get the id of the Inbox as an argument.
    const Collection inbox = collectionNamed(u"Inbox"_s);
    // Has to be a multiple of ten: the loop below stores its mails in batches of ten, here 15 of
    // them, and a remainder would never be written.
    constexpr int PerWriter = 150;

    QList<QProcess *> processes;
    for (const QString &tag : {u"first"_s, u"second"_s}) {
        auto *process = new QProcess(this);
        // Passes the writer's error output on to that of the test, so its messages can be read
        // when a check fails.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(writer, {QString::number(inbox.id()), QString::number(PerWriter), tag, mPath});
        QVERIFY(process->waitForStarted());
        processes << process;
    }
    // This process writes at the same time.
    Item::List mine;
    for (int i = 0; i < PerWriter; ++i) {
        mine << mail("parent " + QByteArray::number(i));
        if (mine.size() == 10) {
            JobOutcome outcome;
            createItems(mine, inbox, &outcome);
            // Two other writers compete for the lock, yet each batch has to succeed: waiting for
            // one's turn must not surface as an error.
            QCOMPARE(outcome.error, 0);
            mine.clear();
        }
    }
    for (QProcess *process : std::as_const(processes)) {
        QVERIFY(process->waitForFinished(60000));
        // A crash is told apart from a bad exit code, since the exit code means nothing after a
        // crash.
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }

    const Item::List stored = itemsIn(inbox);
    // Two processes and this one with 150 mails each make 450.
    QCOMPARE(stored.size(), 3 * PerWriter);
    QSet<Item::Id> ids;
    QSet<QByteArray> payloads;
    for (const Item &item : stored) {
        ids.insert(item.id());
        payloads.insert(item.payloadData());
    }
    // Distinct ids show that no two processes were given the same one; distinct payloads show that
    // no mail was stored twice in place of a lost one, which the plain count would not reveal.
    QCOMPARE(ids.size(), 3 * PerWriter);
    QCOMPARE(payloads.size(), 3 * PerWriter);
}

// The jobs need an event loop but no window, so the test runs on a QCoreApplication and works
// without a display.
QTEST_GUILESS_MAIN(TestCorvelStore)
#include "tst_corvelstore.moc"
