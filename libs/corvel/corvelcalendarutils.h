#pragma once

#include <calendar/incidence.h>

namespace Corvel
{
class Item;

namespace CalendarUtils
{
// The event, to-do or journal entry an item holds; a null incidence (isNull()) when the item
// holds none or its payload does not read.
Calendar::Incidence incidence(const Item &item);
} // namespace CalendarUtils
} // namespace Corvel
