#pragma once

// Typed payload access for the model types the store knows. Included by corvelitem.h; the
// model headers themselves are needed only where a payload is read or written.

namespace Contacts
{
class Addressee;
class ContactGroup;
} // namespace Contacts

namespace Corvel
{
class Item;

// A contact: one vCard, MIME type Contacts::Addressee::mimeType().
template<> struct PayloadTraits<Contacts::Addressee>
{
    static bool hasPayload(const Item &item);
    static Contacts::Addressee payload(const Item &item);
    // Writes the card in the vCard version of the bytes it replaces (3.0 for a new item).
    static void setPayload(Item &item, const Contacts::Addressee &value);
};

// A contact group, MIME type Contacts::ContactGroup::mimeType().
template<> struct PayloadTraits<Contacts::ContactGroup>
{
    static bool hasPayload(const Item &item);
    static Contacts::ContactGroup payload(const Item &item);
    static void setPayload(Item &item, const Contacts::ContactGroup &value);
};
} // namespace Corvel
