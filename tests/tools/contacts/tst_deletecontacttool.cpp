// contact_delete against a real store: what it deletes, what it refuses to delete, and a
// second deletion of the same id.

#include "contacttooltestutils.h"

#include <deletecontacttool.h>
#include <deletecontacttooljob.h>

#include <contacts/addressee.h>
#include <contacts/contactgroup.h>

using namespace Qt::StringLiterals;
using namespace ContactToolTest;
using Contacts::Addressee;

// Qt Test runs initTestCase() first and then the slots in the order they are declared. All of them
// work on the one store opened there and share only mBook; the tests that need an item store their
// own, so a deletion in one takes nothing from another.
class DeleteContactToolTest : public QObject
{
    Q_OBJECT
private:
    Corvel::Collection mBook;

    // The payload is an Addressee built here, with a formatted name and one address. ignoreRights
    // is handed on to storeItem(), which lets readOnlyAddressBook() put a contact where rights
    // would forbid it. Callers check isValid() on the returned item before they use its id.
    Corvel::Item storeContact(const QString &formattedName, const Corvel::Collection &book, bool ignoreRights = false)
    {
        Addressee contact;
        contact.setFormattedName(formattedName);
        contact.setEmails({u"someone@example.org"_s});
        Corvel::Item item(Addressee::mimeType());
        item.setPayload(contact);
        return storeItem(item, book, ignoreRights);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // A QVERIFY that fails in initTestCase() makes Qt Test skip the test functions, so none of
        // them runs without a store or an address book.
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        QVERIFY(setAskModify(false));
        mBook = firstCollectionFor(Addressee::mimeType());
        QVERIFY(mBook.isValid());
    }

    void badIds_data()
    {
        // Two texts are told apart: a value that is absent or no whole number gets the first, a
        // whole number below 1 gets the second. 2.5 is a JSON number but still counts as a wrong
        // type, it is not cut to 2.
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QJsonObject() << u"Argument id must be an integer"_s;
        QTest::newRow("a string") << QJsonObject{{u"id"_s, u"3"_s}} << u"Argument id must be an integer"_s;
        QTest::newRow("a fraction") << QJsonObject{{u"id"_s, 2.5}} << u"Argument id must be an integer"_s;
        QTest::newRow("0") << QJsonObject{{u"id"_s, 0}} << u"Argument id must be a positive integer"_s;
        QTest::newRow("negative") << QJsonObject{{u"id"_s, -4}} << u"Argument id must be a positive integer"_s;
    }

    void badIds()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        DeleteContactTool tool;
        const CallResult result = callTool(tool, arguments);
        QCOMPARE(result.text, expected);
        QVERIFY(result.isError);
    }

    void deletesOnce()
    {
        // The id is given by the store, so the expected texts are built from stored.id() and not
        // from a fixed number.
        const Corvel::Item stored = storeContact(u"Anna Berg"_s, mBook);
        QVERIFY(stored.isValid());
        DeleteContactTool tool;
        verifyAnswer(tool, {{u"id"_s, stored.id()}}, u"Contact \"Anna Berg\" deleted (item id: %1)"_s.arg(stored.id()));
        // The answer alone would not prove a deletion, so the item is looked up in the store as
        // well.
        QVERIFY(!fetchItem(stored.id()).isValid());

        // The same tool object gets the second call, so this also shows that a finished call does
        // not keep it from taking another.
        const CallResult again = callTool(tool, {{u"id"_s, stored.id()}});
        QCOMPARE(again.text, u"Contact %1 not found"_s.arg(stored.id()));
        QVERIFY(again.isError);
    }

    void withoutFormattedName()
    {
        // A 2.1 card may come without FN.
        const Corvel::Item stored =
            storePayload("BEGIN:VCARD\r\nVERSION:2.1\r\nN:;;;;\r\nEMAIL:someone@example.org\r\nEND:VCARD\r\n", mBook,
                         Addressee::mimeType());
        QVERIFY(stored.isValid());
        DeleteContactTool tool;
        // The quotes stay with nothing between them: the card has an EMAIL, but the answer does
        // not use it in place of the name.
        verifyAnswer(tool, {{u"id"_s, stored.id()}}, u"Contact \"\" deleted (item id: %1)"_s.arg(stored.id()));
    }

    void refusesAGroup()
    {
        const Corvel::Item group =
            storeItem(Contacts::ContactGroup::mimeType(), Contacts::ContactGroup(u"Team"_s), mBook);
        QVERIFY(group.isValid());
        DeleteContactTool tool;
        const CallResult result = callTool(tool, {{u"id"_s, group.id()}});
        QCOMPARE(result.text, u"Item %1 is not a contact"_s.arg(group.id()));
        QVERIFY(result.isError);
        // Reading the group back with its payload type shows that the refusal came before anything
        // was deleted.
        QVERIFY(fetchItem(group.id()).hasPayload<Contacts::ContactGroup>());
    }

    void readOnlyAddressBook()
    {
        const Corvel::Collection shared =
            createCollection(u"Shared"_s, mBook, {Addressee::mimeType()}, Corvel::Collection::Right::ReadOnly);
        // The last argument is true because the folder is read-only for this setup step too.
        const Corvel::Item stored = storeContact(u"Kept"_s, shared, true);
        QVERIFY(stored.isValid());
        DeleteContactTool tool;
        const CallResult result = callTool(tool, {{u"id"_s, stored.id()}});
        QVERIFY(result.isError);
        // Just the start of the text is compared, which is enough to tell a failed deletion from a
        // failed fetch; the full text is printed if it differs.
        QVERIFY2(result.text.startsWith(u"Contact deletion failed: "_s), qPrintable(result.text));
        QVERIFY(fetchItem(stored.id()).isValid());
    }

    void storeFailure()
    {
        DeleteContactTool tool;
        // Id 1 passes the argument check, so the call gets as far as the store. The expected text
        // names the fetch, the step before the deletion.
        verifyStoreFailure(tool, {{u"id"_s, 1}}, u"Contact fetch failed: "_s);
    }

    void cancel()
    {
        DeleteContactTool tool;
        verifyCancelDropsJobs<DeleteContactToolJob>(tool, {{u"id"_s, 1}});
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(DeleteContactToolTest)
#include "tst_deletecontacttool.moc"
