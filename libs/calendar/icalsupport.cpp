/*
 * Keeps libical's memory rules, property cursors and error state away from the Qt side. Text that
 * libical hands over is copied and freed, text it merely lends is copied. The functions that walk
 * a whole component take its own properties first and then recurse into its children, an order on
 * which the matching of problems to file lines depends.
 */
#include "icalsupport_p.h"

#include <QStringList>

#include <cstdlib>
#include <mutex>

Q_LOGGING_CATEGORY(lcCalendar, "corvel.calendar", QtInfoMsg)

namespace Calendar::Internal
{
IcalErrorGuard::IcalErrorGuard()
{
    static std::once_flag once;
    // The setting holds for the whole process; call_once keeps two threads from making it at the
    // same time.
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
    icalerror_clear_errno();
}

IcalErrorGuard::~IcalErrorGuard()
{
    icalerror_clear_errno();
}

QByteArray takeIcalString(char *text)
{
    if (!text)
        return {};
    QByteArray result(text);
    // The *_r functions hand out malloc memory, so free() is the matching release.
    std::free(text);
    return result;
}

QByteArray xPropertyName(const icalproperty *property)
{
    const char *name = icalproperty_get_x_name(const_cast<icalproperty *>(property));
    return name ? QByteArray(name).toUpper() : QByteArray();
}

icalproperty *findXProperty(icalcomponent *component, const QByteArray &name)
{
    const QByteArray wanted = name.toUpper();
    for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
        if (xPropertyName(p) == wanted)
            return p;
    }
    return nullptr;
}

QByteArray tzidParameter(icalproperty *property)
{
    icalparameter *param = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (!param)
        return {};
    const char *tzid = icalparameter_get_tzid(param);
    return tzid ? QByteArray(tzid) : QByteArray();
}

static void collectParseErrors(icalcomponent *component, QStringList &errors)
{
    icalproperty *p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
    while (p) {
        // Fetch the next one first: removing invalidates the component's property cursor.
        icalproperty *next = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY);
        // The text is copied before the property goes. Removing only detaches a property from its
        // component, so it has to be freed as well.
        errors.append(fromIcal(icalproperty_get_xlicerror(p)));
        icalcomponent_remove_property(component, p);
        icalproperty_free(p);
        p = next;
    }
    for (icalcomponent *child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        collectParseErrors(child, errors);
}

QStringList takeParseErrors(icalcomponent *component)
{
    QStringList errors;
    if (component)
        collectParseErrors(component, errors);
    return errors;
}

void collectTzids(icalcomponent *component, QSet<QByteArray> &tzids)
{
    for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        // Values in UTC, plain dates and floating times carry no TZID and add nothing.
        const QByteArray tzid = tzidParameter(p);
        if (!tzid.isEmpty())
            tzids.insert(tzid);
    }
    for (icalcomponent *child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        // A zone's definition does not count as a use of it. The test covers children only: a
        // VTIMEZONE passed in directly is walked.
        if (icalcomponent_isa(child) != ICAL_VTIMEZONE_COMPONENT)
            collectTzids(child, tzids);
    }
}

QByteArray componentText(icalcomponent *component)
{
    return takeIcalString(icalcomponent_as_ical_string_r(component));
}
} // namespace Calendar::Internal
