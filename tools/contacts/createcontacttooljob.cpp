/*
 * Stores a prepared contact in two chained jobs: one fetches the candidate address books, the next
 * creates the item in the first writable one. The contact and the address book id are set before
 * the start and kept as members, because the result callbacks still need them. The chain ends in
 * finish(), with an error text or with the id of the new item.
 */
#include "createcontacttooljob.h"

#include "addressbookchoice.h"

#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitemcreatejob.h>

CreateContactToolJob::CreateContactToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

CreateContactToolJob::~CreateContactToolJob() = default;

void CreateContactToolJob::setContact(const Contacts::Addressee &contact)
{
    mContact = contact;
}

void CreateContactToolJob::setAddressBookId(Corvel::Collection::Id id)
{
    mAddressBookId = id;
}

bool CreateContactToolJob::canStart()
{
    return ToolJobBase::canStart() && !mContact.isEmpty();
}

QString CreateContactToolJob::invalidArgumentsText() const
{
    return tr("Contact is empty");
}

void CreateContactToolJob::doStart()
{
    const QString mimeType = Contacts::Addressee::mimeType();
    runJob(AddressBookChoice::fetchJob(mAddressBookId, mimeType, this), tr("Address book fetch failed: %1"),
           [this, mimeType](Corvel::CollectionFetchJob *fetch) {
               // The check also applies to an address book the caller named, which may be missing
               // or refuse new contacts.
               const std::optional<Corvel::Collection> addressBook =
                   AddressBookChoice::firstWritable(fetch->collections(), mimeType);
               if (!addressBook) {
                   // A negative id means that no address book was named, so the text speaks of the
                   // whole search; with id 42 it names 42.
                   finish(
                       mAddressBookId < 0
                           ? tr("No writable address book found")
                           : tr("Address book %1 does not exist or does not accept new contacts").arg(mAddressBookId),
                       true);
                   return;
               }
               store(*addressBook);
           });
}

void CreateContactToolJob::store(const Corvel::Collection &addressBook)
{
    Corvel::Item item(Contacts::Addressee::mimeType());
    item.setPayload(mContact);
    auto *job = new Corvel::ItemCreateJob(item, addressBook, this);
    // The display name is copied into the callback: addressBook refers to a local of the fetch
    // callback, which is gone when the creation reports back.
    runJob(job, tr("Contact creation failed: %1"),
           [this, addressBookName = addressBook.displayName()](Corvel::ItemCreateJob *create) {
               finish(tr("Contact \"%1\" created in address book \"%2\" (item id: %3)")
                          .arg(mContact.formattedName(), addressBookName, QString::number(create->item().id())),
                      false);
           });
}
