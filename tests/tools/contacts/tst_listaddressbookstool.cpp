// contact_list_address_books against a real store: which collections are address books,
// how read-only ones are marked, and the empty and failing stores.

#include "contacttooltestutils.h"

#include <corvel/corvelcollectiondeletejob.h>
#include <listaddressbookstool.h>

#include <contacts/addressee.h>
#include <contacts/contactgroup.h>

using namespace Qt::StringLiterals;
using namespace ContactToolTest;
using Corvel::Collection;

namespace
{
// Top folders belong to the contact resource.
Collection createFolder(const QString &name, const Collection &parent, const QStringList &mimeTypes,
                        Collection::Rights rights = Collection::Right::AllRights, bool isVirtual = false)
{
    return ToolTest::createCollection(name, parent, mimeTypes, rights, isVirtual,
                                      parent.id() == 0 ? u"corvel_contacts"_s : QString());
}
} // namespace

class ListAddressBooksToolTest : public QObject
{
    Q_OBJECT
private:
    QString mExpected;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        const QStringList contactTypes{Contacts::Addressee::mimeType(), Contacts::ContactGroup::mimeType()};
        const Collection personal(1); // the default address book of a new store

        const Collection groups = createFolder(u"Groups Only"_s, personal, {Contacts::ContactGroup::mimeType()});
        // May change what is there, but take nothing new.
        const Collection shared = createFolder(u"Shared"_s, personal, contactTypes,
                                               Collection::Right::CanChangeItem | Collection::Right::CanDeleteItem);
        const Collection search = createFolder(u"Found Contacts"_s, personal, {Contacts::Addressee::mimeType()},
                                               Collection::Right::ReadOnly, true);
        const Collection work = createFolder(u"Work"_s, personal, contactTypes);
        // A folder of folders, with address books below it.
        const Collection archive = createFolder(u"Archive"_s, Collection::root(), {Collection::mimeType()});
        const Collection old = createFolder(u"Old Contacts"_s, archive, contactTypes, Collection::Right::ReadOnly);
        const Collection otherWork = createFolder(u"Work"_s, archive, contactTypes);
        for (const Collection &created : {groups, shared, search, work, archive, old, otherWork}) {
            QVERIFY(created.isValid());
        }

        mExpected = u"Personal Contacts (id: 1)\n"
                    "Groups Only (id: %1)\n"
                    "Shared (id: %2) [read-only]\n"
                    "Work (id: %3)\n"
                    "Old Contacts (id: %4) [read-only]\n"
                    "Work (id: %5)"_s.arg(QString::number(groups.id()), QString::number(shared.id()),
                                          QString::number(work.id()), QString::number(old.id()),
                                          QString::number(otherWork.id()));
    }

    void listing_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::newRow("no arguments") << QJsonObject();
        QTest::newRow("unexpected arguments are ignored")
            << QJsonObject{{u"address_book_id"_s, 1}, {u"query"_s, u"x"_s}};
    }

    // Only collections that hold contacts or groups and are not searches; the folders and
    // the calendar and mail collections of the store are left out.
    void listing()
    {
        QFETCH(QJsonObject, arguments);
        ListAddressBooksTool tool;
        verifyAnswer(tool, arguments, mExpected);
    }

    void noAddressBook()
    {
        const ScratchStore empty;
        QVERIFY(runStoreJob<Corvel::CollectionDeleteJob>(new Corvel::CollectionDeleteJob(Collection(1))));
        ListAddressBooksTool tool;
        verifyAnswer(tool, {}, u"No address book found"_s);
    }

    void storeFailure()
    {
        ListAddressBooksTool tool;
        verifyStoreFailure(tool, {}, u"Address book fetch failed: "_s);
    }
};

QTEST_GUILESS_MAIN(ListAddressBooksToolTest)
#include "tst_listaddressbookstool.moc"
