#pragma once

// Typed payload access for the model types the store knows. Included by corvelitem.h; the
// model headers themselves are needed only where a payload is read or written.

namespace Contacts
{
class Addressee;
class ContactGroup;
} // namespace Contacts

namespace Calendar
{
class Incidence;
class Event;
class Todo;
class Journal;
} // namespace Calendar

namespace Mime
{
class Message;
} // namespace Mime

namespace Corvel
{
class Item;
struct ContactSummary;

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
// What lists show of a contact (an item of MIME type Contacts::Addressee::mimeType()): the
// summary the store kept, when the fetch asked for it (ItemFetchScope::fetchContactSummary),
// else one made from the parsed card. An item has one exactly when it holds a readable
// contact. Read-only: a contact is changed through its Addressee.
template<> struct PayloadTraits<ContactSummary>
{
    static bool hasPayload(const Item &item);
    static ContactSummary payload(const Item &item);
};

// A calendar item: one iCalendar object of one UID (the master with its overrides and the
// time zones they use), MIME type Calendar::EventMimeType, TodoMimeType or JournalMimeType.
// An item has a payload of type Calendar::Incidence when its bytes read as any incidence,
// and of type Event, Todo or Journal when they read as that kind.
template<> struct PayloadTraits<Calendar::Incidence>
{
    static bool hasPayload(const Item &item);
    // A null incidence when the item holds none.
    static Calendar::Incidence payload(const Item &item);
    static void setPayload(Item &item, const Calendar::Incidence &value);
};

template<> struct PayloadTraits<Calendar::Event>
{
    static bool hasPayload(const Item &item);
    static Calendar::Event payload(const Item &item);
    static void setPayload(Item &item, const Calendar::Event &value);
};

template<> struct PayloadTraits<Calendar::Todo>
{
    static bool hasPayload(const Item &item);
    static Calendar::Todo payload(const Item &item);
    static void setPayload(Item &item, const Calendar::Todo &value);
};

template<> struct PayloadTraits<Calendar::Journal>
{
    static bool hasPayload(const Item &item);
    static Calendar::Journal payload(const Item &item);
    static void setPayload(Item &item, const Calendar::Journal &value);
};
// A mail: its raw bytes, MIME type "message/rfc822". Every payload reads as a message (the
// MIME model copes with any bytes), so an item has a Mime::Message payload when it is a
// mail with payload bytes. Each payload() call parses anew and returns a message of its own,
// free to use on any one thread; the parsed message is not kept with the item.
template<> struct PayloadTraits<Mime::Message>
{
    static bool hasPayload(const Item &item);
    // A null message when the item holds none.
    static Mime::Message payload(const Item &item);
    static void setPayload(Item &item, const Mime::Message &value);
};
} // namespace Corvel
