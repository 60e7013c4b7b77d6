#pragma once

#include <tooljobbase.h>

#include <QStringList>

#include <memory>

namespace Calendar
{
class MemoryCalendar;
}

// The base of the jobs that read calendars (events, free/busy, to-dos). At every call it
// fetches every item of mimeTypes() from the whole store with its payload, loads their
// incidences, each tagged with its item id, into a fresh calendar in the system time zone,
// and finishes the call with textForCalendar(). Nothing is kept between calls.
class CalendarToolJobBase : public ToolJobBase
{
    Q_OBJECT
public:
    explicit CalendarToolJobBase(QObject *parent = nullptr);
    ~CalendarToolJobBase() override;

protected:
    void doStart() override;

    // The store content types to load.
    virtual QStringList mimeTypes() const = 0;
    // The call's success text for the loaded calendar.
    virtual QString textForCalendar(std::shared_ptr<Calendar::MemoryCalendar> calendar) = 0;
};
