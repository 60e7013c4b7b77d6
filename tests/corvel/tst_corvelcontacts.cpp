// Contacts and contact groups in the store: typed payloads, the search index (case folded
// over all of Unicode), group expansion, and items whose payload no longer parses.

#include "storetestutils.h"

#include <corvel/corvelcollectioncreatejob.h>
#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelcontactgroupexpandjob.h>
#include <corvel/corvelcontactgroupsearchjob.h>
#include <corvel/corvelcontactsearchjob.h>
#include <corvel/corvelcontactsummary.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemdeletejob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelitemmodifyjob.h>
#include <corvel/corvelitemmovejob.h>
#include <corvel/corvelrecursiveitemfetchjob.h>
#include <corvel/corvelstore.h>
#include <corvel/private/corvelcontactindex_p.h>
#include <corvel/private/corvelsqlitesearch_p.h>

#include <contacts/address.h>
#include <contacts/addressee.h>
#include <contacts/contactgroup.h>
#include <contacts/phonenumber.h>
#include <contacts/vcardconverter.h>

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <optional>

using namespace Qt::StringLiterals;
using Contacts::Addressee;
using Contacts::ContactGroup;
using Corvel::Collection;
using Corvel::ContactSearchJob;
using Corvel::Item;

namespace
{
// Sets the name in both forms, the parsed parts and the formatted name, because searches here are
// checked against formattedName() and summaries against the real name. A nickname is set only when
// one is given.
Addressee contact(const QString &name, const QStringList &emails = {}, const QString &nickName = QString())
{
    Addressee addressee;
    addressee.setNameFromString(name);
    addressee.setFormattedName(name);
    addressee.setEmails(emails);
    if (!nickName.isEmpty()) {
        addressee.setNickName(nickName);
    }
    return addressee;
}

// The first collection that takes contacts, or a default-constructed one when there is none.
// fillContacts() checks isValid() before it stores anything.
Collection addressBook()
{
    auto *job = new Corvel::CollectionFetchJob(Collection::root(), Corvel::CollectionFetchJob::Recursive);
    job->fetchScope().setContentMimeTypes({Addressee::mimeType()});
    Collection found;
    runJob(job, [&](Corvel::CollectionFetchJob *j) { found = j->collections().value(0); });
    return found;
}

// Another top-level address book of the same resource as `book`; invalid when the store
// refused it.
Collection addressBookBeside(const Collection &book, const QString &name)
{
    Collection other;
    other.setParentCollection(Collection::root());
    // A collection directly below the root has no parent to take a resource from, so it is copied
    // from `book`.
    other.setResource(book.resource());
    other.setName(name);
    other.setContentMimeTypes({Addressee::mimeType()});
    other.setRights(Collection::Right::AllRights);
    runJob(new Corvel::CollectionCreateJob(other), [&](Corvel::CollectionCreateJob *j) { other = j->collection(); });
    return other;
}

Item store(Item item, const Collection &collection)
{
    Item created;
    runJob(new Corvel::ItemCreateJob(item, collection), [&](Corvel::ItemCreateJob *j) { created = j->item(); });
    return created;
}

// The item is given its type up front and then a typed payload. Tests that need bytes which are no
// vCard fill the item themselves and call store().
Item storeContact(const Addressee &addressee, const Collection &collection)
{
    Item item(Addressee::mimeType());
    item.setPayload(addressee);
    return store(item, collection);
}

Item storeGroup(const ContactGroup &group, const Collection &collection)
{
    Item item(ContactGroup::mimeType());
    item.setPayload(group);
    return store(item, collection);
}

// Returns the formatted names in the order the job gives its contacts, so comparing with a list
// checks the order too. The default limit of -1 leaves the result uncut: the one-letter address
// search in search_data() expects all six matches.
QStringList searchNames(ContactSearchJob::Criterion criterion, ContactSearchJob::Match match, const QString &text,
                        JobOutcome *outcome = nullptr, int limit = -1)
{
    auto *job = new ContactSearchJob;
    job->setQuery(criterion, text, match);
    job->setLimit(limit);
    QStringList names;
    const JobOutcome result = runJob(job, [&](ContactSearchJob *j) {
        for (const Addressee &found : j->contacts()) {
            names << found.formattedName();
        }
    });
    if (outcome) {
        *outcome = result;
    }
    return names;
}

// The same search handing its matches to a summary visitor: each match's id and real name,
// in the order visited.
QList<std::pair<Item::Id, QString>> visitedMatches(ContactSearchJob::Criterion criterion, ContactSearchJob::Match match,
                                                   const QString &text, JobOutcome *outcome = nullptr, int limit = -1)
{
    auto *job = new ContactSearchJob;
    job->setQuery(criterion, text, match);
    job->setLimit(limit);
    QList<std::pair<Item::Id, QString>> visited;
    // The visitor is set before the job runs and writes into a local list, which outlives the job
    // because runJob() waits for the result. It stores the name itself and no reference to the
    // summary it was shown.
    job->setSummaryVisitor([&visited](Item::Id id, const Corvel::ContactSummary &summary) {
        visited.append({id, summary.realName});
    });
    // Starts at -1 so that an empty item list can be told from a callback that never ran. Unless
    // the job reported 0 items, the return below gives a marker entry with id -1, which matches no
    // expected list.
    qsizetype items = -1;
    const JobOutcome result = runJob(job, [&](ContactSearchJob *j) { items = j->items().size(); });
    if (outcome) {
        *outcome = result;
    }
    // The matches went to the visitor only.
    return items == 0 ? visited : QList<std::pair<Item::Id, QString>>{{-1, u"items collected"_s}};
}

// Drops the ids, so that visited matches can be compared with the same expected names as
// searchNames().
QStringList namesOf(const QList<std::pair<Item::Id, QString>> &matches)
{
    QStringList names;
    for (const auto &[id, name] : matches) {
        names << name;
    }
    return names;
}

// Reads one item anew from the store. An id that is gone gives a default-constructed Item through
// value(0).
Item fetch(Item::Id id)
{
    auto *job = new Corvel::ItemFetchJob(QList<Item::Id>{id});
    job->fetchScope().fetchFullPayload();
    Item item;
    runJob(job, [&](Corvel::ItemFetchJob *j) { item = j->items().value(0); });
    return item;
}
// The summaries a listing of every contact hands over, by item id; a contact without one
// maps to a null optional.
QMap<Item::Id, std::optional<Corvel::ContactSummary>> listedSummaries()
{
    // Asks for the payload and the summary together. The scope must be complete before start(), as
    // this job is begun by its caller.
    auto *job = new Corvel::RecursiveItemFetchJob(Collection::root(), {Addressee::mimeType()});
    job->fetchScope().fetchFullPayload();
    job->fetchScope().fetchContactSummary();
    job->start();
    QMap<Item::Id, std::optional<Corvel::ContactSummary>> summaries;
    runJob(job, [&](Corvel::RecursiveItemFetchJob *j) {
        for (const Item &item : j->items()) {
            // A contact without a summary gets a null optional and is not skipped. The tests can
            // then tell "listed, but unreadable" from "not listed at all".
            summaries[item.id()] = item.hasPayload<Corvel::ContactSummary>()
                ? std::optional(item.payload<Corvel::ContactSummary>())
                : std::nullopt;
        }
    });
    return summaries;
}

// The same listing through the summary visitor, from `from`: a contact that does not parse
// is left out. Each visit's id and real name, in the order visited.
QList<std::pair<Item::Id, QString>> visitedListing(const Collection &from, JobOutcome *outcome = nullptr)
{
    auto *job = new Corvel::RecursiveItemFetchJob(from, {Addressee::mimeType()});
    QList<std::pair<Item::Id, QString>> visited;
    job->setContactSummaryVisitor([&visited](Item::Id id, const Corvel::ContactSummary &summary) {
        visited.append({id, summary.realName});
    });
    job->start();
    // Here -1 and 0 both count as nothing collected, unlike in visitedMatches(). A listing that
    // fails may leave the count untouched, and summaryVisitorReadsCardsAsTheyAreNow() expects an
    // empty list in that case, not the marker.
    qsizetype items = -1;
    const JobOutcome result = runJob(job, [&](Corvel::RecursiveItemFetchJob *j) { items = j->items().size(); });
    if (outcome) {
        *outcome = result;
    }
    return items <= 0 ? visited : QList<std::pair<Item::Id, QString>>{{-1, u"items collected"_s}};
}

// What visitedListing() from the root must give for listedSummaries(): the contacts that
// parse, in id order.
QList<std::pair<Item::Id, QString>> parsedOf(const QMap<Item::Id, std::optional<Corvel::ContactSummary>> &summaries)
{
    // QMap iterates by ascending key, which gives the id order without sorting.
    QList<std::pair<Item::Id, QString>> parsed;
    for (auto it = summaries.cbegin(); it != summaries.cend(); ++it) {
        if (*it) {
            parsed.append({it.key(), (*it)->realName});
        }
    }
    return parsed;
}

// Each contact's payload and kept summary row, by item id, read past the store.
QMap<Item::Id, std::pair<QByteArray, QByteArray>> rawSummaryRows(const QString &path)
{
    // Waits for the store's pending work, so that the rows read here are the finished ones.
    Corvel::Store::waitForIdle();
    QMap<Item::Id, std::pair<QByteArray, QByteArray>> rows;
    {
        // A connection of its own name, apart from the store's. The block around it ends the lives
        // of the database handle and the query before removeDatabase(), which must not be called
        // while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            // An inner join: an item without a summary row does not appear in the map. Should the
            // file not open, the map stays empty, which the caller notices by its size.
            query.exec(
                u"SELECT i.id, i.payload, s.summary FROM items i JOIN contact_summaries s ON s.item_id = i.id"_s);
            while (query.next()) {
                rows.insert(query.value(0).toLongLong(), {query.value(1).toByteArray(), query.value(2).toByteArray()});
            }
        }
    }
    QSqlDatabase::removeDatabase(u"raw"_s);
    return rows;
}

