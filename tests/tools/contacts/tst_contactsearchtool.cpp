// contact_search against a real store: arguments, the blocks and their detail lines, and
// what the tool does with items it cannot show.

#include "contacttooltestutils.h"

#include <contactsearchtool.h>
#include <contactsearchtooljob.h>
#include <corvel/corvelcollectionfetchjob.h>

#include <contacts/address.h>
#include <contacts/addressee.h>
#include <contacts/phonenumber.h>

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using namespace ContactToolTest;
using Contacts::Addressee;

// initTestCase() stores the contacts and notes their ids under short keys. Each row of search()
// then runs one query against them, and withIds() puts the real ids into the expected text. The
// rows only read, so their order does not matter, but they share the contacts: a new one whose
// name, address or organisation contains "berg", for instance, would also turn up in the row that
// expects exactly two matches.
class ContactSearchToolTest : public QObject
{
    Q_OBJECT
private:
    // Item ids of the fixture by the names the expected texts use: "{anna}" stands for
    // the id of the contact stored as "anna".
    QHash<QString, Corvel::Item::Id> mIds;

    // Works on its own copy of the text. If anna was stored with id 12, "Id: {anna}" becomes "Id:
    // 12". A key that was never stored keeps its braces, so the comparison in search() fails
    // visibly.
    QString withIds(QString text) const
    {
        for (auto it = mIds.cbegin(); it != mIds.cend(); ++it) {
            text.replace(u'{' + it.key() + u'}', QString::number(it.value()));
        }
        return text;
    }

    // Stores a contact and remembers its id for withIds(). It returns nothing because QVERIFY2
    // leaves the function with a bare return when the check fails.
    void store(const QString &key, const Addressee &contact, const Corvel::Collection &book)
    {
        const Corvel::Item item = storeItem(Addressee::mimeType(), contact, book);
        QVERIFY2(item.isValid(), qPrintable(key));
        mIds.insert(key, item.id());
    }

