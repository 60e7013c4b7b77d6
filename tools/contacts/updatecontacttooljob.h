#pragma once

#include "contactchanges.h"

#include <tooljobbase.h>

#include <corvel/corvelitem.h>

// Reads one stored contact for contact_update, applies the changes to the card as read and
// writes it back. The write carries the revision that was read, so a card that changed in
// the store meanwhile is never overwritten: the store refuses the write as a conflict.
class UpdateContactToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit UpdateContactToolJob(QObject *parent);
    ~UpdateContactToolJob() override;

    void setContactId(Corvel::Item::Id id);
    void setChanges(const ContactChanges &changes);

protected:
    bool canStart() override;
    QString invalidArgumentsText() const override;
    void doStart() override;

private:
    Corvel::Item::Id mContactId = -1;
    ContactChanges mChanges;
};
