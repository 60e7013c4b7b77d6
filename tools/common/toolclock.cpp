/*
 * Keeps one process-wide date, invalid at first, that overrides the system clock.
 */
#include "toolclock.h"

namespace
{
QDate sFixedToday;
} // namespace

QDate ToolClock::today()
{
    return sFixedToday.isValid() ? sFixedToday : QDate::currentDate();
}

void ToolClock::setToday(const QDate &date)
{
    sFixedToday = date;
}
