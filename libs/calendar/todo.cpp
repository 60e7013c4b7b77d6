/*
 * Reads and writes the to-do properties of the iCalendar component behind an Incidence. On a null
 * to-do the getters return empty or zero values and the setters do nothing. Priority and
 * percentage are written by removing the old property and adding a new one, with zero stored as no
 * property at all.
 */
#include "todo.h"

#include "incidence_p.h"

#include <QTimeZone>

namespace Calendar
{
Todo::Todo()
    : Incidence(IncidenceType::Todo)
{ }

Todo::Todo(const Incidence &incidence)
    : Incidence(!incidence.isNull() && incidence.type() == IncidenceType::Todo ? incidence : Incidence())
{ }

bool Todo::hasStartDate() const
{
    return !isNull() && !icaltime_is_null_time(d->timeValue(ICAL_DTSTART_PROPERTY));
}

bool Todo::hasDueDate() const
{
    return dtDue().isValid();
}

QDateTime Todo::dtDue() const
{
    return isNull() ? QDateTime() : d->todoDue();
}

void Todo::setDtDue(const QDateTime &due)
{
    if (isNull())
        return;
    // iCalendar allows DUE or DURATION in a to-do but not both, so the duration goes before the
    // due date is written.
    d->removeProperties(ICAL_DURATION_PROPERTY);
    d->setDateTime(ICAL_DUE_PROPERTY, due, d->storesAsDate(due));
}

int Todo::priority() const
{
    icalproperty *p = isNull() ? nullptr : d->property(ICAL_PRIORITY_PROPERTY);
    const int value = p ? icalproperty_get_priority(p) : 0;
    // A stored value outside 0 to 9 reads as undefined.
    return value >= 0 && value <= 9 ? value : 0;
}

void Todo::setPriority(int priority)
{
    if (isNull())
        return;
    d->removeProperties(ICAL_PRIORITY_PROPERTY);
    if (priority >= 1 && priority <= 9)
        icalcomponent_add_property(d->main, icalproperty_new_priority(priority));
}

bool Todo::isCompleted() const
{
    if (isNull())
        return false;
    if (d->property(ICAL_COMPLETED_PROPERTY))
        return true;
    icalproperty *status = d->property(ICAL_STATUS_PROPERTY);
    return status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED;
}

void Todo::setCompleted(bool completed)
{
    if (isNull())
        return;
    d->removeProperties(ICAL_COMPLETED_PROPERTY);
    icalproperty *status = d->property(ICAL_STATUS_PROPERTY);
    // Has to be read before the STATUS property is removed below.
    const bool wasCompleted = status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED;
    if (completed) {
        d->removeProperties(ICAL_STATUS_PROPERTY);
        icalcomponent_add_property(d->main, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        icalcomponent_add_property(
            d->main, icalproperty_new_completed(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
        setPercentComplete(100);
        return;
    }
    // Only a COMPLETED status is replaced on reopening; another one, such as IN-PROCESS, is kept.
    if (wasCompleted) {
        d->removeProperties(ICAL_STATUS_PROPERTY);
        icalcomponent_add_property(d->main, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    }
    // Only the 100 that completing sets is cleared, so a to-do at 60 percent keeps its progress.
    if (percentComplete() == 100)
        setPercentComplete(0);
}

QDateTime Todo::completed() const
{
    return isNull() ? QDateTime() : d->dateTime(ICAL_COMPLETED_PROPERTY);
}

int Todo::percentComplete() const
{
    icalproperty *p = isNull() ? nullptr : d->property(ICAL_PERCENTCOMPLETE_PROPERTY);
    return p ? qBound(0, icalproperty_get_percentcomplete(p), 100) : 0;
}

void Todo::setPercentComplete(int percent)
{
    if (isNull())
        return;
    d->removeProperties(ICAL_PERCENTCOMPLETE_PROPERTY);
    percent = qBound(0, percent, 100);
    if (percent > 0)
        icalcomponent_add_property(d->main, icalproperty_new_percentcomplete(percent));
}

// A to-do without a due date is never overdue, and one due exactly at `now` is not overdue yet.
// For all-day to-dos only dates are compared: one due on 10 May is overdue once the local date is
// 11 May. The due date is taken as it stands, without conversion to the local zone.
bool Todo::isOverdue(const QDateTime &now) const
{
    if (isCompleted())
        return false;
    const QDateTime due = dtDue();
    if (!due.isValid())
        return false;
    if (allDay())
        return due.date() < now.toTimeZone(QTimeZone::systemTimeZone()).date();
    return due < now;
}
} // namespace Calendar
