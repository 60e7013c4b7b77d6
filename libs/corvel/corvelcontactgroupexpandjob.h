#pragma once

#include "corveljob.h"

#include <contacts/addressee.h>
#include <contacts/contactgroup.h>

namespace Corvel
{
// Turns a contact group into contacts: each reference becomes the stored contact it names
// (by item id, or else by the contact's vCard UID), with the reference's chosen address
// first when it has one; each data entry becomes a contact of that name and address.
// References first, then data entries, each in the group's order. A reference to a contact
// that no longer exists is left out. The caller starts it with start().
class ContactGroupExpandJob : public Job
{
    Q_OBJECT
public:
    explicit ContactGroupExpandJob(const Contacts::ContactGroup &group, QObject *parent = nullptr);
    ~ContactGroupExpandJob() override;

    QList<Contacts::Addressee> contacts() const { return mContacts; }

protected:
    void doStart() override;

private:
    Contacts::ContactGroup mGroup;
    QList<Contacts::Addressee> mContacts;
};
} // namespace Corvel
