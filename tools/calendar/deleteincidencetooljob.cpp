/*
 * Deletes one item in two steps, with the second job started from the callback of the first. The
 * fetch shows whether the item exists and holds an incidence, and supplies the summary and type
 * for the answer; the delete job then gets that fetched item. Each way out of the callbacks calls
 * finish() once, with true as second argument for a failure.
 */
#include "deleteincidencetooljob.h"

#include <corvel/corvelcalendarutils.h>
#include <corvel/corvelitemdeletejob.h>
#include <corvel/corvelitemfetchjob.h>

#include <calendar/calendartypes.h>

DeleteIncidenceToolJob::DeleteIncidenceToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

DeleteIncidenceToolJob::~DeleteIncidenceToolJob() = default;

// mItemId starts at -1, so a job started without setItemId() is refused here.
bool DeleteIncidenceToolJob::canStart()
{
    return ToolJobBase::canStart() && mItemId > 0;
}

QString DeleteIncidenceToolJob::invalidArgumentsText() const
{
    return tr("Incidence id must be a positive integer");
}

void DeleteIncidenceToolJob::doStart()
{
    auto *job = new Corvel::ItemFetchJob(Corvel::Item(mItemId), this);
    // The incidence is read from the payload; without it the type check below would have nothing
    // to go by.
    job->fetchScope().fetchFullPayload();
    runJob(job, tr("Incidence fetch failed: %1"), [this](Corvel::ItemFetchJob *fetch) {
        const Corvel::Item::List items = fetch->items();
        if (items.isEmpty()) {
            finish(tr("Incidence %1 not found").arg(mItemId), true);
            return;
        }
        const Corvel::Item item = items.first();
        // Never delete what is not a calendar incidence (a contact, a mail) on a mistaken id.
        const Calendar::Incidence incidence = Corvel::CalendarUtils::incidence(item);
        if (incidence.isNull()) {
            finish(tr("Item %1 is not an event, a to-do or a journal entry").arg(mItemId), true);
            return;
        }
        auto *remove = new Corvel::ItemDeleteJob(item, this);
        // Summary and type are captured by value, because the item and incidence are locals of the
        // fetch callback and are gone when the deletion finishes.
        runJob(remove, tr("Incidence deletion failed: %1"),
               [this, summary = incidence.summary(), type = incidence.type()](Corvel::ItemDeleteJob *) {
                   const QString id = QString::number(mItemId);
                   QString text;
                   switch (type) {
                   case Calendar::IncidenceType::Event:
                       text = tr("Event \"%1\" deleted (item id: %2)");
                       break;
                   case Calendar::IncidenceType::Todo:
                       text = tr("To-do \"%1\" deleted (item id: %2)");
                       break;
                   case Calendar::IncidenceType::Journal:
                       text = tr("Journal entry \"%1\" deleted (item id: %2)");
                       break;
                   // Gives an incidence of another type an answer too, since by now it has been
                   // deleted.
                   default:
                       text = tr("\"%1\" deleted (item id: %2)");
                       break;
                   }
                   finish(text.arg(summary, id), false);
               });
    });
}
