#pragma once

// Internal: VTIMEZONE definitions the model writes for the zones it knows by name.

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <libical/ical.h>

namespace Calendar::Internal
{
// VTIMEZONE definitions made from the system's tzdata through libical, one per IANA name,
// made when first asked for and kept for the life of the process. libical's own TZIDs carry
// a prefix; ours are the plain IANA names, which every reader understands. Transitions
// before 1970 are left out: they would make every stored object carry a century of history.
//
// Thread-safe.
class TimezoneDefinitions
{
public:
    // The definitions of the process.
    static TimezoneDefinitions &instance();

    ~TimezoneDefinitions();
    Q_DISABLE_COPY_MOVE(TimezoneDefinitions)

    // A new copy of the definition, owned by the caller, or null when libical has none for
    // the name.
    icalcomponent *create(const QByteArray &ianaId);
    bool contains(const QByteArray &ianaId);

    // Whether a definition can be written for that TZID: an exact IANA name that both the
    // system's tzdata and libical know (a prefixed TZID would come back under another name).
    bool canGenerate(const QByteArray &tzid);

    // Makes sure the calendar object defines the zone; false when no definition can be had.
    bool ensureDefined(icalcomponent *root, const QByteArray &ianaId);

    // Removes the VTIMEZONEs of the zones canGenerate() accepts. Their TZIDs are read with the
    // system's tzdata, never with the definition, so nothing read changes; the definitions
    // are most of what copying such an object costs. Incidence::toPayload() writes them back.
    void dropGenerated(icalcomponent *root);

private:
    TimezoneDefinitions() = default;
    icalcomponent *find(const QByteArray &ianaId);
    static icalcomponent *build(const QByteArray &ianaId);

    QMutex mMutex;
    QHash<QByteArray, icalcomponent *> mZones; // null where libical has none
};
} // namespace Calendar::Internal