// Runs statements on the file in the order given, past the store. No transaction is opened around
// them, since SQLite refuses VACUUM inside one. A failed check is recorded and returns from this
// helper only, so the calling test carries on.
void rawExec(const QString &path, const QStringList &statements)
{
    Corvel::Store::waitForIdle();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            QVERIFY2(query.exec(statement), qPrintable(statement));
        }
    }
    QSqlDatabase::removeDatabase(u"raw"_s);
}
} // namespace

// Covers contacts on three levels: the typed payload of an item, the search index, and the
// summaries kept beside the cards. Several tests edit the database file directly to stand for
// another program or an older layout, then check what the store makes of it.
class TestCorvelContacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void typedPayloads();
    void vCardVersionSurvivesAChange();
    void search_data();
    void search();
    void searchLimit();
    void cardWithManyTerms();
    void indexFollowsChanges();
    void simplyFoldedTermsAreRefolded();
    void groupSearch();
    void groupExpand();
    void unreadablePayloadIsSkipped();
    void summaryBytes_data();
    void summaryBytes();
    void summariesFollowTheCards();
    void summaryVisitorReadsCardsAsTheyAreNow();
    void olderFingerprintsAreRenewed();

private:
    // Called by the tests that need the common set of contacts. The others store their own few, so
    // that their results stay short.
    void fillContacts();

    std::optional<QTemporaryDir> mDir;
    // The database file of the running test, kept for the tests that open it without the store.
    QString mPath;
};

// A new directory and file for each test function and each data row, so that searches see no
// contacts from an earlier run. The path is set after isValid() has confirmed the directory.
void TestCorvelContacts::init()
{
    mDir.emplace();
    QVERIFY(mDir->isValid());
    mPath = mDir->filePath(u"store.sqlite"_s);
    Corvel::Store::setDatabasePath(mPath);
}

// Idle first, then another path, then the directory: the file must not vanish while a job may
// still have it open.
void TestCorvelContacts::cleanup()
{
    Corvel::Store::waitForIdle();
    Corvel::Store::setDatabasePath(QString());
    mDir.reset();
}

// Stores nine contacts whose names test one folding rule or another, then a group. The order of
// the array is the order in which the searches are expected to return them, so a new entry belongs
// at the end unless the expected lists change too.
void TestCorvelContacts::fillContacts()
{
    const Collection book = addressBook();
    QVERIFY(book.isValid());
    const Addressee contacts[] = {
        contact(u"Jürgen Ärger"_s, {u"juergen@example.de"_s}),
        contact(u"Σοφία Παπαδοπούλου"_s, {u"sofia@example.gr"_s}),
        contact(u"Ольга Иванова"_s, {u"olga@example.ru"_s}),
        contact(u"John Smith"_s, {u"JOHN.SMITH@Example.COM"_s, u"js@work.example.org"_s}),
        contact(u"Robert Brown"_s, {}, u"Bobby"_s),
        // Stored decomposed: e followed by a combining diaeresis.
        contact(u"Zoe\u0308 Quinn"_s, {u"zoe@example.net"_s}),
        contact(u"50% Off_Shop"_s, {u"shop@example.com"_s}),
        // Ends in a final sigma, which folds to the plain one.
        contact(u"Νίκος Ζαχαρίου"_s),
        // "ß" folds to "ss" only in Unicode's full case folding.
        contact(u"Anna Straße"_s),
    };
    for (const Addressee &addressee : contacts) {
        QVERIFY(storeContact(addressee, book).isValid());
    }
    // A group never turns up in a contact search.
    QVERIFY(storeGroup(ContactGroup(u"Smith family"_s), book).isValid());
}

// Checks that the payload's type and the item's MIME type agree at every stage: set in memory,
// read back from the store, and replaced as bytes.
void TestCorvelContacts::typedPayloads()
{
    Addressee addressee = contact(u"Ann Example"_s, {u"ann@example.org"_s});
    Item item;
    item.setPayload(addressee);
    QCOMPARE(item.mimeType(), Addressee::mimeType());
    QVERIFY(item.payloadData().startsWith("BEGIN:VCARD"));
    QVERIFY(item.hasPayload<Addressee>());
    // The bytes are a vCard and the type says contact, so asking for a group must be refused
    // without an attempt to read one.
    QVERIFY(!item.hasPayload<ContactGroup>());

    const Item stored = storeContact(addressee, addressBook());
    QVERIFY(stored.isValid());
    const Item fetched = fetch(stored.id());
    QVERIFY(fetched.hasPayload<Addressee>());
    QCOMPARE(fetched.payload<Addressee>().formattedName(), u"Ann Example"_s);
    QCOMPARE(fetched.payload<Addressee>().preferredEmail(), u"ann@example.org"_s);
    QVERIFY(!fetched.hasPayload<ContactGroup>());
    // Asking for the wrong type gives an empty value, not an error, so code that needs to know has
    // to call hasPayload() first.
    QCOMPARE(fetched.payload<ContactGroup>().name(), QString());

    ContactGroup group(u"Friends"_s);
    // A group refers to a stored contact by its item id written as text, while Data carries name
    // and address inside the group. Both kinds must survive the store for the comparison below to
    // hold.
    group.append(ContactGroup::ContactReference(QString::number(stored.id())));
    group.append(ContactGroup::Data(u"Bob"_s, u"bob@example.org"_s));
    const Item groupItem = fetch(storeGroup(group, addressBook()).id());
    QVERIFY(groupItem.hasPayload<ContactGroup>());
    QVERIFY(!groupItem.hasPayload<Addressee>());
    QCOMPARE(groupItem.payload<ContactGroup>(), group);

    // A payload set as bytes is read when asked for, and its parse is not stale after a
    // change of the bytes.
    Item raw(Addressee::mimeType());
    raw.setPayloadData("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Raw One\r\nEND:VCARD\r\n");
    // Reading the contact here matters for the next step: it gives the item a parsed value that
    // would be out of date once the bytes are replaced.
    QCOMPARE(raw.payload<Addressee>().formattedName(), u"Raw One"_s);
    raw.setPayloadData("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Raw Two\r\nEND:VCARD\r\n");
    QCOMPARE(raw.payload<Addressee>().formattedName(), u"Raw Two"_s);
    // Nor after a change of the type: a card in a group item is no contact.
    raw.setMimeType(ContactGroup::mimeType());
    QVERIFY(!raw.hasPayload<Addressee>());
}

