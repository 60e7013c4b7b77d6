#pragma once

#include <tooljobbase.h>

#include <contacts/contactgroup.h>
#include <corvel/corvelcollection.h>
#include <corvel/corvelitem.h>

#include <QList>
#include <QStringList>

// Builds the group for contact_group_create: parses the plain entries, makes sure that
// every identifier names a stored contact, picks the address book and stores the group.
// Nothing is stored before the last step.
class CreateContactGroupToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit CreateContactGroupToolJob(QObject *parent);
    ~CreateContactGroupToolJob() override;

    // The group's name, already trimmed.
    void setName(const QString &name);
    // Stored contacts to reference, in order; a repeated id gives a repeated reference.
    void setContactIds(const QList<Corvel::Item::Id> &ids);
    // Plain members as "Name <address>" or a bare address, in order.
    void setEmails(const QStringList &emails);
    // The address book to store into; negative (the default) lets the job take the first
    // writable one.
    void setAddressBookId(Corvel::Collection::Id id);

protected:
    bool canStart() override;
    QString invalidArgumentsText() const override;
    void doStart() override;

private:
    void addReferences(const Corvel::Item::List &items);
    void findAddressBook();
    void store(const Corvel::Collection &addressBook);

    Contacts::ContactGroup mGroup;
    QString mName;
    QList<Corvel::Item::Id> mContactIds;
    QStringList mEmails;
    Corvel::Collection::Id mAddressBookId = -1;
};
