#include "deletecontacttooljob.h"

#include "contactitem.h"

#include <corvel/corvelitemdeletejob.h>
#include <corvel/corvelitemfetchjob.h>

#include <contacts/addressee.h>

#include <QVariant>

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
    return ToolJobBase::canStart() && mContactId > 0;
}

QString DeleteContactToolJob::invalidArgumentsText() const
{
    return tr("Contact id must be a positive integer");
}

void DeleteContactToolJob::doStart()
{
    runJob(ContactItem::fetchJob(mContactId, this), tr("Contact fetch failed: %1"),
           [this](Corvel::ItemFetchJob *fetch) {
               const Corvel::Item::List items = fetch->items();
               if (const QString problem = ContactItem::problem(items, mContactId); !problem.isEmpty()) {
                   finish(problem, true);
                   return;
               }
               const Corvel::Item &item = items.first();
               auto *remove = new Corvel::ItemDeleteJob(item, this);
               // The name is read now: after the deletion there is nothing to read it from.
               remove->setProperty("contactName", item.payload<Contacts::Addressee>().formattedName());
               runJob(remove, tr("Contact deletion failed: %1"), [this](Corvel::ItemDeleteJob *done) {
                   finish(tr("Contact \"%1\" deleted (item id: %2)")
                              .arg(done->property("contactName").toString(), QString::number(mContactId)),
                          false);
               });
           });
}