// Stores a 4.0 card with a property the library does not know, then changes another field through
// the typed payload. Writing the card anew must not lower its version or drop what was not
// understood.
void TestCorvelContacts::vCardVersionSurvivesAChange()
{
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Vera Four\r\nX-CUSTOM;X-P=1:kept\r\nEND:VCARD\r\n";
    Item item(Addressee::mimeType());
    item.setPayloadData(card);
    const Item stored = fetch(store(item, addressBook()).id());
    // Byte for byte: a payload set as bytes is stored as it came and is not rewritten on the way
    // in.
    QCOMPARE(stored.payloadData(), card);

    Item changed = stored;
    Addressee addressee = changed.payload<Addressee>();
    // A field the card did not have, so the change forces new bytes while the version and the
    // custom property were never touched.
    addressee.setOrganization(u"Acme"_s);
    changed.setPayload(addressee);
    QCOMPARE(runJob(new Corvel::ItemModifyJob(changed)).error, 0);
    const QByteArray written = fetch(stored.id()).payloadData();
    QVERIFY2(written.contains("VERSION:4.0"), written.constData());
    QVERIFY2(written.contains("X-CUSTOM;X-P=1:kept"), written.constData());
    QVERIFY(written.contains("Acme"));
}

// Each row is one query against the contacts of fillContacts(). The expected lists are exact, so a
// row fails on a missing match, an extra one or a different order.
void TestCorvelContacts::search_data()
{
    QTest::addColumn<ContactSearchJob::Criterion>("criterion");
    QTest::addColumn<ContactSearchJob::Match>("match");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    using C = ContactSearchJob::Criterion;
    using M = ContactSearchJob::Match;
    // The six contacts that have an address, in the order stored. The rows pick from it by index,
    // and the one-letter address search expects it whole, since every one of these has an "e" in
    // an address.
    const QStringList all = {u"Jürgen Ärger"_s, u"Σοφία Παπαδοπούλου"_s, u"Ольга Иванова"_s,
                             u"John Smith"_s,   u"Zoe\u0308 Quinn"_s,    u"50% Off_Shop"_s};
    QTest::newRow("upper case umlaut") << C::NameOrEmail << M::Contains << u"ÄRGER"_s << QStringList{all.at(0)};
    QTest::newRow("lower case part") << C::NameOrEmail << M::Contains << u"ärg"_s << QStringList{all.at(0)};
    // Two letters are too short for a trigram, so this query has to be answered by the term table.
    QTest::newRow("two letters") << C::NameOrEmail << M::Contains << u"ÄR"_s << QStringList{all.at(0)};
    QTest::newRow("greek") << C::NameOrEmail << M::Contains << u"ΣΟΦΊΑ"_s << QStringList{all.at(1)};
    QTest::newRow("greek family name") << C::NameOrEmail << M::Contains << u"ΠΑΠΑΔΟΠΟΎΛΟΥ"_s << QStringList{all.at(1)};
    QTest::newRow("cyrillic") << C::NameOrEmail << M::Contains << u"ИВАНОВА"_s << QStringList{all.at(2)};
    QTest::newRow("composed query, decomposed name")
        << C::NameOrEmail << M::Contains << u"ZOË"_s << QStringList{all.at(4)};
    QTest::newRow("decomposed query") << C::NameOrEmail << M::Contains << u"ZOE\u0308 Q"_s << QStringList{all.at(4)};
    // The capitals end in Σ, the stored name in the final form ς. Both fold to σ, so the last
    // letter must not keep them apart.
    QTest::newRow("final sigma") << C::NameOrEmail << M::Contains << u"ΝΊΚΟΣ"_s << QStringList{u"Νίκος Ζαχαρίου"_s};
    // The full-width letters are separate characters from plain ones. Case folding alone would
    // leave them different, so the folding has to cover such compatibility forms too.
    QTest::newRow("full-width letters") << C::NameOrEmail << M::Contains << u"ＳＭＩＴＨ"_s << QStringList{all.at(3)};
    QTest::newRow("address, any case") << C::NameOrEmail << M::Contains << u"smith@example.com"_s
                                       << QStringList{all.at(3)};
    QTest::newRow("second address") << C::Email << M::Contains << u"WORK.EXAMPLE"_s << QStringList{all.at(3)};
    QTest::newRow("one letter, addresses") << C::Email << M::Contains << u"e"_s << all;
    // The address is spelled "juergen", so "jürgen" occurs in the name alone and an address search
    // must not find it.
    QTest::newRow("name only") << C::Email << M::Contains << u"jürgen"_s << QStringList();
    QTest::newRow("email only") << C::Name << M::Contains << u"example"_s << QStringList();
    // The match is on the nickname "Bobby", but the result shows the formatted name.
    QTest::newRow("nickname") << C::NameOrEmail << M::Contains << u"bobby"_s << QStringList{u"Robert Brown"_s};
    QTest::newRow("exact address") << C::Email << M::Exact << u"john.smith@example.com"_s << QStringList{all.at(3)};
    // An exact match compares the whole address. The part before the @ is not enough.
    QTest::newRow("exact, part only") << C::Email << M::Exact << u"john.smith"_s << QStringList();
    QTest::newRow("exact name") << C::Name << M::Exact << u"ольга иванова"_s << QStringList{all.at(2)};
    QTest::newRow("name prefix") << C::Name << M::StartsWith << u"ОЛЬГА И"_s << QStringList{all.at(2)};
    // StartsWith is tied to the beginning of the whole name, not of any word in it: "иванова"
    // starts the second word and finds nothing.
    QTest::newRow("prefix from the middle") << C::Name << M::StartsWith << u"иванова"_s << QStringList();
    // Matches the beginning of John Smith's second address, so each address counts as a text of
    // its own.
    QTest::newRow("address prefix") << C::Email << M::StartsWith << u"JS@"_s << QStringList{all.at(3)};
    // Every way of writing the sharp s finds the name as stored, and the name finds itself.
    for (const QString &text : {u"Anna Straße"_s, u"straße"_s, u"STRASSE"_s, u"STRAẞE"_s, u"aße"_s}) {
        QTest::addRow("sharp s: %s", qPrintable(text))
            << C::NameOrEmail << M::Contains << text << QStringList{u"Anna Straße"_s};
    }
    QTest::newRow("sharp s, exact") << C::Name << M::Exact << u"ANNA STRASSE"_s << QStringList{u"Anna Straße"_s};
    QTest::newRow("sharp s, prefix") << C::Name << M::StartsWith << u"anna straß"_s << QStringList{u"Anna Straße"_s};
    // The ligature is one character and folds to two letters: "oﬀ_shop" becomes "off_shop", which
    // is the folded form of "Off_Shop".
    QTest::newRow("ligature") << C::NameOrEmail << M::Contains << u"oﬀ_shop"_s << QStringList{all.at(5)};
    QTest::newRow("no match") << C::NameOrEmail << M::Contains << u"nobody at all"_s << QStringList();
    // Text that would mean something to SQL or to the full-text query syntax is just text.
    QTest::newRow("percent sign") << C::NameOrEmail << M::Contains << u"50%"_s << QStringList{all.at(5)};
    QTest::newRow("underscore") << C::NameOrEmail << M::Contains << u"f_s"_s << QStringList{all.at(5)};
    // Read as a LIKE wildcard this would match all the contacts. As plain text it is found in "50%
    // Off_Shop" alone.
    QTest::newRow("lone percent") << C::NameOrEmail << M::Contains << u"%"_s << QStringList{all.at(5)};
    QTest::newRow("quote") << C::NameOrEmail << M::Contains << u"\"ärger"_s << QStringList();
    // Taken as an operator, OR would find both Jürgen Ärger and John Smith. As plain text the
    // phrase occurs in no name.
    QTest::newRow("query operators") << C::NameOrEmail << M::Contains << u"ärger OR smith"_s << QStringList();
    // As a column filter of the full-text syntax this would find John Smith. The empty result
    // shows that the query was quoted.
    QTest::newRow("column filter") << C::NameOrEmail << M::Contains << u"name : smith"_s << QStringList();
    QTest::newRow("sql quote") << C::NameOrEmail << M::Contains << u"o'; DROP TABLE items; --"_s << QStringList();
}

