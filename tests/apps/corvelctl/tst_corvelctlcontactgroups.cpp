// vCard group cards (KIND:group) imported by corvelctl as contact groups: their members
// matched with stored contacts by UID or address, plain entries for the rest, read back
// through the store.

#include <corvel/corvelcollectioncreatejob.h>
#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelcontactsearchjob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelstore.h>

#include <contacts/addressee.h>
#include <contacts/contactgroup.h>
#include <contacts/vcardproperty.h>

#include "corvelctlstoretestutils.h"
#include "corvelctltestutils.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace CtlTest;
using Contacts::Addressee;
using Contacts::ContactGroup;

namespace
{
// The address book of a new store.
const QString sAddressBook = u"1"_s;

QByteArray card(const QByteArray &name, const QByteArray &extra = {})
{
    return "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + name + "\r\n" + extra + "END:VCARD\r\n";
}

QByteArray groupCard(const QByteArray &name, const QList<QByteArray> &members)
{
    QByteArray extra = "KIND:group\r\nUID:urn:uuid:0f6b9c52-3c9e-4f7e-9d55-6a1f4b2e8c01\r\n";
    for (const QByteArray &member : members) {
        extra += "MEMBER:" + member + "\r\n";
    }
    return card(name, extra);
}
} // namespace

class CorvelCtlContactGroupsTest : public QObject, private CtlFolder
{
    Q_OBJECT
private:
    Corvel::Item::List items(Corvel::Collection::Id collection)
    {
        Corvel::Item::List found;
        auto *job = new Corvel::ItemFetchJob(Corvel::Collection(collection));
        job->fetchScope().fetchFullPayload();
        if (!runJob(job, [&](Corvel::ItemFetchJob *done) { found = done->items(); })) {
            qWarning() << "cannot read the items of collection" << collection;
        }
        return found;
    }

