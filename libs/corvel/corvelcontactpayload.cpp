#include "corvelcontactsummary.h"
#include "corvelitem.h"
#include "corvelitem_p.h"

#include <contacts/addressee.h>
#include <contacts/contactgroup.h>
#include <contacts/contactgroupconverter.h>
#include <contacts/vcardconverter.h>

#include <memory>

namespace Corvel
{
namespace
{
// Cache keys: the addresses identify the kind of object a payload was parsed into.
const char sAddresseeKey[] = "Contacts::Addressee";
const char sContactGroupKey[] = "Contacts::ContactGroup";
const char sContactSummaryKey[] = "Corvel::ContactSummary";

std::any parseAddressee(const Item &item)
{
    if (item.mimeType() != Contacts::Addressee::mimeType() || !item.hasPayload()) {
        return {};
    }
    // A card that does not parse (or a payload without any card) is no contact.
    const QList<Contacts::Addressee> cards = Contacts::VCardConverter().parseVCards(item.payloadData());
    if (cards.isEmpty()) {
        return {};
    }
    return cards.first();
}

std::any parseContactGroup(const Item &item)
{
    if (item.mimeType() != Contacts::ContactGroup::mimeType() || !item.hasPayload()) {
        return {};
    }
    Contacts::ContactGroup group;
    if (!Contacts::ContactGroupConverter::read(item.payloadData(), &group)) {
        return {};
    }
    return group;
}

// The vCard version of stored bytes, so that a changed contact is written back as it came.
// VERSION follows BEGIN at the start of the card; a 2.1 card may put it later, but still
// near the top.
Contacts::VCardConverter::Version versionOf(const QByteArray &card)
{
    const QByteArray head = card.left(4096).toUpper();
    if (head.contains("\nVERSION:4.0")) {
        return Contacts::VCardConverter::Version::V4_0;
    }
    if (head.contains("\nVERSION:2.1")) {
        return Contacts::VCardConverter::Version::V2_1;
    }
    return Contacts::VCardConverter::Version::V3_0;
}
} // namespace

bool PayloadTraits<Contacts::Addressee>::hasPayload(const Item &item)
{
    return ItemPayloadCache::get(item, sAddresseeKey, parseAddressee).has_value();
}

Contacts::Addressee PayloadTraits<Contacts::Addressee>::payload(const Item &item)
{
    const std::any value = ItemPayloadCache::get(item, sAddresseeKey, parseAddressee);
    return value.has_value() ? std::any_cast<Contacts::Addressee>(value) : Contacts::Addressee();
}

void PayloadTraits<Contacts::Addressee>::setPayload(Item &item, const Contacts::Addressee &value)
{
    if (item.mimeType().isEmpty()) {
        item.setMimeType(Contacts::Addressee::mimeType());
    }
    const QByteArray bytes = Contacts::VCardConverter().createVCard(value, versionOf(item.payloadData()));
    ItemPayloadCache::set(item, sAddresseeKey, bytes, value);
}

using SharedSummary = std::shared_ptr<const ContactSummary>;

bool PayloadTraits<ContactSummary>::hasPayload(const Item &item)
{
    return ItemPayloadCache::peekAs<SharedSummary>(item, sContactSummaryKey).has_value() ||
        item.hasPayload<Contacts::Addressee>();
}

ContactSummary PayloadTraits<ContactSummary>::payload(const Item &item)
{
    const SharedSummary summary = ContactSummary::of(item);
    return summary ? *summary : ContactSummary();
}

std::shared_ptr<const ContactSummary> ContactSummary::of(const Item &item)
{
    if (std::optional<SharedSummary> kept = ItemPayloadCache::peekAs<SharedSummary>(item, sContactSummaryKey)) {
        return std::move(*kept);
    }
    // Not cached in turn: the item keeps its parsed card, which a caller may want next.
    return item.hasPayload<Contacts::Addressee>()
        ? std::make_shared<const ContactSummary>(fromAddressee(item.payload<Contacts::Addressee>()))
        : nullptr;
}

void seedContactSummary(const Item &item, ContactSummary summary)
{
    // Shared: handing the cached object around copies a pointer, not the summary's texts.
    ItemPayloadCache::seed(item, sContactSummaryKey, std::make_shared<const ContactSummary>(std::move(summary)));
}

bool PayloadTraits<Contacts::ContactGroup>::hasPayload(const Item &item)
{
    return ItemPayloadCache::get(item, sContactGroupKey, parseContactGroup).has_value();
}

Contacts::ContactGroup PayloadTraits<Contacts::ContactGroup>::payload(const Item &item)
{
    const std::any value = ItemPayloadCache::get(item, sContactGroupKey, parseContactGroup);
    return value.has_value() ? std::any_cast<Contacts::ContactGroup>(value) : Contacts::ContactGroup();
}

void PayloadTraits<Contacts::ContactGroup>::setPayload(Item &item, const Contacts::ContactGroup &value)
{
    if (item.mimeType().isEmpty()) {
        item.setMimeType(Contacts::ContactGroup::mimeType());
    }
    ItemPayloadCache::set(item, sContactGroupKey, Contacts::ContactGroupConverter::write(value), value);
}
} // namespace Corvel