// Runs each query twice, once collecting contacts and once through the summary visitor, and holds
// both to the same list. The two paths must not drift apart in matches or in order.
void TestCorvelContacts::search()
{
    QFETCH(ContactSearchJob::Criterion, criterion);
    QFETCH(ContactSearchJob::Match, match);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    fillContacts();
    // `finished` and `error` are checked before the names because many rows expect no match, and a
    // failed search would otherwise pass for one.
    JobOutcome outcome;
    const QStringList found = searchNames(criterion, match, text, &outcome);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, 0);
    QCOMPARE(found, expected);

    // The kept summaries find the same, in the same order.
    JobOutcome visitOutcome;
    const QStringList visited = namesOf(visitedMatches(criterion, match, text, &visitOutcome));
    QVERIFY(visitOutcome.finished);
    QCOMPARE(visitOutcome.error, 0);
    QCOMPARE(visited, expected);
}

// All six contacts with an address match "example". With a limit of 2 the first two stored must
// come back, on both paths, so the cut is made after ordering and not at random.
void TestCorvelContacts::searchLimit()
{
    fillContacts();
    QCOMPARE(
        searchNames(ContactSearchJob::Criterion::Email, ContactSearchJob::Match::Contains, u"example"_s, nullptr, 2),
        (QStringList{u"Jürgen Ärger"_s, u"Σοφία Παπαδοπούλου"_s}));
    QCOMPARE(namesOf(visitedMatches(ContactSearchJob::Criterion::Email, ContactSearchJob::Match::Contains, u"example"_s,
                                    nullptr, 2)),
             (QStringList{u"Jürgen Ärger"_s, u"Σοφία Παπαδοπούλου"_s}));
}

void TestCorvelContacts::cardWithManyTerms()
{
    // More names and addresses than the index writes in one statement: every one of them
    // must still be found, and found once.
    const Collection book = addressBook();
    QStringList emails;
    // Makes the addresses many0 to many18. With the name and the nickname, the card brings at
    // least 21 terms.
    for (int i = 0; i < 19; ++i) {
        emails << u"many%1@example.org"_s.arg(i);
    }
    QVERIFY(storeContact(contact(u"Many Addresses"_s, emails, u"Manni"_s), book).isValid());
    using C = ContactSearchJob::Criterion;
    using M = ContactSearchJob::Match;
    for (const QString &email : std::as_const(emails)) {
        // One name in the result rules out a duplicate as well as a gap: a term written twice must
        // not list the contact twice.
        QCOMPARE(searchNames(C::Email, M::Exact, email), QStringList{u"Many Addresses"_s});
    }
    QCOMPARE(searchNames(C::Name, M::Exact, u"manni"_s), QStringList{u"Many Addresses"_s});
    // "y18@" occurs in the last address alone, so this finds the card only if the final part of
    // the terms was written too.
    QCOMPARE(searchNames(C::Email, M::Contains, u"y18@"_s), QStringList{u"Many Addresses"_s});
}

// Takes one contact through change, flag change, move and deletion, with a search after each step.
// The index has to follow the item without any call from the test to update it.
void TestCorvelContacts::indexFollowsChanges()
{
    const Collection book = addressBook();
    const Item stored = storeContact(contact(u"Ingrid Öberg"_s, {u"ingrid@example.se"_s}), book);
    using C = ContactSearchJob::Criterion;
    using M = ContactSearchJob::Match;
    QCOMPARE(searchNames(C::NameOrEmail, M::Contains, u"ÖBERG"_s), QStringList{u"Ingrid Öberg"_s});

    // A changed name: found by the new one only.
    Item changed = fetch(stored.id());
    Addressee addressee = changed.payload<Addressee>();
    // Both name forms are replaced. Were one left alone, the old family name would still be in the
    // card and the search for it could rightly succeed.
    addressee.setNameFromString(u"Ingrid Lund"_s);
    addressee.setFormattedName(u"Ingrid Lund"_s);
    changed.setPayload(addressee);
    QCOMPARE(runJob(new Corvel::ItemModifyJob(changed)).error, 0);
    // Proves that the old terms are removed and not just joined by the new ones.
    QCOMPARE(searchNames(C::NameOrEmail, M::Contains, u"öberg"_s), QStringList());
    QCOMPARE(searchNames(C::NameOrEmail, M::Contains, u"LUND"_s), QStringList{u"Ingrid Lund"_s});

    // A flag change leaves the index alone.
    Item flagged = fetch(stored.id());
    flagged.setFlag("$Important");
    auto *flagsOnly = new Corvel::ItemModifyJob(flagged);
    // Tells the job to leave the payload out, so that it carries the flag change alone.
    flagsOnly->setIgnorePayload(true);
    QCOMPARE(runJob(flagsOnly).error, 0);
    QCOMPARE(searchNames(C::NameOrEmail, M::Contains, u"lund"_s), QStringList{u"Ingrid Lund"_s});

    // Moved to another address book: still found.
    const Collection other = addressBookBeside(book, u"Work"_s);
    QVERIFY(other.isValid());
    QCOMPARE(runJob(new Corvel::ItemMoveJob(fetch(stored.id()), other)).error, 0);
    QCOMPARE(searchNames(C::Email, M::Contains, u"ingrid@"_s), QStringList{u"Ingrid Lund"_s});

    // Deleted: gone from every path of the index.
    QCOMPARE(runJob(new Corvel::ItemDeleteJob(fetch(stored.id()))).error, 0);
    // Three queries for three ways in: four letters go through the trigram index, two letters
    // through the term table, and the exact name compares whole terms. A row left in any of them
    // would bring the deleted contact back.
    QCOMPARE(searchNames(C::NameOrEmail, M::Contains, u"lund"_s), QStringList());
    QCOMPARE(searchNames(C::NameOrEmail, M::Contains, u"lu"_s), QStringList());
    QCOMPARE(searchNames(C::Name, M::Exact, u"ingrid lund"_s), QStringList());
}

