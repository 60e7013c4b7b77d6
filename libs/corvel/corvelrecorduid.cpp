#include "corvelrecorduid_p.h"

#include "corvelmailindex_p.h"
#include "corvelmimetypes_p.h"

#include <calendar/incidence.h>
#include <contacts/addressee.h>
#include <contacts/contactgroup.h>
#include <mime/mimemessage.h>

#include <QVariant>

namespace Corvel
{
QString recordUid(const Item &item, const IndexRows *rows)
{
    const QString &type = item.mimeType();
    if (type == MimeTypes::message()) {
        return mailMessageId(item, rows);
    }
    if (type == MimeTypes::contact()) {
        return item.hasPayload<Contacts::Addressee>() ? item.payload<Contacts::Addressee>().uid() : QString();
    }
    if (type == MimeTypes::contactGroup()) {
        return item.hasPayload<Contacts::ContactGroup>() ? item.payload<Contacts::ContactGroup>().id() : QString();
    }
    if (MimeTypes::isIncidence(type) && item.hasPayload()) {
        // Parsed here rather than through the incidence cache: a new item has no id yet to
        // cache it under.
        const Calendar::Incidence incidence = Calendar::Incidence::fromPayload(item.payloadData());
        return incidence.isNull() ? QString() : incidence.uid();
    }
    return {};
}

QVariant recordUidValue(const QString &uid)
{
    // An empty UID identifies nothing: two records without one are not the same record.
    return uid.isEmpty() ? QVariant() : QVariant(uid);
}
} // namespace Corvel
