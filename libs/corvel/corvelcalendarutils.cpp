/*
 * Reads an item's incidence through Item::payload(), adding no check itself.
 */
#include "corvelcalendarutils.h"

#include "corvelitem.h"

namespace Corvel::CalendarUtils
{
Calendar::Incidence incidence(const Item &item)
{
    return item.payload<Calendar::Incidence>();
}
} // namespace Corvel::CalendarUtils