// Turns a copy of the store into an older layout, opens it through the store, and expects the
// search to work as on a new one. The statements that build the old layout depend on their order.
void TestCorvelContacts::simplyFoldedTermsAreRefolded()
{
    fillContacts();
    Corvel::Store::waitForIdle();
    // A copy of the store as the second layout kept it: names folded case by case, with "ß"
    // as it is, in the term table and in the trigram index.
    const QString old = mDir->filePath(u"second.sqlite"_s);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
        db.setDatabaseName(mPath);
        QVERIFY(db.open());
        QSqlQuery copy(db);
        // VACUUM INTO writes a full copy to a new file and leaves the source as it is. It takes
        // committed data only, hence the wait for the store above.
        QVERIFY(copy.exec(u"VACUUM INTO '%1'"_s.arg(old)));
        // The same connection is pointed at the copy. A new database name takes effect when the
        // connection is opened again, so it is closed first.
        db.close();
        db.setDatabaseName(old);
        QVERIFY(db.open());
        // The store's extensions: dropping a column checks every trigger, the text index's too.
        QString error;
        QVERIFY2(Corvel::installSearchExtensions(db, error), qPrintable(error));
        QSqlQuery query(db);
        QVERIFY(query.exec(u"UPDATE contact_terms SET folded = 'anna straße' WHERE folded = 'anna strasse'"_s));
        // Exactly one row must have changed. This confirms that the store had folded the name to
        // "anna strasse"; with 0 rows the rest of the test would prove nothing about refolding.
        QCOMPARE(query.numRowsAffected(), 1);
        QVERIFY(query.exec(u"UPDATE contact_text SET name = 'anna straße' WHERE name = 'anna strasse'"_s));
        QCOMPARE(query.numRowsAffected(), 1);
        // The trigger goes before the table: SQLite checks the remaining schema when a column is
        // dropped below, and a trigger that names a missing table would make that fail.
        QVERIFY(query.exec(u"DROP TRIGGER items_drop_file"_s));
        QVERIFY(query.exec(u"DROP TABLE item_files"_s));
        QVERIFY(query.exec(u"DROP TABLE resource_folders"_s));
        QVERIFY(query.exec(u"DROP TRIGGER items_drop_contact_summary"_s));
        QVERIFY(query.exec(u"DROP TABLE contact_summaries"_s));
        // SQLite does not drop a column that an index still uses, so the index is removed first.
        QVERIFY(query.exec(u"DROP INDEX items_uid"_s));
        QVERIFY(query.exec(u"ALTER TABLE items DROP COLUMN uid"_s));
        QVERIFY(query.exec(u"DROP TABLE mail_words"_s));
        QVERIFY(query.exec(u"DROP TABLE mail_word_items"_s));
        // This number is what marks the file as the older layout. It must fit the tables removed
        // above, or the store would run the wrong steps on opening it.
        QVERIFY(query.exec(u"PRAGMA user_version = 2"_s));
    }
    QSqlDatabase::removeDatabase(u"raw"_s);

    // From here on the copy is read through the store alone, so the searches below see what it
    // made of the old layout.
    Corvel::Store::setDatabasePath(old);
    using C = ContactSearchJob::Criterion;
    using M = ContactSearchJob::Match;
    const QStringList anna = {u"Anna Straße"_s};
    // The query folds to "strasse" whichever way it is written. With the index still holding "anna
    // straße", none of the spellings could match.
    QCOMPARE(searchNames(C::NameOrEmail, M::Contains, u"STRASSE"_s), anna);
    QCOMPARE(searchNames(C::NameOrEmail, M::Contains, u"straße"_s), anna);
    QCOMPARE(searchNames(C::Name, M::Exact, u"Anna Straße"_s), anna);
    QCOMPARE(searchNames(C::Name, M::StartsWith, u"anna s"_s), anna);
    // What needed no new folding is found as before.
    QCOMPARE(searchNames(C::NameOrEmail, M::Contains, u"ärger"_s), QStringList{u"Jürgen Ärger"_s});
    QCOMPARE(searchNames(C::Email, M::Exact, u"john.smith@example.com"_s), QStringList{u"John Smith"_s});
}

// Groups share the address book with contacts, so "Teamster Tom" is stored as bait: his name
// contains "team" and "tom", yet he must not appear in any result.
void TestCorvelContacts::groupSearch()
{
    const Collection book = addressBook();
    storeGroup(ContactGroup(u"Team Ärger"_s), book);
    storeGroup(ContactGroup(u"DREAM TEAM"_s), book);
    storeGroup(ContactGroup(u"Family"_s), book);
    storeContact(contact(u"Teamster Tom"_s), book);

    struct Case
    {
        QString text;
        Corvel::ContactGroupSearchJob::Match match;
        QStringList expected;
    };
    // The expected names follow the order of storing. "am" occurs in all three groups (Team,
    // DREAM, Family) and, with two letters, is shorter than a trigram.
    const Case cases[] = {
        {u"team"_s, Corvel::ContactGroupSearchJob::Match::Contains, {u"Team Ärger"_s, u"DREAM TEAM"_s}},
        {u"ÄRGER"_s, Corvel::ContactGroupSearchJob::Match::Contains, {u"Team Ärger"_s}},
        {u"am"_s, Corvel::ContactGroupSearchJob::Match::Contains, {u"Team Ärger"_s, u"DREAM TEAM"_s, u"Family"_s}},
        {u"family"_s, Corvel::ContactGroupSearchJob::Match::Exact, {u"Family"_s}},
        {u"tom"_s, Corvel::ContactGroupSearchJob::Match::Contains, {}},
    };
    for (const Case &c : cases) {
        auto *job = new Corvel::ContactGroupSearchJob;
        job->setQuery(Corvel::ContactGroupSearchJob::Criterion::Name, c.text, c.match);
        QStringList names;
        const JobOutcome outcome = runJob(job, [&](Corvel::ContactGroupSearchJob *j) {
            for (const ContactGroup &group : j->contactGroups()) {
                names << group.name();
            }
        });
        QCOMPARE(outcome.error, 0);
        QCOMPARE(names, c.expected);
    }
}

