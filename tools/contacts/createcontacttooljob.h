#pragma once

#include <tooljobbase.h>

#include <contacts/addressee.h>
#include <corvel/corvelcollection.h>

// Picks the address book for contact_create and stores the contact the tool built.
class CreateContactToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit CreateContactToolJob(QObject *parent);
    ~CreateContactToolJob() override;

    void setContact(const Contacts::Addressee &contact);
    // The address book to store into; negative (the default) lets the job take the first
    // writable one.
    void setAddressBookId(Corvel::Collection::Id id);

protected:
    bool canStart() override;
    QString invalidArgumentsText() const override;
    void doStart() override;

private:
    void store(const Corvel::Collection &addressBook);

    Contacts::Addressee mContact;
    Corvel::Collection::Id mAddressBookId = -1;
};
