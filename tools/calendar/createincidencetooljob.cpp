/*
 * Finds a collection for a new incidence and stores it there. With no collection id set, doStart()
 * fetches the whole tree below the root; with one set, it fetches just that collection. Both paths
 * end in chooseCollection(), which hands the first suitable collection to createIn() or finishes
 * with an error text. mIncidence and mCollectionId must be set before start(), since canStart()
 * and the later callbacks read them.
 */
#include "createincidencetooljob.h"

#include "calendarhelpers.h"

#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitem.h>
#include <corvel/corvelitemcreatejob.h>

#include <calendar/calendartypes.h>

using namespace Qt::StringLiterals;

CreateIncidenceToolJob::CreateIncidenceToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

CreateIncidenceToolJob::~CreateIncidenceToolJob() = default;

// The null test comes before the summary is read, so a job whose setIncidence() was never called
// is refused here.
bool CreateIncidenceToolJob::canStart()
{
    return ToolJobBase::canStart() && !mIncidence.isNull() && !mIncidence.summary().isEmpty();
}

QString CreateIncidenceToolJob::invalidArgumentsText() const
{
    return tr("Summary must be a non-empty string");
}

void CreateIncidenceToolJob::doStart()
{
    const QString mimeType = mIncidence.mimeType();
    if (mCollectionId < 0) {
        auto *job =
            new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive, this);
        job->fetchScope().setContentMimeTypes({mimeType});
        runJob(job, tr("Calendar fetch failed: %1"),
               [this](Corvel::CollectionFetchJob *fetch) { chooseCollection(fetch->collections()); });
        return;
    }
    // Base fetches the named collection itself and not its children. chooseCollection() still
    // checks its type and rights, as a valid id may belong to a read-only calendar.
    auto *job =
        new Corvel::CollectionFetchJob(Corvel::Collection(mCollectionId), Corvel::CollectionFetchJob::Base, this);
    // The store reports an unknown collection as an error; to the client it is a calendar
    // that does not exist, like one that takes no such items.
    connect(job, &Desktop::Job::result, this, [this](Desktop::Job *finished) {
        if (mToolCall && finished->error() == Corvel::Job::NotFoundError) {
            // An empty list skips the loop in chooseCollection() and goes straight to its "does
            // not exist" text.
            chooseCollection({});
        } else if (checkJobResult(finished, tr("Calendar fetch failed: %1"))) {
            chooseCollection(static_cast<Corvel::CollectionFetchJob *>(finished)->collections());
        }
    });
    setRunningJob(job);
}

void CreateIncidenceToolJob::chooseCollection(const Corvel::Collection::List &collections)
{
    const QString mimeType = mIncidence.mimeType();
    for (const Corvel::Collection &collection : collections) {
        if (!collection.isVirtual() && collection.contentMimeTypes().contains(mimeType) &&
            collection.rights().testFlag(Corvel::Collection::Right::CanCreateItem)) {
            createIn(collection);
            return;
        }
    }
    // The sign of mCollectionId tells which search failed: -1 gives the general text, 12 gives
    // "Calendar 12 does not exist or does not accept new items".
    finish(mCollectionId < 0 ? tr("No writable calendar found")
                             : tr("Calendar %1 does not exist or does not accept new items").arg(mCollectionId),
           true);
}

void CreateIncidenceToolJob::createIn(const Corvel::Collection &collection)
{
    // Stamped at the moment it is written, so that CREATED tells when it reached the store.
    CalendarHelpers::stampCreated(mIncidence, QDateTime::currentDateTimeUtc());
    Corvel::Item item{QString(mIncidence.mimeType())};
    item.setPayload(mIncidence);
    auto *job = new Corvel::ItemCreateJob(item, collection, this);
    // The display name is copied into the callback, because the collection reference need not
    // outlive this call while the job finishes later.
    runJob(job, tr("Creation failed: %1"),
           [this, calendarName = collection.displayName()](Corvel::ItemCreateJob *create) {
               const QString summary = mIncidence.summary();
               const QString id = QString::number(create->item().id());
               QString text;
               switch (mIncidence.type()) {
               case Calendar::IncidenceType::Event:
                   text = tr("Event \"%1\" created in calendar \"%2\" (item id: %3)");
                   break;
               case Calendar::IncidenceType::Todo:
                   text = tr("To-do \"%1\" created in calendar \"%2\" (item id: %3)");
                   break;
               case Calendar::IncidenceType::Journal:
                   text = tr("Journal entry \"%1\" created in calendar \"%2\" (item id: %3)");
                   break;
               }
               // One arg() call with three texts replaces all markers in a single pass, so a
               // summary that itself contains "%2" is kept as typed.
               finish(text.arg(summary, calendarName, id), false);
           });
}