// Expands a group with seven members into six contacts: the reference to the deleted contact is
// left out without an error. The others keep the order of the group.
void TestCorvelContacts::groupExpand()
{
    const Collection book = addressBook();
    const Item ann = storeContact(contact(u"Ann Example"_s, {u"ann@example.org"_s, u"ann@work.example"_s}), book);
    const Item noMail = storeContact(contact(u"Paul Nomail"_s), book);
    Addressee withUid = contact(u"Uma Uid"_s, {u"uma@example.org"_s});
    withUid.setUid(u"urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1"_s);
    storeContact(withUid, book);
    const Item gone = storeContact(contact(u"Gone Soon"_s), book);
    // Deleted before the group is expanded, so that its id is well formed but leads nowhere.
    QCOMPARE(runJob(new Corvel::ItemDeleteJob(gone)).error, 0);

    ContactGroup group(u"Mixed"_s);
    group.append(ContactGroup::ContactReference(QString::number(ann.id())));
    // A second reference to the same contact, now with a chosen address. Ann appears twice in the
    // result, so members are not merged, and the choice must win over her first address.
    ContactGroup::ContactReference chosen(QString::number(ann.id()));
    chosen.setPreferredEmail(u"ann@work.example"_s);
    group.append(chosen);
    // A contact without an address still counts as a member. It is listed by name.
    group.append(ContactGroup::ContactReference(QString::number(noMail.id())));
    group.append(ContactGroup::ContactReference(QString::number(gone.id())));
    // This reference carries the contact's UID in place of an item id, so the job has to resolve
    // both forms.
    group.append(ContactGroup::ContactReference(u"urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1"_s));
    group.append(ContactGroup::Data(u"Dora Data"_s, u"dora@example.org"_s));
    group.append(ContactGroup::Data(QString(), u"bare@example.org"_s));

    auto *job = new Corvel::ContactGroupExpandJob(group);
    // It waits for its caller.
    QSignalSpy early(job, &Desktop::Job::result);
    // Gives a job that had started by itself the chance to deliver its result. Without this turn
    // of the event loop the count of 0 below would hold in any case.
    QCoreApplication::processEvents();
    QCOMPARE(early.size(), 0);
    job->start();
    QStringList lines;
    const JobOutcome outcome = runJob(job, [&](Corvel::ContactGroupExpandJob *j) {
        for (const Addressee &member : j->contacts()) {
            // fullEmail() joins name and address, which makes the chosen address visible. Where
            // there is no address, the name alone is compared.
            lines << (member.preferredEmail().isEmpty() ? member.realName() : member.fullEmail());
        }
    });
    QCOMPARE(outcome.error, 0);
    QCOMPARE(lines,
             (QStringList{u"Ann Example <ann@example.org>"_s, u"Ann Example <ann@work.example>"_s, u"Paul Nomail"_s,
                          u"Uma Uid <uma@example.org>"_s, u"Dora Data <dora@example.org>"_s, u"bare@example.org"_s}));

    // An empty group expands to nothing, successfully.
    auto *empty = new Corvel::ContactGroupExpandJob(ContactGroup(u"Empty"_s));
    empty->start();
    // Starts at -1, so that the 0 expected below can only come from the finished job.
    int count = -1;
    QCOMPARE(runJob(empty, [&](Corvel::ContactGroupExpandJob *j) { count = j->contacts().size(); }).error, 0);
    QCOMPARE(count, 0);
}

// Two kinds of unreadable contact: one that never was a vCard when it was stored, and one that was
// damaged after the index had taken in its name. Neither may fail a fetch or a search.
void TestCorvelContacts::unreadablePayloadIsSkipped()
{
    const Collection book = addressBook();
    const Item good = storeContact(contact(u"Greta Good"_s, {u"greta@example.org"_s}), book);
    const Item spoiled = storeContact(contact(u"Greta Spoiled"_s, {u"spoiled@example.org"_s}), book);
    Item never(Addressee::mimeType());
    never.setPayloadData("this was never a vCard");
    const Item broken = store(never, book);
    QVERIFY(broken.isValid()); // stored all the same: the store keeps bytes

    // Damage one stored card behind the library's back, as a faulty program might.
    Corvel::Store::waitForIdle();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
        db.setDatabaseName(mPath);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // Changes the payload column alone. The index still lists "Greta Spoiled", which is why
        // the search below matches a card that can no longer be read.
        QVERIFY(query.prepare(u"UPDATE items SET payload = ? WHERE id = ?"_s));
        query.addBindValue(QByteArray("BEGIN:VCARD\r\nthis line is no property\r\n"));
        query.addBindValue(spoiled.id());
        QVERIFY(query.exec());
    }
    QSqlDatabase::removeDatabase(u"raw"_s);

    // The fetch returns the items with their bytes. What fails is the reading as a contact, which
    // hasPayload() reports.
    QCOMPARE(fetch(broken.id()).hasPayload<Addressee>(), false);
    QCOMPARE(fetch(spoiled.id()).hasPayload<Addressee>(), false);

    // The search still answers; the spoiled card comes as an item without a contact.
    auto *job = new ContactSearchJob;
    job->setQuery(ContactSearchJob::Criterion::NameOrEmail, u"greta"_s, ContactSearchJob::Match::Contains);
    QList<Item::Id> ids;
    QStringList names;
    const JobOutcome outcome = runJob(job, [&](ContactSearchJob *j) {
        for (const Item &item : j->items()) {
            ids << item.id();
        }
        for (const Addressee &found : j->contacts()) {
            names << found.formattedName();
        }
    });
    QCOMPARE(outcome.error, 0);
    // items() and contacts() may differ in length: two items match, one contact can be read. Code
    // that pairs them by index would go wrong here.
    QCOMPARE(ids, (QList<Item::Id>{good.id(), spoiled.id()}));
    QCOMPARE(names, QStringList{u"Greta Good"_s});
}

// Rows with a summary must decode to exactly that. Rows with a null optional are damaged bytes
// that must be turned down as a whole, not read in part.
void TestCorvelContacts::summaryBytes_data()
{
    // Sets every field that the test can compare, with two addresses and a phone number that
    // carries two type flags at once, so that lists and combined flags go through the bytes too.
    Corvel::ContactSummary full;
    full.realName = u"Zoë Quinn"_s;
    full.organization = u"Example"_s;
    full.emails = {u"zoe@example.net"_s, u"q@example.org"_s};
    full.phones = {{u"+49 170 1"_s, Contacts::PhoneNumber::TypeFlag::Cell},
                   {u"555"_s, Contacts::PhoneNumber::TypeFlag::Home | Contacts::PhoneNumber::TypeFlag::Fax}};
    full.locations = {{u"Street 1, 10115 Berlin, Germany"_s, Contacts::Address::TypeFlag::Work}};
    full.birthday = QDate(1984, 2, 29);
    const QByteArray bytes = full.toBytes();

    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<Corvel::ContactSummary>>("expected");
    QTest::newRow("every field") << bytes << std::optional(full);
    QTest::newRow("nothing but defaults")
        << Corvel::ContactSummary().toBytes() << std::optional(Corvel::ContactSummary());
    // One byte less and, in the next row, one byte more: the length has to fit exactly, so
    // trailing bytes are an error just as missing ones are.
    QTest::newRow("cut short") << bytes.chopped(1) << std::optional<Corvel::ContactSummary>();
    QTest::newRow("bytes left over") << bytes + 'x' << std::optional<Corvel::ContactSummary>();
    // Raises the first byte by one and leaves the rest intact. That byte tells the layout, and
    // bytes of a layout the code does not know must not be read as if they were of this one.
    QTest::newRow("another layout") << QByteArray(1, char(bytes.at(0) + 1)) + bytes.mid(1)
                                    << std::optional<Corvel::ContactSummary>();
    QTest::newRow("empty") << QByteArray() << std::optional<Corvel::ContactSummary>();
    // A count of e-mail addresses far beyond what the bytes hold.
    QByteArray huge = Corvel::ContactSummary().toBytes();
    // Puts 0x7fffffff, read as little-endian, at offset 9. Space must not be set aside for
    // 2147483647 entries on the word of the count. The offset holds for the bytes of a default
    // summary and has to move with any change of their layout.
    huge.replace(9, 4, QByteArray("\xff\xff\xff\x7f", 4));
    QTest::newRow("count beyond the bytes") << huge << std::optional<Corvel::ContactSummary>();
}

