// contact_create against a real store: the contact built from the arguments, the choice of
// the address book, and that no error path stores anything.

#include "contacttooltestutils.h"

#include <addressbookchoice.h>
#include <createcontacttool.h>
#include <createcontacttooljob.h>

#include <calendar/calendartypes.h>
#include <contacts/addressee.h>
#include <contacts/phonenumber.h>
#include <contacts/vcardproperty.h>

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace ContactToolTest;
using Contacts::Addressee;
using Right = Corvel::Collection::Right;

namespace
{
// Calls CreateContactTool with JSON arguments and checks both the answer text and the contact read
// back from the store. initTestCase() opens the store and finds or creates the collections that
// later tests name as good or bad targets. Successful calls pass through createdContact(), which
// turns the item id in the answer into the stored contact; refusals() runs the table of bad
// arguments and compares the number of contacts before and after. The choice of an address book is
// also tested without the store, on collections that this helper builds in memory.
Corvel::Collection collection(Corvel::Collection::Id id, const QStringList &types, Corvel::Collection::Rights rights,
                              bool isVirtual = false)
{
    Corvel::Collection c(id);
    c.setContentMimeTypes(types);
    c.setRights(rights);
    c.setVirtual(isVirtual);
    return c;
}
} // namespace

class CreateContactToolTest : public QObject
{
    Q_OBJECT
private:
    Corvel::Collection mBook;
    Corvel::Collection mReadOnlyBook;
    Corvel::Collection mCalendar;

    // The one stored contact that a successful call added, checked against its text.
    Addressee createdContact(const CallResult &result)
    {
        // Starts with the quote that closes the contact name, so the search works for whatever
        // name comes before it.
        const QString prefix = u"\" created in address book \"Personal Contacts\" (item id: "_s;
        const qsizetype at = result.text.indexOf(prefix);
        if (result.isError || at < 0 || !result.text.endsWith(u')')) {
            // The empty contact returned after the warning is meant to fail the caller's
            // comparisons. A caller that checks just for absent fields has to compare something
            // else as well.
            qWarning() << "unexpected result" << result.text;
            return {};
        }
        // What follows the prefix is the id and a closing bracket: "42)" becomes "42". The
        // endsWith() test above makes sure that the character cut off is that bracket.
        const QString id = result.text.mid(at + prefix.size()).chopped(1);
        const Corvel::Item item = fetchItem(id.toLongLong());
        if (item.parentCollection().id() != mBook.id()) {
            qWarning() << "stored in" << item.parentCollection().id();
            return {};
        }
        return item.payload<Addressee>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        QVERIFY(setAskModify(false));
        mBook = firstCollectionFor(Addressee::mimeType());
        QVERIFY(mBook.isValid());
        // createdContact() looks for this display name in the answer, so a differently named
        // default book is reported here instead of in later tests.
        QCOMPARE(mBook.displayName(), u"Personal Contacts"_s);
        // Existing items may be changed here but new ones may not be created, so the right to
        // write to items is not enough for the tool to accept the book.
        mReadOnlyBook = createCollection(u"Shared"_s, mBook, {Addressee::mimeType()}, Right::CanChangeItem);
        QVERIFY(mReadOnlyBook.isValid());
        mCalendar = firstCollectionFor(QString(Calendar::EventMimeType));
        QVERIFY(mCalendar.isValid());
    }

    // The name is trimmed and then used twice: whole as the formatted name, and split into its
    // parts. "Dr. Anna Maria Berg" gives prefix "Dr.", given name "Anna", additional name "Maria"
    // and family name "Berg". Optional fields that were not passed stay empty.
    void onlyName()
    {
        CreateContactTool tool;
        const CallResult result = callTool(tool, {{u"name"_s, u"  Dr. Anna Maria Berg  "_s}});
        QVERIFY2(result.text.startsWith(u"Contact \"Dr. Anna Maria Berg\" created"_s), qPrintable(result.text));
        const Addressee contact = createdContact(result);
        QCOMPARE(contact.formattedName(), u"Dr. Anna Maria Berg"_s);
        QCOMPARE(contact.prefix(), u"Dr."_s);
        QCOMPARE(contact.givenName(), u"Anna"_s);
        QCOMPARE(contact.additionalName(), u"Maria"_s);
        QCOMPARE(contact.familyName(), u"Berg"_s);
        QVERIFY(contact.emails().isEmpty());
        QVERIFY(contact.phoneNumbers().isEmpty());
        QVERIFY(contact.organization().isEmpty());
        QVERIFY(contact.note().isEmpty());
        QVERIFY(!contact.birthdayDate().isValid());
    }

