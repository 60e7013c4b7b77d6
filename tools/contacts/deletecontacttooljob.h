#pragma once

#include <tooljobbase.h>

#include <corvel/corvelitem.h>

// Reads the item for contact_delete, makes sure that it is a contact, and deletes it.
class DeleteContactToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit DeleteContactToolJob(QObject *parent);
    ~DeleteContactToolJob() override;

    void setContactId(Corvel::Item::Id id);

protected:
    bool canStart() override;
    QString invalidArgumentsText() const override;
    void doStart() override;

private:
    Corvel::Item::Id mContactId = -1;
};