// Decodes the same bytes in two ways, into a new summary and over a filled one, and expects both
// to agree on success and on content.
void TestCorvelContacts::summaryBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<Corvel::ContactSummary>, expected);
    QCOMPARE(Corvel::ContactSummary::fromBytes(bytes), expected);

    // Decoded over a summary with more of everything, nothing of it stays.
    Corvel::ContactSummary into;
    // Three addresses, three numbers and two locations are more than any row holds. An entry not
    // cleared or cut off would make the comparison below fail.
    into.realName = u"Somebody Else With A Longer Name"_s;
    into.organization = u"Other"_s;
    into.emails = {u"1@example.org"_s, u"2@example.org"_s, u"3@example.org"_s};
    into.phones = {{u"1"_s, Contacts::PhoneNumber::TypeFlag::Work}, {u"2"_s, {}}, {u"3"_s, {}}};
    into.locations = {{u"Somewhere"_s, Contacts::Address::TypeFlag::Home}, {u"Elsewhere"_s, {}}};
    into.birthday = QDate(2000, 1, 1);
    // The return value must match whether a summary was expected. After a failure the content of
    // `into` is left unchecked, so callers should not rely on it.
    QCOMPARE(Corvel::ContactSummary::readBytes(bytes, into), expected.has_value());
    if (expected) {
        QCOMPARE(into, *expected);
    }
}

// Compares the kept summaries with ones computed directly from the cards after each kind of
// change: through the store, past it, by opening an older layout, and by deletion.
void TestCorvelContacts::summariesFollowTheCards()
{
    const Collection book = addressBook();
    Addressee anna = contact(u"Anna Straße"_s, {u"anna@example.de"_s, u"a@work.example"_s});
    anna.setOrganization(u"Firma"_s);
    anna.setPhoneNumbers({Contacts::PhoneNumber(u"+49 30 1"_s, Contacts::PhoneNumber::TypeFlag::Work)});
    Contacts::Address home(Contacts::Address::TypeFlag::Home);
    home.setStreet(u"Hauptstraße 1"_s);
    home.setLocality(u"Berlin"_s);
    home.setCountry(u"Germany"_s);
    anna.setAddresses({home});
    anna.setBirthday(QDate(1980, 5, 17));
    const Item annaItem = storeContact(anna, book);
    // A contact with no fields at all still gets a summary. An empty summary and a missing one are
    // different things.
    const Item bare = storeContact(Addressee(), book);
    const Item spoiled = storeContact(contact(u"Greta Spoiled"_s), book);
    storeGroup(ContactGroup(u"Team"_s), book);

    // Computes the summary a card should have, wrapped as an optional so that it fits the map from
    // listedSummaries().
    const auto of = [](const Addressee &card) { return std::optional(Corvel::ContactSummary::fromAddressee(card)); };
    QMap<Item::Id, std::optional<Corvel::ContactSummary>> expected{
        {annaItem.id(), of(anna)}, {bare.id(), of(Addressee())}, {spoiled.id(), of(contact(u"Greta Spoiled"_s))}};
    // The group stored above is missing from `expected`, so this also checks that the listing
    // keeps to contacts.
    QCOMPARE(listedSummaries(), expected);
    QCOMPARE(visitedListing(Collection::root()), parsedOf(expected));

    // A search hands over the same, and the card itself is still there to be read.
    auto *search = new ContactSearchJob;
    search->setQuery(ContactSearchJob::Criterion::NameOrEmail, u"STRASSE"_s, ContactSearchJob::Match::Contains);
    // Asked for on top of the search's own payload, so that each match offers both the summary and
    // the contact. The two comparisons below read one of each.
    search->fetchScope().fetchContactSummary();
    runJob(search, [&](ContactSearchJob *j) {
        QCOMPARE(j->items().size(), 1);
        QCOMPARE(j->items().first().payload<Corvel::ContactSummary>(), *of(anna));
        QCOMPARE(j->contacts().value(0).formattedName(), anna.formattedName());
    });

    // A change through the store is a new summary.
    Item changed = fetch(annaItem.id());
    Addressee renamed = anna;
    renamed.setFormattedName(u"Anna Neu"_s);
    // Clears a field that was set before. The new summary has to lose the birthday, not keep the
    // earlier one.
    renamed.setBirthday(QDate());
    changed.setPayload(renamed);
    runJob(new Corvel::ItemModifyJob(changed), [](Corvel::ItemModifyJob *) {});
    expected[annaItem.id()] = of(renamed);
    QCOMPARE(listedSummaries(), expected);
    QCOMPARE(visitedListing(Collection::root()), parsedOf(expected));

    // A card changed behind the store's back is read as it is now: this one reads as no
    // contact at all, so it has no summary either.
    rawExec(
        mPath,
        {u"UPDATE items SET payload = x'424547494E3A56434152440D0A74686973206C696E65206973206E6F2070726F70657274790D0A' WHERE id = %1"_s
             .arg(spoiled.id())});
    // The contact stays in the listing without a summary, while parsedOf() drops it from what the
    // visitor should see. The row kept from the old card must not be used for either.
    expected[spoiled.id()] = std::nullopt;
    QCOMPARE(listedSummaries(), expected);
    QCOMPARE(visitedListing(Collection::root()), parsedOf(expected));

    // A store of the layout before the summaries makes them from its cards when opened.
    const QString old = mDir->filePath(u"fourth.sqlite"_s);
    // Works on a copy, so the older layout is built without touching the file that the store has
    // been using.
    rawExec(mPath, {u"VACUUM INTO '%1'"_s.arg(old)});
    // Removes the tables this layout did not have, each trigger ahead of the table it belongs
    // with, and sets the version last. Opened with version 4, the store has to create the tables
    // again and fill the summaries from the cards.
    rawExec(old,
            {u"DROP TRIGGER items_drop_contact_summary"_s, u"DROP TABLE contact_summaries"_s,
             u"DROP TABLE mail_words"_s, u"DROP TRIGGER items_drop_file"_s, u"DROP TABLE item_files"_s,
             u"DROP TABLE resource_folders"_s, u"DROP TABLE mail_word_items"_s, u"PRAGMA user_version = 4"_s});
    Corvel::Store::setDatabasePath(old);
    // The same map as before: the remade summaries equal the earlier ones, and the card that does
    // not parse still has none.
    QCOMPARE(listedSummaries(), expected);
    QCOMPARE(visitedListing(Collection::root()), parsedOf(expected));

    // Deleting a contact takes its summary along.
    runJob(new Corvel::ItemDeleteJob(Item(bare.id())), [](Corvel::ItemDeleteJob *) {});
    // The deletion has to be finished before the file is read directly.
    Corvel::Store::waitForIdle();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
        db.setDatabaseName(old);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(u"SELECT item_id FROM contact_summaries ORDER BY item_id"_s));
        QList<Item::Id> kept;
        while (query.next()) {
            kept << query.value(0).toLongLong();
        }
        // Of three contacts one row is left. The bare contact's went with the deletion, and the
        // spoiled card got none when the store was converted.
        QCOMPARE(kept, (QList<Item::Id>{annaItem.id()}));
    }
    QSqlDatabase::removeDatabase(u"raw"_s);
}

