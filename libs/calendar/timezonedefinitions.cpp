/*
 * Makes VTIMEZONE definitions from libical's built-in zones, keeps one per name in a map and hands
 * out clones. create() and contains() take the mutex and go through find(), which calls build() on
 * the first request for a name. ensureDefined() adds a missing definition to a calendar object,
 * and dropGenerated() takes out those that can be made again.
 */
#include "timezonedefinitions_p.h"

#include "icalsupport_p.h"
#include "timecontext_p.h"

#include <QList>

namespace Calendar::Internal
{
TimezoneDefinitions &TimezoneDefinitions::instance()
{
    static TimezoneDefinitions definitions;
    return definitions;
}

TimezoneDefinitions::~TimezoneDefinitions()
{
    for (icalcomponent *c : std::as_const(mZones)) {
        if (c)
            icalcomponent_free(c);
    }
}

icalcomponent *TimezoneDefinitions::create(const QByteArray &ianaId)
{
    QMutexLocker locker(&mMutex);
    icalcomponent *definition = find(ianaId);
    return definition ? icalcomponent_new_clone(definition) : nullptr;
}

bool TimezoneDefinitions::contains(const QByteArray &ianaId)
{
    QMutexLocker locker(&mMutex);
    return find(ianaId) != nullptr;
}

bool TimezoneDefinitions::canGenerate(const QByteArray &tzid)
{
    // The empty test is needed because an invalid zone also has an empty id and would compare
    // equal. A Windows name fails the comparison, since it resolves to a zone with an IANA id.
    return !tzid.isEmpty() && TimeContext::namedZone(tzid).id() == tzid && contains(tzid);
}

bool TimezoneDefinitions::ensureDefined(icalcomponent *root, const QByteArray &ianaId)
{
    if (icalcomponent_get_timezone(root, ianaId.constData()))
        return true;
    icalcomponent *vtimezone = create(ianaId);
    if (!vtimezone)
        return false;
    // The object owns the clone from here on.
    icalcomponent_add_component(root, vtimezone);
    return true;
}

void TimezoneDefinitions::dropGenerated(icalcomponent *root)
{
    // Collected first, because removing a component would disturb libical's iteration over the
    // same object.
    QList<icalcomponent *> generated;
    for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VTIMEZONE_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty *tzid = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY);
        if (tzid && canGenerate(QByteArray(icalproperty_get_tzid(tzid))))
            generated.append(c);
    }
    for (icalcomponent *c : std::as_const(generated)) {
        icalcomponent_remove_component(root, c);
        icalcomponent_free(c);
    }
}

// The caller must hold mMutex. A null result is stored too, so a failed build is not repeated.
icalcomponent *TimezoneDefinitions::find(const QByteArray &ianaId)
{
    auto it = mZones.constFind(ianaId);
    if (it == mZones.constEnd())
        it = mZones.insert(ianaId, build(ianaId));
    return *it;
}

icalcomponent *TimezoneDefinitions::build(const QByteArray &ianaId)
{
    IcalErrorGuard guard;
    icaltimezone *zone = icaltimezone_get_builtin_timezone(ianaId.constData());
    icalcomponent *source = zone ? icaltimezone_get_component(zone) : nullptr;
    if (!source)
        return nullptr;
    // The source belongs to libical's built-in zone, so only a copy may be cut and renamed. The
    // null end time leaves the later rules open-ended.
    icalcomponent *copy = icalcomponent_new_clone(source);
    icaltimezone_truncate_vtimezone(copy, icaltime_from_string("19700101T000000Z"), icaltime_null_time(), 0);
    if (icalproperty *tzid = icalcomponent_get_first_property(copy, ICAL_TZID_PROPERTY))
        icalproperty_set_tzid(tzid, ianaId.constData());
    return copy;
}
} // namespace Calendar::Internal