    // Organization, note and birthday are passed with outer blanks and expected without them. The
    // birthday is a leap day, valid because 1980 is a leap year, and the first address in the list
    // becomes the preferred one.
    void everyField()
    {
        CreateContactTool tool;
        const CallResult result =
            callTool(tool,
                     {{u"name"_s, u"Carl Ohnepost"_s},
                      {u"emails"_s, QJsonArray{u"carl@example.org"_s, u"c.o@work.example"_s}},
                      {u"phone_numbers"_s, QJsonArray{u"+49 (30) 123-4567"_s, u"0170/555 0001"_s}},
                      {u"organization"_s, u"  Ohnepost GmbH "_s},
                      {u"note"_s, u" Met at the fair. "_s},
                      {u"birthday"_s, u" 1980-02-29 "_s},
                      {u"address_book_id"_s, mBook.id()}});
        const Addressee contact = createdContact(result);
        QCOMPARE(contact.emails(), (QStringList{u"carl@example.org"_s, u"c.o@work.example"_s}));
        QCOMPARE(contact.preferredEmail(), u"carl@example.org"_s);
        // Exactly as written, each of the home type.
        const QList<Contacts::PhoneNumber> phones = contact.phoneNumbers();
        // QCOMPARE leaves the test on a mismatch, so at(0) and at(1) are not reached with a
        // shorter list.
        QCOMPARE(phones.size(), 2);
        QCOMPARE(phones.at(0).number(), u"+49 (30) 123-4567"_s);
        QCOMPARE(phones.at(1).number(), u"0170/555 0001"_s);
        for (const Contacts::PhoneNumber &phone : phones) {
            QCOMPARE(phone.type(), Contacts::PhoneNumber::Type(Contacts::PhoneNumber::TypeFlag::Home));
        }
        QCOMPARE(contact.organization(), u"Ohnepost GmbH"_s);
        QCOMPARE(contact.note(), u"Met at the fair."_s);
        QCOMPARE(contact.birthdayDate(), QDate(1980, 2, 29));
        // The birthday must be stored as a plain date, without a time of day.
        QVERIFY(!contact.birthdayHasTime());
    }

    // A blank optional field counts as not given. For the birthday this means that "  " is
    // accepted, whereas other text that is not a date is an error.
    void blankOptionalFieldsAreLeftOut()
    {
        CreateContactTool tool;
        const Addressee contact = createdContact(callTool(tool,
                                                          {{u"name"_s, u"Blank Fields"_s},
                                                           {u"organization"_s, u"   "_s},
                                                           {u"note"_s, u"\n\t"_s},
                                                           {u"birthday"_s, u"  "_s}}));
        // Needed besides the checks below, because the empty contact that createdContact() returns
        // on failure would pass those.
        QCOMPARE(contact.formattedName(), u"Blank Fields"_s);
        // Looks at the properties themselves, since an organization stored as an empty string
        // would also read as empty through organization().
        QVERIFY(contact.properties(u"ORG"_s).isEmpty());
        QVERIFY(contact.properties(u"NOTE"_s).isEmpty());
        QVERIFY(contact.properties(u"BDAY"_s).isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        const QString nameError = u"Argument name must be a non-empty string"_s;
        const QJsonObject name{{u"name"_s, u"Someone"_s}};
        // Adds one argument to a copy of the valid base object, so the rows do not affect one
        // another.
        const auto with = [&](const QString &key, const QJsonValue &value) {
            QJsonObject arguments = name;
            arguments.insert(key, value);
            return arguments;
        };
        QTest::newRow("no name") << QJsonObject{{u"emails"_s, QJsonArray{u"a@example.org"_s}}} << nameError;
        QTest::newRow("white space as name") << QJsonObject{{u"name"_s, u" \t\n "_s}} << nameError;
        QTest::newRow("a number as name") << QJsonObject{{u"name"_s, 42}} << nameError;
        // Three arguments are wrong at once, and the answer mentions just the name.
        QTest::newRow("name is checked first")
            << QJsonObject{{u"name"_s, u""_s}, {u"emails"_s, 5}, {u"address_book_id"_s, 0}} << nameError;
        QTest::newRow("emails as a string")
            << with(u"emails"_s, u"a@example.org"_s) << u"Argument emails must be an array of strings"_s;
        QTest::newRow("emails holding a number")
            << with(u"emails"_s, QJsonArray{u"a@example.org"_s, 1}) << u"Argument emails must be an array of strings"_s;
        // A number is not converted to text, even where its digits would make a phone number.
        QTest::newRow("phone numbers holding a number")
            << with(u"phone_numbers"_s, QJsonArray{5550101}) << u"Argument phone_numbers must be an array of strings"_s;
        // Has the right shape but is no calendar date. The message quotes the value after
        // trimming.
        QTest::newRow("30 February") << with(u"birthday"_s, u" 2023-02-30 "_s)
                                     << u"Invalid birthday \"2023-02-30\", expected format is YYYY-MM-DD"_s;
        QTest::newRow("a German date") << with(u"birthday"_s, u"12.05.1990"_s)
                                       << u"Invalid birthday \"12.05.1990\", expected format is YYYY-MM-DD"_s;
        // The text begins with a valid date, so this row shows that the whole value has to match
        // the format.
        QTest::newRow("a date with a time")
            << with(u"birthday"_s, u"1990-05-12T10:00"_s)
            << u"Invalid birthday \"1990-05-12T10:00\", expected format is YYYY-MM-DD"_s;
        // The birthday is checked before the address book id, so its message wins although 0 is
        // wrong too.
        QTest::newRow("birthday before address book")
            << QJsonObject{{u"name"_s, u"X"_s}, {u"birthday"_s, u"x"_s}, {u"address_book_id"_s, 0}}
            << u"Invalid birthday \"x\", expected format is YYYY-MM-DD"_s;
        QTest::newRow("address book 0") << with(u"address_book_id"_s, 0)
                                        << u"Argument address_book_id must be a positive integer"_s;
        QTest::newRow("negative address book")
            << with(u"address_book_id"_s, -2) << u"Argument address_book_id must be a positive integer"_s;
        // Values that are not whole numbers get "must be an integer", while whole numbers below 1,
        // as in the two rows above, get "must be a positive integer".
        QTest::newRow("address book as a string")
            << with(u"address_book_id"_s, u"1"_s) << u"Argument address_book_id must be an integer"_s;
        QTest::newRow("address book as a fraction")
            << with(u"address_book_id"_s, 1.5) << u"Argument address_book_id must be an integer"_s;
        // The id is well formed and the collection exists, so the refusal depends on what it can
        // hold. In the next row the type fits and the missing create right decides.
        QTest::newRow("a calendar") << with(u"address_book_id"_s, mCalendar.id())
                                    << u"Address book %1 does not exist or does not accept new contacts"_s.arg(
                                           mCalendar.id());
        QTest::newRow("a read-only address book")
            << with(u"address_book_id"_s, mReadOnlyBook.id())
            << u"Address book %1 does not exist or does not accept new contacts"_s.arg(mReadOnlyBook.id());
    }

    void refusals()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        const qsizetype before = storedItems(Addressee::mimeType()).size();
        CreateContactTool tool;
        const CallResult result = callTool(tool, arguments);
        // The text is compared before the error flag, so a failing row shows what the tool
        // actually answered.
        QCOMPARE(result.text, expected);
        QVERIFY(result.isError);
        QCOMPARE(storedItems(Addressee::mimeType()).size(), before);
    }

