#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace Contacts
{
class Addressee;
}

// The changes contact_update asks for: each field is either absent (left as stored) or
// holds the new value. Everything else in a contact stays as it was read.
struct ContactChanges
{
    std::optional<QString> name; // new full name, trimmed, never empty
    std::optional<QStringList> emails; // the complete new list; empty removes all
    std::optional<QStringList> phoneNumbers; // the complete new list; empty removes all
    std::optional<QString> organization; // empty clears
    std::optional<QDate> birthday; // a null date clears
    std::optional<QString> note; // empty clears

    bool isEmpty() const;

    // Applies the present fields to the contact, in the order listed above.
    void applyTo(Contacts::Addressee &contact) const;
};