// The visitor reports summaries, but the card decides. Four contacts are stored and three of them
// disturbed in different ways, so that a search and a listing must each choose between the kept
// row, the card and leaving the contact out.
void TestCorvelContacts::summaryVisitorReadsCardsAsTheyAreNow()
{
    const Collection book = addressBook();
    // The one contact left undisturbed, as the case in which the kept row still fits its card.
    const Item kept = storeContact(contact(u"Greta Kept"_s), book);
    const Item rewritten = storeContact(contact(u"Greta Rewritten"_s), book);
    const Item spoiled = storeContact(contact(u"Greta Spoiled"_s), book);
    const Item unsummarised = storeContact(contact(u"Greta Unsummarised"_s), book);
    // Its name contains the search text too, so it would show up if groups were not kept out.
    storeGroup(ContactGroup(u"Greta's group"_s), book);

    // Behind the store's back: a card rewritten (its index terms stay, so the search still
    // finds it), a card that no longer parses, and a summary row gone.
    Corvel::Store::waitForIdle();
    // The new name replaces "Greta Rewritten" in the card alone. The bytes go into the statement
    // as hex, because rawExec() takes plain SQL without bound values.
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Greta Now\r\nN:Now;Greta;;;\r\nEND:VCARD\r\n";
    rawExec(
        mPath,
        {u"UPDATE items SET payload = x'%1' WHERE id = %2"_s.arg(QString::fromLatin1(card.toHex())).arg(rewritten.id()),
         u"UPDATE items SET payload = x'%1' WHERE id = %2"_s
             .arg(QString::fromLatin1(QByteArray("BEGIN:VCARD\r\nno property\r\n").toHex()))
             .arg(spoiled.id()),
         u"DELETE FROM contact_summaries WHERE item_id = %1"_s.arg(unsummarised.id())});

    // Through the trigram index and through the term table (fewer than three letters).
    for (const QString &query : {u"greta"_s, u"gr"_s}) {
        JobOutcome outcome;
        const auto visited = visitedMatches(ContactSearchJob::Criterion::NameOrEmail, ContactSearchJob::Match::Contains,
                                            query, &outcome);
        QCOMPARE(outcome.error, 0);
        // In id order: the untouched contact, the rewritten one under its present name, and the
        // one without a row, read from its card. The spoiled one is left out, although its index
        // terms match.
        QCOMPARE(visited,
                 (QList<std::pair<Item::Id, QString>>{{kept.id(), u"Greta Kept"_s},
                                                      {rewritten.id(), u"Greta Now"_s},
                                                      {unsummarised.id(), u"Greta Unsummarised"_s}}));
    }
    // A listing of every contact reads them alike; a contact of another address book is
    // listed from the root only.
    const Collection other = addressBookBeside(book, u"Work"_s);
    QVERIFY(other.isValid());
    const Item elsewhere = storeContact(contact(u"Greta Elsewhere"_s), other);
    const QList<std::pair<Item::Id, QString>> inBook{
        {kept.id(), u"Greta Kept"_s}, {rewritten.id(), u"Greta Now"_s}, {unsummarised.id(), u"Greta Unsummarised"_s}};
    // Starting from the address book limits the visit to its own contacts. "Greta Elsewhere" lies
    // beside it, not below it.
    QCOMPARE(visitedListing(book), inBook);
    const QList<std::pair<Item::Id, QString>> everywhere =
        inBook + QList<std::pair<Item::Id, QString>>{{elsewhere.id(), u"Greta Elsewhere"_s}};
    QCOMPARE(visitedListing(Collection::root()), everywhere);
    JobOutcome outcome;
    // An id well past the last one created, so no collection has it. Nothing is visited and the
    // job reports an error, which sets this apart from an empty address book.
    QCOMPARE(visitedListing(Collection(other.id() + 100), &outcome), (QList<std::pair<Item::Id, QString>>()));
    QVERIFY(outcome.finished);
    QVERIFY(outcome.error != 0);
}

// A summary row begins with a fingerprint of the card it was made from. Opening an older store
// must renew the fingerprint where the row still fits its card, and must not give a fresh one to a
// row that does not.
void TestCorvelContacts::olderFingerprintsAreRenewed()
{
    const Collection book = addressBook();
    const Item kept = storeContact(contact(u"Greta Kept"_s), book);
    const Item stale = storeContact(contact(u"Greta Stale"_s), book);
    // The rows as the store writes them today. They serve as the source for the older rows and as
    // the target for the renewed one.
    const QMap<Item::Id, std::pair<QByteArray, QByteArray>> now = rawSummaryRows(mPath);
    QCOMPARE(now.size(), 2);

    // A store of the layout before the last step: its rows fingerprinted with FNV-1a, one of
    // them made from other bytes than its card's.
    const auto olderRow = [](const QByteArray &fingerprinted, const QByteArray &summary) {
        quint64 hash = 14695981039346656037ULL;
        for (const char c : fingerprinted) {
            // The cast to uchar matters for bytes above 127. 0xC3 as a signed char is -61, which
            // would widen to 64 bits with all its upper bits set and spoil the hash.
            hash = (hash ^ uchar(c)) * 1099511628211ULL;
        }
        // Brings the value into little-endian order, so that the eight bytes copied below are the
        // same on every machine.
        const quint64 le = qToLittleEndian(hash);
        QByteArray row(reinterpret_cast<const char *>(&le), sizeof le);
        // Replaces the first eight bytes alone. The summary after them stays as the store wrote
        // it.
        row += summary.mid(8);
        return QString::fromLatin1(row.toHex());
    };
    // value() returns the pair by value. Binding its member to a const reference keeps that
    // temporary alive to the end of the function.
    const QByteArray &keptPayload = now.value(kept.id()).first;
    const QByteArray &stalePayload = now.value(stale.id()).first;
    const QString keptRow = olderRow(keptPayload, now.value(kept.id()).second);
    // Fingerprints other bytes than the card's, so this row claims an origin that its card does
    // not have.
    const QString staleRow = olderRow(stalePayload + "changed", now.value(stale.id()).second);
    const QString older = mDir->filePath(u"seventh.sqlite"_s);
    rawExec(mPath, {u"VACUUM INTO '%1'"_s.arg(older)});
    // The version is counted back from schemaVersion(), so the store takes the newest step alone
    // when it opens this file. The test holds as long as that step is the one that renews
    // fingerprints.
    rawExec(older,
            {u"UPDATE contact_summaries SET summary = x'%1' WHERE item_id = %2"_s.arg(keptRow).arg(kept.id()),
             u"UPDATE contact_summaries SET summary = x'%1' WHERE item_id = %2"_s.arg(staleRow).arg(stale.id()),
             u"PRAGMA user_version = %1"_s.arg(Corvel::Store::schemaVersion() - 1)});

    Corvel::Store::setDatabasePath(older);
    // The listing opens the older store and shows both contacts by their right names. For the
    // stale one the name has to come from the card, as its row cannot be relied on.
    QCOMPARE(visitedListing(Collection::root()),
             (QList<std::pair<Item::Id, QString>>{{kept.id(), u"Greta Kept"_s}, {stale.id(), u"Greta Stale"_s}}));
    const QMap<Item::Id, std::pair<QByteArray, QByteArray>> renewed = rawSummaryRows(older);
    // The row made from its card is the one the store writes now; the other stays as it was.
    QCOMPARE(renewed.value(kept.id()).second.toHex(), now.value(kept.id()).second.toHex());
    // Left exactly as it was written: a fingerprint computed anew from the present card would make
    // an unfitting summary look valid.
    QCOMPARE(renewed.value(stale.id()).second.toHex(), staleRow.toLatin1());
    Corvel::ContactSummary read;
    // Reads a kept row against a card's bytes and succeeds when the two belong together.
    QVERIFY(Corvel::readKeptContactSummary(renewed.value(kept.id()).second, keptPayload, read));
    QCOMPARE(read.realName, u"Greta Kept"_s);
    // The stale row must be turned down against its present card, which is what sends a reader
    // back to the card itself.
    QVERIFY(!Corvel::readKeptContactSummary(renewed.value(stale.id()).second, stalePayload, read));
}

QTEST_GUILESS_MAIN(TestCorvelContacts)
#include "tst_corvelcontacts.moc"
