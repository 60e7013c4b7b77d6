// contact_group_create against a real store: the group as stored, the member count in both
// forms, and that no error path stores anything.

#include "contacttooltestutils.h"

#include <createcontactgrouptool.h>
#include <createcontactgrouptooljob.h>

#include <calendar/calendartypes.h>
#include <contacts/addressee.h>
#include <contacts/contactgroup.h>

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace ContactToolTest;
using Contacts::Addressee;
using Contacts::ContactGroup;

// Calls CreateContactGroupTool through callTool() and compares its answer with what then lies in
// the store. initTestCase() must run first, because it stores the contact, group, event and
// read-only address book whose ids later tests pass as good or bad arguments. Successful calls go
// through created(), which takes the item id out of the answer text and reads the group back.
// Refused calls come from the table in refusals_data(), and refusals() counts the stored groups
// around each one. Store failure and cancellation are left to shared helpers.
class CreateContactGroupToolTest : public QObject
{
    Q_OBJECT
private:
    Corvel::Collection mBook;
    Corvel::Item::Id mAnna = -1;
    Corvel::Item::Id mGroup = -1;
    Corvel::Item::Id mEvent = -1;
    Corvel::Collection::Id mCalendar = -1;
    Corvel::Collection::Id mReadOnlyBook = -1;

    // The group that a successful call stored, after checking the text that names it.
    ContactGroup created(const CallResult &result, const QString &expectedStart)
    {
        // The pattern is tied to the end of the text but not to its start, so startsWith() below
        // has to check the part with the group name and member count.
        static const QRegularExpression tail(
            u" created in address book \"Personal Contacts\" \\(item id: (\\d+)\\)$"_s);
        const QRegularExpressionMatch match = tail.match(result.text);
        if (result.isError || !match.hasMatch() || !result.text.startsWith(expectedStart)) {
            // On a mismatch this warns and hands back an empty group, so the test fails at the
            // caller's own comparisons.
            qWarning() << "unexpected result" << result.text;
            return ContactGroup();
        }
        const Corvel::Item item = fetchItem(match.captured(1).toLongLong());
        // The parent is compared with mBook because the answer text gives just the display name of
        // the address book. The payload type is tested here before payload() reads it below.
        if (item.parentCollection().id() != mBook.id() || !item.hasPayload<ContactGroup>()) {
            qWarning() << "not a group in the address book:" << item.id();
            return ContactGroup();
        }
        return item.payload<ContactGroup>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        QVERIFY(setAskModify(false));
        // Calls without address_book_id are expected to store into this same collection, since
        // created() compares against it.
        mBook = firstCollectionFor(ContactGroup::mimeType());
        QVERIFY(mBook.isValid());
        Addressee anna;
        anna.setNameFromString(u"Anna Berg"_s);
        anna.setFormattedName(u"Anna Berg"_s);
        anna.setEmails({u"anna@example.org"_s});
        mAnna = storeItem(Addressee::mimeType(), anna, mBook).id();
        mGroup = storeItem(ContactGroup::mimeType(), ContactGroup(u"Existing"_s), mBook).id();
        const Corvel::Collection calendar = firstCollectionFor(QString(Calendar::EventMimeType));
        mCalendar = calendar.id();
        // An item that exists but holds no contact, for the row that offers an event as a group
        // member.
        mEvent = storePayload("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\nUID:e1\r\n"
                              "DTSTAMP:20240101T000000Z\r\nDTSTART:20240101T100000Z\r\nSUMMARY:x\r\nEND:VEVENT\r\n"
                              "END:VCALENDAR\r\n",
                              calendar, QString(Calendar::EventMimeType))
                     .id();
        // It accepts both content types, so the rights are what should make the tool turn it down.
        mReadOnlyBook = createCollection(u"Shared"_s, mBook, {Addressee::mimeType(), ContactGroup::mimeType()},
                                         Corvel::Collection::Right::ReadOnly)
                            .id();
        // The rows in refusals_data() rely on these being positive. An id still at -1 would run
        // into the "positive integers" message instead of the one the row is after.
        QVERIFY(mAnna > 0 && mGroup > 0 && mEvent > 0 && mCalendar > 0 && mReadOnlyBook > 0);
    }

    void emptyGroup()
    {
        CreateContactGroupTool tool;
        const ContactGroup group =
            created(callTool(tool, {{u"name"_s, u"  Empty  "_s}}), u"Contact group \"Empty\" with 0 members"_s);
        // This comparison is the one that catches a failed created(), because an empty group would
        // also have a count of 0. It shows too that the blanks around the name are cut off before
        // storing.
        QCOMPARE(group.name(), u"Empty"_s);
        QCOMPARE(group.count(), 0);
    }

    void oneMember()
    {
        CreateContactGroupTool tool;
        const ContactGroup group =
            created(callTool(tool, {{u"name"_s, u"Solo"_s}, {u"contact_ids"_s, QJsonArray{mAnna}}}),
                    u"Contact group \"Solo\" with 1 member"_s);
        // A contact member is kept as a reference whose uid is the item id written as a decimal
        // string, not as a copied name and address. That is why dataCount() stays 0.
        QCOMPARE(group.contactReferences(), {ContactGroup::ContactReference(QString::number(mAnna))});
        QCOMPARE(group.dataCount(), 0);
    }

