#pragma once

#include <tooljobbase.h>

// Fetches the collection tree for calendar_list and prints one line per calendar:
// "<name> (id: <id>) [events, todos, journals]", with " [read-only]" when it takes no new
// items.
class ListCalendarsToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit ListCalendarsToolJob(QObject *parent = nullptr);
    ~ListCalendarsToolJob() override;

protected:
    void doStart() override;
};
