#pragma once

#include "incidenceexpansion_p.h"
#include "memorycalendar.h"

#include <memory>
#include <vector>

namespace Calendar
{
class MemoryCalendarPrivate
{
public:
    struct Entry
    {
        Incidence incidence;
        // Built when a listing first needs it: most objects of a large calendar lie outside
        // the period a listing asks for.
        mutable std::unique_ptr<Internal::IncidenceExpansion> expansion;
    };

    // The expansion of an entry, or null when it lists nothing in [fromMs, toMs) (UTC
    // milliseconds). Known of an object from an earlier listing of it, when it has one
    // occurrence, is whether that falls in the period: such an object outside it costs a
    // comparison.
    const Internal::IncidenceExpansion *expansionFor(const Entry &entry, qint64 fromMs, qint64 toMs) const;

    QTimeZone timeZone;
    QByteArray zoneId;
    std::vector<Entry> entries;
};
} // namespace Calendar