    static Addressee named(const QString &name, const QStringList &emails = {})
    {
        Addressee contact;
        contact.setNameFromString(name);
        contact.setFormattedName(name);
        contact.setEmails(emails);
        return contact;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        Corvel::Collection book;
        auto *fetch = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
        fetch->fetchScope().setContentMimeTypes({Addressee::mimeType()});
        QVERIFY(runStoreJob<Corvel::CollectionFetchJob>(
            fetch, [&](Corvel::CollectionFetchJob *job) { book = job->collections().value(0); }));
        // value(0) gives an invalid collection when the listing is empty, and book also stays
        // invalid when the job fails. Both end here, before anything is stored.
        QVERIFY(book.isValid());

        // Anna has every detail that the tool can print, and two each of addresses and phone
        // numbers, so one contact covers both the joined email line and the separate phone lines.
        Addressee anna = named(u"Anna Berg"_s, {u"anna@example.org"_s, u"anna.berg@work.example"_s});
        anna.setPhoneNumbers({Contacts::PhoneNumber(u"+49 30 1234567"_s, Contacts::PhoneNumber::TypeFlag::Home),
                              Contacts::PhoneNumber(u"+49 170 5550001"_s, Contacts::PhoneNumber::TypeFlag::Cell)});
        Contacts::Address office(Contacts::Address::TypeFlag::Work);
        office.setStreet(u"Hauptstraße 5"_s);
        office.setPostalCode(u"10115"_s);
        office.setLocality(u"Berlin"_s);
        office.setCountry(u"Germany"_s);
        anna.setAddresses({office});
        anna.setBirthday(QDate(1985, 4, 12));
        store(u"anna"_s, anna, book);

        // Named by nothing but its organisation, its address, or its nickname.
        Addressee company;
        company.setOrganization(u"Bergwerk AG"_s);
        company.setEmails({u"info@bergwerk.example"_s});
        store(u"company"_s, company, book);
        Addressee addressOnly;
        addressOnly.setEmails({u"zora@example.net"_s});
        store(u"zora"_s, addressOnly, book);
        Addressee nickOnly;
        nickOnly.setNickName(u"Quasimodo"_s);
        store(u"nick"_s, nickOnly, book);

        // A phone number and nothing else.
        Addressee carl = named(u"Carl Ohnepost"_s);
        carl.setPhoneNumbers({Contacts::PhoneNumber(u"555 0101"_s, Contacts::PhoneNumber::TypeFlag::Work)});
        store(u"carl"_s, carl, book);

        // The umlaut and the "ß" are there for the rows that check case folding beyond ASCII.
        store(u"juergen"_s, named(u"Jürgen Weiß"_s, {u"j.weiss@example.de"_s}), book);

        // Both names contain "Greta", so one query meets a readable and an unreadable card
        // together, while "spoiled" meets only the damaged one.
        store(u"gretaGood"_s, named(u"Greta Good"_s, {u"greta@example.org"_s}), book);
        store(u"gretaSpoiled"_s, named(u"Greta Spoiled"_s), book);
        // Damage the stored card behind the library's back, as a faulty program might: the
        // index still finds it, but its payload no longer reads as a contact.
        Corvel::Store::waitForIdle();
        {
            // A connection with its own name leaves the default one alone. The enclosing block
            // destroys db and query before removeDatabase() runs, because Qt wants no open query
            // or database object on a connection that is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
            db.setDatabaseName(Corvel::Store::databasePath());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.prepare(u"UPDATE items SET payload = ? WHERE id = ?"_s));
            // The card is opened but never closed, and the line inside has no colon, so it cannot
            // be read as a property.
            query.addBindValue(QByteArray("BEGIN:VCARD\r\nthis line is no property\r\n"));
            query.addBindValue(mIds.value(u"gretaSpoiled"_s));
            QVERIFY(query.exec());
            // An UPDATE that matches no row succeeds as well, so exec() alone would not show that
            // the id was wrong.
            QCOMPARE(query.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(u"raw"_s);
    }

    // The expected texts hold placeholders such as {anna}, which search() resolves. Rows about the
    // choice of matches often pass an empty fields array, which keeps their text down to the
    // heading and the id.
    void search_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("isError");

        // The whole block in its fixed order: heading, email, phone, location, birthday, id.
        // Addresses share one line, each phone number has its own, and the Cell type is shown as
        // "Mobile".
        const QString annaAll = u"Anna Berg\n"
                                "  Email: anna@example.org, anna.berg@work.example\n"
                                "  Phone (Home): +49 30 1234567\n"
                                "  Phone (Mobile): +49 170 5550001\n"
                                "  Location (Work): Hauptstraße 5, 10115 Berlin, Germany\n"
                                "  Birthday: 1985-04-12\n"
                                "  Id: {anna}"_s;
        const QString queryError = u"Argument query must be a non-empty string"_s;

        QTest::newRow("fields absent: every detail") << QJsonObject{{u"query"_s, u"anna"_s}} << annaAll << false;
        QTest::newRow("fields null reads as absent")
            << QJsonObject{{u"query"_s, u"anna"_s}, {u"fields"_s, QJsonValue()}} << annaAll << false;
        // An empty array is not the same as an absent one: it asks for no details, and the heading
        // and the id are printed regardless.
        QTest::newRow("fields empty: name and id only")
            << QJsonObject{{u"query"_s, u"anna"_s}, {u"fields"_s, QJsonArray()}} << u"Anna Berg\n  Id: {anna}"_s
            << false;
        // Naming a field twice must not print its lines twice.
        QTest::newRow("one field, repeated")
            << QJsonObject{{u"query"_s, u"anna"_s}, {u"fields"_s, QJsonArray{u"phone"_s, u"phone"_s}}}
            << u"Anna Berg\n  Phone (Home): +49 30 1234567\n  Phone (Mobile): +49 170 5550001\n  Id: {anna}"_s << false;
        // Birthday is asked for first but still comes after the location, so the array only
        // selects lines and does not order them.
        QTest::newRow("fields in any order keep the block's order")
            << QJsonObject{{u"query"_s, u"anna"_s}, {u"fields"_s, QJsonArray{u"birthday"_s, u"location"_s}}}
            << u"Anna Berg\n  Location (Work): Hauptstraße 5, 10115 Berlin, Germany\n  Birthday: 1985-04-12\n"
               "  Id: {anna}"_s
            << false;
        // The query matches only Anna's second address, yet the email line lists both: a match
        // picks the contact, not the single value.
        QTest::newRow("found by address, any case")
            << QJsonObject{{u"query"_s, u"ANNA.BERG@WORK"_s}, {u"fields"_s, QJsonArray{u"email"_s}}}
            << u"Anna Berg\n  Email: anna@example.org, anna.berg@work.example\n  Id: {anna}"_s << false;
        // The index and the query fold alike: "ß", "ẞ" and "SS" all meet.
        for (const QString &query : {u"WEISS"_s, u"Jürgen Weiß"_s, u"weiß"_s, u"WEIẞ"_s}) {
            // The query becomes part of the row name, so a failure shows which of the four
            // spellings missed.
            QTest::addRow("case folded beyond ASCII: %s", qPrintable(query))
                << QJsonObject{{u"query"_s, query}, {u"fields"_s, QJsonArray()}} << u"Jürgen Weiß\n  Id: {juergen}"_s
                << false;
        }
        // A NUL is a character of the text like any other, not the end of it.
        QTest::newRow("nul in the query")
            << QJsonObject{{u"query"_s, u"a\0b"_s}} << u"No contact found for \"a\0b\""_s << false;
        // Were the query cut at the NUL, it would be "Anna" and find Anna Berg. The miss proves
        // that the whole text is searched, and the message must quote it whole too.
        QTest::newRow("nul in a long query")
            << QJsonObject{{u"query"_s, u"Anna\0Berg"_s}} << u"No contact found for \"Anna\0Berg\""_s << false;

        // "berg" is a whole word in one name and only the beginning of the other. Anna was stored
        // first and so comes first.
        QTest::newRow("two matches, one newline between, store order")
            << QJsonObject{{u"query"_s, u"berg"_s}, {u"fields"_s, QJsonArray{u"email"_s}}}
            << u"Anna Berg\n  Email: anna@example.org, anna.berg@work.example\n  Id: {anna}\n"
               "Bergwerk AG\n  Email: info@bergwerk.example\n  Id: {company}"_s
            << false;
        // The address moves up to the heading but is not taken out of the email line, so it
        // appears twice.
        QTest::newRow("headed by the address without name or organisation")
            << QJsonObject{{u"query"_s, u"zora"_s}} << u"zora@example.net\n  Email: zora@example.net\n  Id: {zora}"_s
            << false;
        // The nickname is enough to find the contact but is not used as its heading, so the text
        // starts with a newline. No field was left out by the query; this contact simply has no
        // other details to print.
        QTest::newRow("no name at all: empty first line")
            << QJsonObject{{u"query"_s, u"quasimodo"_s}} << u"\n  Id: {nick}"_s << false;
        // Carl does have a phone number, but it was not asked for, and the two requested fields
        // are empty and leave no blank lines.
        QTest::newRow("no address, no birthday: no such lines")
            << QJsonObject{{u"query"_s, u"ohnepost"_s}, {u"fields"_s, QJsonArray{u"email"_s, u"birthday"_s}}}
            << u"Carl Ohnepost\n  Id: {carl}"_s << false;
        QTest::newRow("unreadable payload skipped among good ones")
            << QJsonObject{{u"query"_s, u"greta"_s}, {u"fields"_s, QJsonArray()}} << u"Greta Good\n  Id: {gretaGood}"_s
            << false;
        // The index has a match here, but with nothing left to show the answer is the same as for
        // a real miss, and not an error.
        QTest::newRow("only an unreadable payload: nothing found")
            << QJsonObject{{u"query"_s, u"spoiled"_s}} << u"No contact found for \"spoiled\""_s << false;
        QTest::newRow("blanks around the word: searched bare, miss")
            << QJsonObject{{u"query"_s, u"  nobody\t"_s}} << u"No contact found for \"nobody\""_s << false;

        QTest::newRow("query absent") << QJsonObject() << queryError << true;
        QTest::newRow("query of three spaces") << QJsonObject{{u"query"_s, u"   "_s}} << queryError << true;
        QTest::newRow("query not a string") << QJsonObject{{u"query"_s, 42}} << queryError << true;
        // Each "ä" takes two bytes in UTF-8, so these 1000 characters are 2000 bytes. The row
        // would fail if the limit counted bytes.
        const QString longest = u"ä"_s.repeated(1000);
        QTest::newRow("query of the longest length")
            << QJsonObject{{u"query"_s, longest}} << u"No contact found for \"%1\""_s.arg(longest) << false;
        QTest::newRow("query one character longer")
            << QJsonObject{{u"query"_s, QString(longest + u"b"_s)}}
            << u"Argument query must be a string of at most 1000 characters"_s << true;
        // The query is checked first: a bad query wins over bad fields.
        QTest::newRow("bad query and bad fields")
            << QJsonObject{{u"query"_s, u""_s}, {u"fields"_s, u"email"_s}} << queryError << true;
        QTest::newRow("fields a string") << QJsonObject{{u"query"_s, u"anna"_s}, {u"fields"_s, u"email"_s}}
                                         << u"Argument fields must be an array"_s << true;
        QTest::newRow("fields an object")
            << QJsonObject{{u"query"_s, u"anna"_s}, {u"fields"_s, QJsonObject{{u"email"_s, true}}}}
            << u"Argument fields must be an array"_s << true;
        QTest::newRow("field words are case-sensitive")
            << QJsonObject{{u"query"_s, u"anna"_s}, {u"fields"_s, QJsonArray{u"Email"_s}}}
            << u"Unknown contact field: Email"_s << true;
        // The valid "phone" comes first, so the check must go on past it. The number 5 has no
        // text, which leaves nothing after the colon and the space.
        QTest::newRow("a non-string field reads as empty")
            << QJsonObject{{u"query"_s, u"anna"_s}, {u"fields"_s, QJsonArray{u"phone"_s, 5}}}
            << u"Unknown contact field: "_s << true;
        // "email" is known and passed over, "fax" stops the check, and "url" is never reported.
        QTest::newRow("the first unknown word is named")
            << QJsonObject{{u"query"_s, u"anna"_s}, {u"fields"_s, QJsonArray{u"email"_s, u"fax"_s, u"url"_s}}}
            << u"Unknown contact field: fax"_s << true;
    }

