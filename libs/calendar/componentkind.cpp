/*
 * Translates between the calendar's three incidence kinds and libical's component kinds, one
 * switch for each direction, so a new kind has to be entered in both.
 */
#include "componentkind_p.h"

namespace Calendar::Internal
{
icalcomponent_kind componentKind(IncidenceType type)
{
    switch (type) {
    case IncidenceType::Event:
        return ICAL_VEVENT_COMPONENT;
    case IncidenceType::Todo:
        return ICAL_VTODO_COMPONENT;
    case IncidenceType::Journal:
        return ICAL_VJOURNAL_COMPONENT;
    }
    // Reached only by a number outside the enumerators; it is written as an event.
    return ICAL_VEVENT_COMPONENT;
}

std::optional<IncidenceType> incidenceType(icalcomponent_kind kind)
{
    switch (kind) {
    case ICAL_VEVENT_COMPONENT:
        return IncidenceType::Event;
    case ICAL_VTODO_COMPONENT:
        return IncidenceType::Todo;
    case ICAL_VJOURNAL_COMPONENT:
        return IncidenceType::Journal;
    default:
        return std::nullopt;
    }
}
} // namespace Calendar::Internal
