#pragma once

#include <QDate>

// The date the tools count from. It is the machine's local date; a test sets a date of its
// own so that its expected texts hold on any day it runs.
namespace ToolClock
{
QDate today();

// Every today() answers date from now on; a null date goes back to the machine's clock.
void setToday(const QDate &date);
} // namespace ToolClock
