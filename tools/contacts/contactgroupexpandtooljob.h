#pragma once

#include <tooljobbase.h>

#include <contacts/contactgroup.h>

#include <QList>
#include <QStringList>

// Finds the contact groups for contact_group_expand and expands them one after the other:
// one block per group, its name and then its members indented by two spaces, each as
// "Name <address>" or, without an address, by name.
class ContactGroupExpandToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit ContactGroupExpandToolJob(QObject *parent);
    ~ContactGroupExpandToolJob() override;

    // The text to look for in group names, already trimmed.
    void setSearchString(const QString &searchString);

protected:
    bool canStart() override;
    QString invalidArgumentsText() const override;
    void doStart() override;

private:
    void expandNextGroup();

    QList<Contacts::ContactGroup> mPendingGroups;
    QStringList mResultBlocks;
    QString mSearchString;
};
