/*
 * Reads and changes the end and the transparency of an event through the component held in `d`.
 * The accessors and setters test isNull() before they touch `d`, so a null event has no end, reads
 * as opaque and ignores changes.
 */
#include "event.h"

#include "incidence_p.h"

namespace Calendar
{
Event::Event()
    : Incidence(IncidenceType::Event)
{ }

Event::Event(const Incidence &incidence)
    : Incidence(!incidence.isNull() && incidence.type() == IncidenceType::Event ? incidence : Incidence())
{ }

bool Event::hasEndDate() const
{
    return !isNull() && (d->property(ICAL_DTEND_PROPERTY) || d->property(ICAL_DURATION_PROPERTY));
}

QDateTime Event::dtEnd() const
{
    return isNull() ? QDateTime() : d->eventEnd();
}

void Event::setDtEnd(const QDateTime &end)
{
    if (isNull())
        return;
    d->setEventEnd(end, d->storesAsDate(end));
}

Transparency Event::transparency() const
{
    icalproperty *p = isNull() ? nullptr : d->property(ICAL_TRANSP_PROPERTY);
    if (!p)
        return Transparency::Opaque;
    // The no-conflict variants are folded into the two values, so writing back what was read loses
    // that distinction.
    const icalproperty_transp value = icalproperty_get_transp(p);
    return value == ICAL_TRANSP_TRANSPARENT || value == ICAL_TRANSP_TRANSPARENTNOCONFLICT ? Transparency::Transparent
                                                                                          : Transparency::Opaque;
}

void Event::setTransparency(Transparency transparency)
{
    if (isNull())
        return;
    // Removed first, so that a repeated call replaces the value instead of leaving two TRANSP
    // properties.
    d->removeProperties(ICAL_TRANSP_PROPERTY);
    icalcomponent_add_property(d->main,
                               icalproperty_new_transp(transparency == Transparency::Transparent
                                                           ? ICAL_TRANSP_TRANSPARENT
                                                           : ICAL_TRANSP_OPAQUE));
}
} // namespace Calendar
