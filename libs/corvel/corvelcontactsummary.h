#pragma once

#include <contacts/address.h>
#include <contacts/phonenumber.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Contacts
{
class Addressee;
}

namespace Corvel
{
class Item;

// What lists of contacts show of a card: its names, e-mail addresses, phone numbers, postal
// addresses laid out on one line, and its birthday. The store keeps one beside every
// contact it indexes, so that a search or a listing over thousands of cards reads these few
// values (item.payload<ContactSummary>() of a fetch that asks for them) instead of parsing
// every card again.
struct ContactSummary
{
    struct Phone
    {
        QString number;
        Contacts::PhoneNumber::Type type;
        friend bool operator==(const Phone &, const Phone &) = default;
    };
    struct Location
    {
        // Address::formatted() in the single-line international style, without name and
        // organisation.
        QString formatted;
        Contacts::Address::Type type;
        friend bool operator==(const Location &, const Location &) = default;
    };

    QString realName;
    QString organization;
    // Addressee::emails(): the preferred ones first.
    QStringList emails;
    QList<Phone> phones;
    QList<Location> locations;
    // Addressee::birthdayDate(); null when the card has none.
    QDate birthday;

    static ContactSummary fromAddressee(const Contacts::Addressee &contact);
    // What item.payload<ContactSummary>() gives, shared with the item rather than copied (a
    // listing of thousands of contacts reads each once); null when the item holds no contact.
    static std::shared_ptr<const ContactSummary> of(const Item &item);

    // Addressee::preferredEmail().
    QString preferredEmail() const { return emails.value(0); }

    // The stored form, and back; nullopt for bytes of another layout or cut short.
    QByteArray toBytes() const;
    static std::optional<ContactSummary> fromBytes(const QByteArray &bytes);
    // The same into an existing summary, whose texts keep their memory where it suffices:
    // for reading thousands of stored summaries one after the other. False as fromBytes()
    // gives nullopt; `into` is then in no particular state.
    static bool readBytes(QByteArrayView bytes, ContactSummary &into);

    friend bool operator==(const ContactSummary &, const ContactSummary &) = default;
};
} // namespace Corvel