    void repeatsAndEntries()
    {
        CreateContactGroupTool tool;
        const ContactGroup group =
            created(callTool(tool,
                             {{u"name"_s, u"Mixed"_s},
                              {u"contact_ids"_s, QJsonArray{mAnna, mAnna}},
                              {u"emails"_s, QJsonArray{u"Zed Extern <zed@example.org>"_s, u"bea@example.org"_s}},
                              {u"address_book_id"_s, mBook.id()}}),
                    u"Contact group \"Mixed\" with 4 members"_s);
        const ContactGroup::ContactReference anna(QString::number(mAnna));
        QCOMPARE(group.contactReferences(), (QList<ContactGroup::ContactReference>{anna, anna}));
        QCOMPARE(group.dataEntries(),
                 (QList<ContactGroup::Data>{ContactGroup::Data(u"Zed Extern"_s, u"zed@example.org"_s),
                                            ContactGroup::Data(QString(), u"bea@example.org"_s)}));
    }

    void refusals_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        const QString ids = u"Argument contact_ids must be an array of positive integers"_s;
        const QString book = u"Argument address_book_id must be a positive integer"_s;
        const QString emails = u"Argument emails must be an array of strings"_s;
        // Supplies a valid name, so that a row gets past the name check and fails on the one
        // argument it is about.
        const auto with = [](const QString &key, const QJsonValue &value) {
            return QJsonObject{{u"name"_s, u"Group"_s}, {key, value}};
        };
        QTest::newRow("no name") << QJsonObject{{u"contact_ids"_s, QJsonArray{1}}}
                                 << u"Argument name must be a non-empty string"_s;
        // Both arguments are wrong here, so the expected text fixes the order of the checks: name
        // first, then contact_ids.
        QTest::newRow("blank name before bad ids")
            << QJsonObject{{u"name"_s, u" "_s}, {u"contact_ids"_s, 0}} << u"Argument name must be a non-empty string"_s;
        QTest::newRow("ids as one number") << with(u"contact_ids"_s, 5) << ids;
        QTest::newRow("an id as a string") << with(u"contact_ids"_s, QJsonArray{u"1"_s}) << ids;
        // The bad id follows a good one, so checking just the first element would not be enough.
        QTest::newRow("id 0") << with(u"contact_ids"_s, QJsonArray{mAnna, 0}) << ids;
        QTest::newRow("negative id") << with(u"contact_ids"_s, QJsonArray{-3}) << ids;
        // A fraction is refused rather than cut down to 1.
        QTest::newRow("a fractional id") << with(u"contact_ids"_s, QJsonArray{1.5}) << ids;
        QTest::newRow("ids before emails")
            << QJsonObject{{u"name"_s, u"G"_s}, {u"contact_ids"_s, QJsonArray{0}}, {u"emails"_s, 1}} << ids;
        QTest::newRow("emails as a string") << with(u"emails"_s, u"a@example.org"_s) << emails;
        QTest::newRow("emails holding a number") << with(u"emails"_s, QJsonArray{1}) << emails;
        QTest::newRow("address book 0") << with(u"address_book_id"_s, 0) << book;
        QTest::newRow("address book as a string") << with(u"address_book_id"_s, u"1"_s) << book;
        QTest::newRow("address book as a fraction") << with(u"address_book_id"_s, 1.5) << book;
        // The message quotes the failing entry, not the whole list, and the good address before it
        // does not save the call.
        QTest::newRow("an entry without address")
            << with(u"emails"_s, QJsonArray{u"ok@example.org"_s, u"Just A Name"_s})
            << u"Invalid email address \"Just A Name\""_s;
        QTest::newRow("an entry with empty brackets")
            << with(u"emails"_s, QJsonArray{u"Name <>"_s}) << u"Invalid email address \"Name <>\""_s;
        // Relies on the store holding no item 999999. The existing contact before it must not lead
        // to a partly filled group.
        QTest::newRow("no such contact") << with(u"contact_ids"_s, QJsonArray{mAnna, 999999})
                                         << u"Contact 999999 not found"_s;
        // The item does exist, so the answer differs from the "not found" of the row above.
        QTest::newRow("a group as member")
            << with(u"contact_ids"_s, QJsonArray{mGroup}) << u"Item %1 is not a contact"_s.arg(mGroup);
        QTest::newRow("an event as member")
            << with(u"contact_ids"_s, QJsonArray{mEvent}) << u"Item %1 is not a contact"_s.arg(mEvent);
        // The calendar exists but is refused for its content type, the read-only book below for
        // its rights. Both give the same message.
        QTest::newRow("a calendar as address book")
            << with(u"address_book_id"_s, mCalendar)
            << u"Address book %1 does not exist or does not accept new contact groups"_s.arg(mCalendar);
        QTest::newRow("a read-only address book")
            << with(u"address_book_id"_s, mReadOnlyBook)
            << u"Address book %1 does not exist or does not accept new contact groups"_s.arg(mReadOnlyBook);
    }

    void refusals()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        // Counted before the call, so that groups stored by earlier tests do not matter.
        const qsizetype before = storedItems(ContactGroup::mimeType()).size();
        CreateContactGroupTool tool;
        const CallResult result = callTool(tool, arguments);
        QCOMPARE(result.text, expected);
        QVERIFY(result.isError);
        QCOMPARE(storedItems(ContactGroup::mimeType()).size(), before);
    }

    void storeFailure()
    {
        CreateContactGroupTool tool;
        // A name alone is enough to get past the argument checks, and the expected text places the
        // failure at the address book fetch.
        verifyStoreFailure(tool, {{u"name"_s, u"G"_s}}, u"Address book fetch failed: "_s);
    }

    void cancel()
    {
        CreateContactGroupTool tool;
        // Both values are well formed, a non-empty name and a positive id, so the argument checks
        // do not end the call early.
        verifyCancelDropsJobs<CreateContactGroupToolJob>(tool,
                                                         {{u"name"_s, u"G"_s}, {u"contact_ids"_s, QJsonArray{1}}});
    }
};

// Provides a main() without a GUI application. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CreateContactGroupToolTest)
#include "tst_createcontactgrouptool.moc"