    void search()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        QFETCH(bool, isError);
        ContactSearchTool tool;
        const CallResult result = callTool(tool, arguments);
        // Checked first, so that a call that never ended shows up as such and not as a difference
        // from an empty text.
        QVERIFY(result.finished);
        QCOMPARE(result.text, withIds(expected));
        QCOMPARE(result.isError, isError);
    }

    // Pins what a client sees of the tool before calling it. The field words in the schema have to
    // be the ones the rows above use, or a client that follows the schema would be refused.
    void definition()
    {
        const McpProtocolTool tool = ContactSearchTool().definition();
        QCOMPARE(tool.name(), u"contact_search"_s);
        QCOMPARE(tool.title(), std::optional<QString>(u"Search Contacts"_s));
        QCOMPARE(tool.annotations().value().readOnlyHint(), std::optional<bool>(true));
        const QJsonObject schema = tool.inputSchema();
        QCOMPARE(schema.value(u"required"_s).toArray(), QJsonArray{u"query"_s});
        const QJsonObject properties = schema.value(u"properties"_s).toObject();
        // QJsonObject returns its keys sorted, so this order says nothing about the order in which
        // the tool declares them. The enum further down is an array, and there the order does
        // count.
        QCOMPARE(properties.keys(), (QStringList{u"fields"_s, u"query"_s}));
        QCOMPARE(properties.value(u"query"_s).toObject().value(u"type"_s).toString(), u"string"_s);
        const QJsonObject fields = properties.value(u"fields"_s).toObject();
        QCOMPARE(fields.value(u"type"_s).toString(), u"array"_s);
        QCOMPARE(fields.value(u"items"_s).toObject().value(u"enum"_s).toArray(),
                 (QJsonArray{u"email"_s, u"phone"_s, u"location"_s, u"birthday"_s}));
    }

    // The job checks its search string on its own, whoever made it.
    void jobWithoutSearchString()
    {
        // Builds the job without the tool, whose argument check would otherwise stop an empty
        // query first, and never gives it a search string.
        McpProtocolServerToolCall call(u"contact_search"_s, {});
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        QPointer<ContactSearchToolJob> job = new ContactSearchToolJob(&call);
        job->setToolCall(&call);
        job->start();
        // singleError() does not wait, so the job has to report the error before start() returns.
        QCOMPARE(singleError(finished), u"Search string must be a non-empty string"_s);
        // The job deletes itself only once the event loop runs, hence the polling. The QPointer
        // turns null at that moment.
        QTRY_VERIFY(job.isNull());
    }

    void storeFailure()
    {
        ContactSearchTool tool;
        // "anna" is a valid query, so the error can only come from the search. The helper also
        // demands more text after this prefix, so the message has to give a reason.
        verifyStoreFailure(tool, {{u"query"_s, u"anna"_s}}, u"Contact search failed: "_s);
    }

    // A cancelled call gets no text, and the job goes with its store search.
    void cancelled()
    {
        ContactSearchTool tool;
        // Both the job and its store search must already exist when handleCall() returns, as the
        // helper looks them up before it cancels the call.
        verifyCancelDropsJobs<ContactSearchToolJob>(tool, {{u"query"_s, u"anna"_s}});
    }
};

QTEST_GUILESS_MAIN(ContactSearchToolTest)
#include "tst_contactsearchtool.moc"
