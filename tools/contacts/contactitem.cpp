/*
 * Fetches one stored item and tells whether it can be used as a contact. Problems come back as
 * translated text, with an empty string for a usable item.
 */
#include "contactitem.h"

#include <corvel/corvelitemfetchjob.h>

#include <contacts/addressee.h>

#include <QCoreApplication>

namespace
{
// Free functions have no class to supply a translation context, so it is named here.
QString tr(const char *text)
{
    return QCoreApplication::translate("ContactItem", text);
}
} // namespace

Corvel::ItemFetchJob *ContactItem::fetchJob(Corvel::Item::Id id, QObject *parent)
{
    auto *job = new Corvel::ItemFetchJob(Corvel::Item(id), parent);
    job->fetchScope().fetchFullPayload();
    return job;
}

QString ContactItem::problem(const Corvel::Item *item, Corvel::Item::Id id)
{
    if (!item) {
        return tr("Contact %1 not found").arg(id);
    }
    // The null test above must stay first, as this reads the item.
    if (!item->hasPayload<Contacts::Addressee>()) {
        return tr("Item %1 is not a contact").arg(id);
    }
    return QString();
}

QString ContactItem::problem(const Corvel::Item::List &items, Corvel::Item::Id id)
{
    return problem(items.isEmpty() ? nullptr : &items.first(), id);
}
