#include "contactchanges.h"

#include <contacts/addressee.h>
#include <contacts/phonenumber.h>

bool ContactChanges::isEmpty() const
{
    return !name && !emails && !phoneNumbers && !organization && !birthday && !note;
}

void ContactChanges::applyTo(Contacts::Addressee &contact) const
{
    if (name) {
        // N and FN together, so that no reader sees the old name in one of them.
        contact.setNameFromString(*name);
        contact.setFormattedName(*name);
    }
    if (emails) {
        contact.setEmails(*emails);
    }
    if (phoneNumbers) {
        // The caller gives bare numbers, so the old types cannot be matched to them.
        QList<Contacts::PhoneNumber> numbers;
        numbers.reserve(phoneNumbers->size());
        for (const QString &number : *phoneNumbers) {
            numbers.append(Contacts::PhoneNumber(number, Contacts::PhoneNumber::TypeFlag::Home));
        }
        contact.setPhoneNumbers(numbers);
    }
    if (organization) {
        contact.setOrganization(*organization);
    }
    if (birthday) {
        contact.setBirthday(*birthday);
    }
    if (note) {
        contact.setNote(*note);
    }
}
