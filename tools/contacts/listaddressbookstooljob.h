#pragma once

#include <tooljobbase.h>

// Fetches the collection tree for contact_list_address_books and prints one line per
// address book: "<name> (id: <id>)", with " [read-only]" when no contact can be created.
class ListAddressBooksToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit ListAddressBooksToolJob(QObject *parent);
    ~ListAddressBooksToolJob() override;

protected:
    void doStart() override;
};
