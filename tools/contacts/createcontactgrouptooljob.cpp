/*
 * Builds a contact group in memory and stores it through a chain of asynchronous jobs. doStart()
 * adds the plain entries, then fetches the referenced contacts if there are any; addReferences()
 * checks and adds them. Both paths meet in findAddressBook(), whose result goes to store(). The
 * growing group is kept in a member between the callbacks, and each step either starts the next
 * one or finishes the call.
 */
#include "createcontactgrouptooljob.h"

#include "addressbookchoice.h"
#include "contactitem.h"

#include <countedtext.h>

#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemfetchjob.h>

#include <contacts/emailaddress.h>

#include <QHash>

CreateContactGroupToolJob::CreateContactGroupToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

CreateContactGroupToolJob::~CreateContactGroupToolJob() = default;

void CreateContactGroupToolJob::setName(const QString &name)
{
    mName = name;
}

void CreateContactGroupToolJob::setContactIds(const QList<Corvel::Item::Id> &ids)
{
    mContactIds = ids;
}

void CreateContactGroupToolJob::setEmails(const QStringList &emails)
{
    mEmails = emails;
}

void CreateContactGroupToolJob::setAddressBookId(Corvel::Collection::Id id)
{
    mAddressBookId = id;
}

bool CreateContactGroupToolJob::canStart()
{
    return ToolJobBase::canStart() && !mName.isEmpty();
}

QString CreateContactGroupToolJob::invalidArgumentsText() const
{
    return tr("Contact group name is empty");
}

void CreateContactGroupToolJob::doStart()
{
    mGroup = Contacts::ContactGroup(mName);
    for (const QString &entry : std::as_const(mEmails)) {
        const Contacts::EmailAddress address = Contacts::EmailAddress::parse(entry);
        if (!address.isValid()) {
            // One unusable entry fails the whole call instead of giving a group that lacks a
            // member.
            finish(tr("Invalid email address \"%1\"").arg(entry), true);
            return;
        }
        // Plain entries are added before the references, so they come first in the group.
        mGroup.append(Contacts::ContactGroup::Data(address.name, address.address));
    }
    // With no ids there is nothing to fetch or check.
    if (mContactIds.isEmpty()) {
        findAddressBook();
        return;
    }
    auto *job = new Corvel::ItemFetchJob(mContactIds, this);
    job->fetchScope().fetchFullPayload();
    runJob(job, tr("Contact fetch failed: %1"), [this](Corvel::ItemFetchJob *fetch) { addReferences(fetch->items()); });
}

void CreateContactGroupToolJob::addReferences(const Corvel::Item::List &items)
{
    // Maps each id to its position in the fetched list, so the group follows the caller's order
    // and not that of the fetch. For ids 7, 3, 7 and fetched items 3, 7 the map is 3 to 0 and 7 to
    // 1, and the references become 7, 3, 7.
    QHash<Corvel::Item::Id, qsizetype> indexById;
    indexById.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        indexById.insert(items.at(i).id(), i);
    }
    for (const Corvel::Item::Id id : std::as_const(mContactIds)) {
        const auto found = indexById.constFind(id);
        // An id missing from the fetch becomes a null item, which problem() reports as not found.
        const Corvel::Item *item = found == indexById.cend() ? nullptr : &items.at(*found);
        if (const QString problem = ContactItem::problem(item, id); !problem.isEmpty()) {
            finish(problem, true);
            return;
        }
        mGroup.append(Contacts::ContactGroup::ContactReference(QString::number(id)));
    }
    findAddressBook();
}

void CreateContactGroupToolJob::findAddressBook()
{
    const QString mimeType = Contacts::ContactGroup::mimeType();
    runJob(AddressBookChoice::fetchJob(mAddressBookId, mimeType, this), tr("Address book fetch failed: %1"),
           [this, mimeType](Corvel::CollectionFetchJob *fetch) {
               const std::optional<Corvel::Collection> addressBook =
                   AddressBookChoice::firstWritable(fetch->collections(), mimeType);
               if (!addressBook) {
                   // The id tells which search was made. For a named address book, an empty fetch
                   // and an unsuitable collection get the same text.
                   finish(mAddressBookId < 0
                              ? tr("No writable address book found")
                              : tr("Address book %1 does not exist or does not accept new contact groups")
                                    .arg(mAddressBookId),
                          true);
                   return;
               }
               store(*addressBook);
           });
}

void CreateContactGroupToolJob::store(const Corvel::Collection &addressBook)
{
    Corvel::Item item(Contacts::ContactGroup::mimeType());
    item.setPayload(mGroup);
    auto *job = new Corvel::ItemCreateJob(item, addressBook, this);
    // The display name is captured as a value because addressBook refers to a local of the calling
    // callback, which is gone when the creation finishes.
    runJob(job, tr("Contact group creation failed: %1"),
           [this, addressBookName = addressBook.displayName()](Corvel::ItemCreateJob *create) {
               const int members = mGroup.count();
               const QString text = CountedText::choose(
                   tr("Contact group \"%2\" with %n members created in address book \"%3\" (item id: %4)", nullptr,
                      members),
                   "Contact group \"%2\" with %n members created in address book \"%3\" (item id: %4)",
                   "Contact group \"%2\" with %n member created in address book \"%3\" (item id: %4)", members);
               // One arg() call with three strings fills %2, %3 and %4 in a single pass, so a
               // group named "%3" is not replaced by the address book's name.
               finish(text.arg(mName, addressBookName, QString::number(create->item().id())), false);
           });
}
