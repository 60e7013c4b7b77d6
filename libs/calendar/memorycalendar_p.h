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
        std::unique_ptr<Internal::IncidenceExpansion> expansion;
    };

    QTimeZone timeZone;
    std::vector<Entry> entries;
};
} // namespace Calendar
