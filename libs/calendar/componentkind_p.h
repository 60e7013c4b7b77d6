#pragma once

// Internal: the one mapping between the kinds of incidence and libical's component kinds.

#include "calendartypes.h"

#include <libical/ical.h>

#include <optional>

namespace Calendar::Internal
{
// The component an incidence of that kind is written as.
icalcomponent_kind componentKind(IncidenceType type);

// The kind of incidence a component is, or nothing for components that are no incidence
// (VCALENDAR, VTIMEZONE, VALARM, ...).
std::optional<IncidenceType> incidenceType(icalcomponent_kind kind);

inline bool isIncidenceKind(icalcomponent_kind kind)
{
    return incidenceType(kind).has_value();
}
} // namespace Calendar::Internal
