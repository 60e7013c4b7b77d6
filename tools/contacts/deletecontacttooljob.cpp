/*
 * Deletes one contact in two chained jobs: the item is fetched first, and the deletion starts from
 * the fetch callback only if the item proves to be a contact. The fetch also supplies the name
 * quoted in the final reply.
 */
#include "deletecontacttooljob.h"

#include "contactitem.h"

#include <corvel/corvelitemdeletejob.h>
#include <corvel/corvelitemfetchjob.h>

#include <contacts/addressee.h>

DeleteContactToolJob::DeleteContactToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

DeleteContactToolJob::~DeleteContactToolJob() = default;

void DeleteContactToolJob::setContactId(Corvel::Item::Id id)
{
    mContactId = id;
}

bool DeleteContactToolJob::canStart()
{
    // The id starts at -1, so a job whose setter was not called is refused too.
    return ToolJobBase::canStart() && mContactId > 0;
}

QString DeleteContactToolJob::invalidArgumentsText() const
{
    return tr("Contact id must be a positive integer");
}

void DeleteContactToolJob::doStart()
{
    runJob(
        ContactItem::fetchJob(mContactId, this), tr("Contact fetch failed: %1"), [this](Corvel::ItemFetchJob *fetch) {
            const Corvel::Item::List items = fetch->items();
            // This has to come before items.first() and the payload access: both rely on there
            // being an item that holds a contact.
            if (const QString problem = ContactItem::problem(items, mContactId); !problem.isEmpty()) {
                finish(problem, true);
                return;
            }
            const Corvel::Item &item = items.first();
            // The name is read now: after the deletion there is nothing to read it from.
            const QString name = item.payload<Contacts::Addressee>().formattedName();
            runJob(new Corvel::ItemDeleteJob(item, this), tr("Contact deletion failed: %1"),
                   [this, name](Corvel::ItemDeleteJob *) {
                       finish(tr("Contact \"%1\" deleted (item id: %2)").arg(name, QString::number(mContactId)), false);
                   });
        });
}
