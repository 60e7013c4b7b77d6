/*
 * Changes one stored contact in two chained jobs: fetch the item, then write it back from the
 * fetch callback with the changes applied. The id and the changes are members because that
 * callback reads them.
 */
#include "updatecontacttooljob.h"

#include "contactitem.h"

#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelitemmodifyjob.h>

#include <contacts/addressee.h>

UpdateContactToolJob::UpdateContactToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

UpdateContactToolJob::~UpdateContactToolJob() = default;

void UpdateContactToolJob::setContactId(Corvel::Item::Id id)
{
    mContactId = id;
}

void UpdateContactToolJob::setChanges(const ContactChanges &changes)
{
    mChanges = changes;
}

bool UpdateContactToolJob::canStart()
{
    return ToolJobBase::canStart() && mContactId > 0 && !mChanges.isEmpty();
}

QString UpdateContactToolJob::invalidArgumentsText() const
{
    // The id is tested first, so when both the id and the changes are unusable the text is about
    // the id.
    return mContactId > 0 ? tr("No field to update") : tr("Contact id must be a positive integer");
}

void UpdateContactToolJob::doStart()
{
    runJob(
        ContactItem::fetchJob(mContactId, this), tr("Contact fetch failed: %1"), [this](Corvel::ItemFetchJob *fetch) {
            const Corvel::Item::List items = fetch->items();
            // Guards items.first() and the payload access below, which need an item that holds a
            // contact.
            if (const QString problem = ContactItem::problem(items, mContactId); !problem.isEmpty()) {
                finish(problem, true);
                return;
            }
            // Read-change-write of the whole card: what the changes do not name (photos,
            // addresses, X- properties, parameters, the UID) is written back as read.
            Corvel::Item item = items.first();
            Contacts::Addressee contact = item.payload<Contacts::Addressee>();
            // The changes go into a local copy of the card, so they reach the store only through
            // the setPayload() that follows.
            mChanges.applyTo(contact);
            item.setPayload(contact);
            auto *modify = new Corvel::ItemModifyJob(item, this);
            // The name is taken after the changes were applied: renaming "Ann" to "Anna" is
            // reported as "Anna".
            runJob(modify, tr("Contact modification failed: %1"),
                   [this, name = contact.formattedName()](Corvel::ItemModifyJob *) {
                       finish(tr("Contact \"%1\" updated (item id: %2)").arg(name, QString::number(mContactId)), false);
                   });
        });
}