    // Item ids of the stored contacts by name, and the stored groups.
    void read(Corvel::Collection::Id collection, QHash<QString, Corvel::Item::Id> &contacts,
              QList<ContactGroup> &groups)
    {
        for (const Corvel::Item &item : items(collection)) {
            if (item.hasPayload<Addressee>()) {
                contacts.insert(item.payload<Addressee>().realName(), item.id());
            } else if (item.hasPayload<ContactGroup>()) {
                groups.append(item.payload<ContactGroup>());
            }
        }
    }

private Q_SLOTS:
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        // This process reads the store that the corvelctl runs of this test write.
        Corvel::Store::waitForIdle();
        Corvel::Store::setDatabasePath(storePath());
    }

    void cleanup()
    {
        Corvel::Store::waitForIdle();
        Corvel::Store::setDatabasePath(QString());
    }

    void groupWithMembers()
    {
        // An Ada in another address book, whom the group's address names as well: the one
        // beside the group wins.
        const Run other = ctl({u"collection"_s, u"create"_s, u"--parent"_s, sAddressBook, u"--name"_s, u"Other"_s,
                               u"--type"_s, u"contacts"_s});
        QCOMPARE(other.status, 0);
        const Corvel::Collection::Id otherId = other.out.trimmed().toLongLong();
        const QString elsewhere = writeFile(u"elsewhere.vcf"_s, card("Ada Elsewhere", "EMAIL:ada@example.org\r\n"));
        QCOMPARE(ctl({u"import"_s, u"--collection"_s, QString::number(otherId), elsewhere}).status, 0);

        const QString path = writeFile(
            u"friends.vcf"_s,
            // The group first: its members are stored before it all the same.
            groupCard("Friends",
                      {
                          "urn:uuid:a0a0a0a0-1111-4222-8333-444455556666", // Ada's UID
                          "urn:uuid:b0b0b0b0-1111-4222-8333-444455556666", // Ben's UID, kept without "urn:uuid:"
                          "mailto:BEN%40work.example", // Ben's second address, escaped, in capitals
                          "mailto:ada@example.org?subject=hi", // Ada's first address
                          "mailto:carol@example.net", // nobody stored
                          "urn:uuid:c0c0c0c0-1111-4222-8333-444455556666", // nobody stored
                          "sip:dan@example.com",
                      }) +
                card("Ada One", "UID:urn:uuid:a0a0a0a0-1111-4222-8333-444455556666\r\nEMAIL:ada@example.org\r\n") +
                card("Ben Two",
                     "UID:b0b0b0b0-1111-4222-8333-444455556666\r\nEMAIL;PREF=1:ben@example.org\r\n"
                     "EMAIL:ben@work.example\r\n"));
        const Run run = ctl({u"import"_s, u"--collection"_s, sAddressBook, path});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, u"%1: 3 imported, 0 failed\n"_s.arg(path));

        QHash<QString, Corvel::Item::Id> contacts;
        QList<ContactGroup> groups;
        read(sAddressBook.toLongLong(), contacts, groups);
        QCOMPARE(contacts.size(), 2);
        QCOMPARE(groups.size(), 1);
        const ContactGroup group = groups.first();
        QCOMPARE(group.name(), u"Friends"_s);
        QCOMPARE(group.id(), u"urn:uuid:0f6b9c52-3c9e-4f7e-9d55-6a1f4b2e8c01"_s);
        auto reference = [&](const QString &name, const QString &email = QString()) {
            ContactGroup::ContactReference r(QString::number(contacts.value(name)));
            r.setPreferredEmail(email);
            return r;
        };
        QCOMPARE(group.contactReferences(),
                 (QList<ContactGroup::ContactReference>{reference(u"Ada One"_s), reference(u"Ben Two"_s),
                                                        reference(u"Ben Two"_s, u"BEN@work.example"_s),
                                                        reference(u"Ada One"_s)}));
        QCOMPARE(group.dataEntries(),
                 (QList<ContactGroup::Data>{
                     ContactGroup::Data(QString(), u"carol@example.net"_s),
                     ContactGroup::Data(u"urn:uuid:c0c0c0c0-1111-4222-8333-444455556666"_s, {}),
                     ContactGroup::Data(u"sip:dan@example.com"_s, {}),
                 }));

        // A group is no contact: a contact search does not list it.
        auto *search = new Corvel::ContactSearchJob;
        search->setQuery(Corvel::ContactSearchJob::Criterion::NameOrEmail, u"friends"_s,
                         Corvel::ContactSearchJob::Match::Contains);
        qsizetype found = -1;
        QVERIFY(runJob(search, [&](Corvel::ContactSearchJob *done) { found = done->items().size(); }));
        QCOMPARE(found, 0);
    }

    // Where the address book takes no groups, the card is stored as a contact and the warning
    // names it.
    void addressBookWithoutGroups()
    {
        Corvel::Collection book;
        book.setParentCollection(Corvel::Collection(sAddressBook.toLongLong()));
        book.setName(u"Cards only"_s);
        book.setContentMimeTypes({Addressee::mimeType()});
        book.setRights(Corvel::Collection::Right::AllRights);
        QVERIFY(runJob(new Corvel::CollectionCreateJob(book),
                       [&](Corvel::CollectionCreateJob *done) { book = done->collection(); }));
        QVERIFY(book.isValid());
        Corvel::Store::waitForIdle();

        const QString path = writeFile(u"team.vcf"_s, groupCard("Team", {"mailto:ann@example.org"}));
        const Run run = ctl({u"import"_s, u"--collection"_s, QString::number(book.id()), path});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"contact group \"Team\" imported as a contact"_s), qPrintable(run.err));
        QCOMPARE(run.out, u"%1: 1 imported, 0 failed\n"_s.arg(path));
        const Corvel::Item::List stored = items(book.id());
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.first().hasPayload<Addressee>());
        QCOMPARE(stored.first().payload<Addressee>().properties(u"MEMBER"_s).size(), 1);
    }
};

QTEST_GUILESS_MAIN(CorvelCtlContactGroupsTest)
#include "tst_corvelctlcontactgroups.moc"
