/*
 * Turns ids typed by a user into collections by blocking on a store job through waitForJob(), and
 * reports failure as an empty optional, with an error text for users once the store has been
 * asked.
 */
#include "ctlstore.h"

#include <corvel/corvelcollectionfetchjob.h>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
std::optional<Corvel::Collection::Id> parseCollectionId(const QString &text)
{
    bool ok = false;
    const Corvel::Collection::Id id = text.trimmed().toLongLong(&ok);
    // Overflow clears ok as well, so " 42 " gives 42 while "4x", "-1" and an empty text give
    // nullopt.
    if (!ok || id < 0) {
        return std::nullopt;
    }
    return id;
}

std::optional<Corvel::Collection> fetchCollection(Corvel::Collection::Id id, QString *errorText)
{
    Corvel::Collection collection;
    auto *job = new Corvel::CollectionFetchJob(Corvel::Collection(id), Corvel::CollectionFetchJob::Base);
    const JobOutcome outcome =
        waitForJob(job, [&](Corvel::CollectionFetchJob *fetch) { collection = fetch->collections().value(0); });
    // value(0) on an empty list gives a default collection, so a job that succeeds without finding
    // anything is reported as not found too.
    if (outcome.error == Corvel::Job::NotFoundError || (outcome.ok() && !collection.isValid())) {
        *errorText = u"No collection with id %1"_s.arg(id);
        return std::nullopt;
    }
    if (!outcome.ok()) {
        *errorText = u"Cannot read collection %1: %2"_s.arg(id).arg(outcome.errorText);
        return std::nullopt;
    }
    return collection;
}

QString describeCollection(const Corvel::Collection &collection)
{
    return u"%1 (\"%2\")"_s.arg(collection.id()).arg(collection.displayName());
}

bool holdsAnyOf(const Corvel::Collection &collection, const QStringList &mimeTypes)
{
    const QStringList held = collection.contentMimeTypes();
    return std::any_of(mimeTypes.cbegin(), mimeTypes.cend(), [&](const QString &type) { return held.contains(type); });
}
} // namespace CorvelCtl
