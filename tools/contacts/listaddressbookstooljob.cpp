/*
 * Lists the address books by fetching the whole collection tree below the root and filtering it in
 * the callback, where the collections that can hold contacts or contact groups become the lines of
 * the answer.
 */
#include "listaddressbookstooljob.h"

#include "collectionlisting.h"

#include <corvel/corvelcollectionfetchjob.h>

#include <contacts/addressee.h>
#include <contacts/contactgroup.h>

ListAddressBooksToolJob::ListAddressBooksToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

ListAddressBooksToolJob::~ListAddressBooksToolJob() = default;

void ListAddressBooksToolJob::doStart()
{
    const QStringList contactTypes{Contacts::Addressee::mimeType(), Contacts::ContactGroup::mimeType()};
    auto *job = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive, this);
    job->fetchScope().setContentMimeTypes(contactTypes);
    // The callback keeps its own copy of contactTypes, since the local one ends with doStart().
    runJob(job, tr("Address book fetch failed: %1"), [this, contactTypes](Corvel::CollectionFetchJob *fetch) {
        // The fetch also returns the folders above the address books: they hold no contacts.
        const auto describe = [&contactTypes](const Corvel::Collection &collection) -> std::optional<QString> {
            const QStringList types = collection.contentMimeTypes();
            // Either type is enough: a collection that takes only contact groups is listed as
            // well.
            if (!types.contains(contactTypes.at(0)) && !types.contains(contactTypes.at(1))) {
                return std::nullopt;
            }
            // A value without text keeps the collection in the list and adds no remark; nullopt
            // leaves it out.
            return QString();
        };
        finishWithLines(CollectionListing::lines(fetch->collections(), describe), tr("No address book found"));
    });
}