    // Kept out of the table because just the start of the message and the id in it are fixed. An
    // id that the store does not know surfaces as a failed fetch, not as the "does not exist or
    // does not accept" text used for unsuitable collections.
    void unknownAddressBook()
    {
        CreateContactTool tool;
        const CallResult result = callTool(tool, {{u"name"_s, u"Nobody"_s}, {u"address_book_id"_s, 99999}});
        QVERIFY(result.isError);
        QVERIFY2(result.text.startsWith(u"Address book fetch failed: "_s) && result.text.contains(u"99999"_s),
                 qPrintable(result.text));
    }

    // The store's listing order decides; what cannot take a new contact is passed over.
    void firstWritableAddressBook()
    {
        const QString contacts = Addressee::mimeType();
        // Collections 1 and 4 do not list the contact type, 2 is virtual and 3 lacks the create
        // right. 5 is the first that fits, with the create right alone and a second content type;
        // 6 would fit as well but comes later.
        const Corvel::Collection::List listed{
            collection(1, {Corvel::Collection::mimeType()}, Right::AllRights),
            collection(2, {contacts}, Right::AllRights, true),
            collection(3, {contacts}, Right::CanChangeItem | Right::CanDeleteItem),
            collection(4, {u"text/calendar"_s}, Right::AllRights),
            collection(5, {contacts, u"application/x-corvel-contactgroup"_s}, Right::CanCreateItem),
            collection(6, {contacts}, Right::AllRights),
        };
        // value_or() turns a missing result into a default collection, so the comparison with 5
        // fails normally instead of reading an empty optional.
        QCOMPARE(AddressBookChoice::firstWritable(listed, contacts).value_or(Corvel::Collection()).id(), 5);
        // mid(0, 4) keeps collections 1 to 4, none of them suitable, so the result must be empty
        // rather than a fallback.
        QVERIFY(!AddressBookChoice::firstWritable(listed.mid(0, 4), contacts));
    }

    void storeFailure()
    {
        CreateContactTool tool;
        // The valid name takes the call past the argument checks. No address_book_id is given, so
        // the failing fetch belongs to the search for a default book.
        verifyStoreFailure(tool, {{u"name"_s, u"Anyone"_s}}, u"Address book fetch failed: "_s);
    }

    void cancel()
    {
        CreateContactTool tool;
        // The job class is passed as the template argument, and the name is valid so that the call
        // is not refused before there is work to cancel.
        verifyCancelDropsJobs<CreateContactToolJob>(tool, {{u"name"_s, u"Anyone"_s}});
    }
};

// The tests need an event loop but no GUI, which this main() provides. The moc include has to stay
// below the class, because the generated code needs its full definition.
QTEST_GUILESS_MAIN(CreateContactToolTest)
#include "tst_createcontacttool.moc"
