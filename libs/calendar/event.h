#pragma once

#include "incidence.h"

namespace Calendar
{
// A VEVENT.
class Event : public Incidence
{
public:
    // A new event with a fresh UID and nothing else set.
    Event();
    // The same event when `incidence` is one (sharing its data), else a null event.
    explicit Event(const Incidence &incidence);

    // Whether DTEND or DURATION is set.
    bool hasEndDate() const;
    // The end: for a timed event the (exclusive) end time; for an all-day event its last day
    // (inclusive), as the start of that day. Invalid when the event has no end.
    QDateTime dtEnd() const;
    // Sets the end with the same conventions (the last day for an all-day event); an invalid
    // value removes it. Replaces a DURATION.
    void setDtEnd(const QDateTime &end);

    Transparency transparency() const;
    void setTransparency(Transparency transparency);
};
} // namespace Calendar

Q_DECLARE_SHARED(Calendar::Event)
