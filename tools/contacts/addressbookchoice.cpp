/*
 * Splits the choice of an address book into two steps: fetchJob() builds the query, and
 * firstWritable() picks from the collections it returned. Both must be given the same MIME type.
 */
#include "addressbookchoice.h"

#include <corvel/corvelcollectionfetchjob.h>

Corvel::CollectionFetchJob *AddressBookChoice::fetchJob(Corvel::Collection::Id id, const QString &mimeType,
                                                        QObject *parent)
{
    if (id >= 0) {
        // The caller's choice is checked by firstWritable(), so that an unsuitable
        // collection is told apart from the store's failure to read it.
        return new Corvel::CollectionFetchJob(Corvel::Collection(id), Corvel::CollectionFetchJob::Base, parent);
    }
    auto *job =
        new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive, parent);
    job->fetchScope().setContentMimeTypes({mimeType});
    return job;
}

std::optional<Corvel::Collection> AddressBookChoice::firstWritable(const Corvel::Collection::List &collections,
                                                                   const QString &mimeType)
{
    for (const Corvel::Collection &collection : collections) {
        // A fetch by id sets no content type filter, so the type is tested here for both kinds of
        // fetch. The list order decides between several matches, and an empty list gives no
        // choice.
        if (!collection.isVirtual() && collection.contentMimeTypes().contains(mimeType) &&
            collection.rights().testFlag(Corvel::Collection::Right::CanCreateItem)) {
            return collection;
        }
    }
    return std::nullopt;
}
