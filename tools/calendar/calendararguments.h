#pragma once

#include "calendarhelpers.h"

#include <QString>

#include <optional>

class McpProtocolServerToolCall;

// The date arguments of the calendar tools. Each reader either returns the value or
// finishes the call with "Argument <name> must be an ISO 8601 date or date-time" and
// returns nothing. A value that is not a JSON string reads as an empty text (and so fails).
namespace CalendarArguments
{
// Through CalendarHelpers::parsePeriodBound.
std::optional<QDateTime> readPeriodBound(McpProtocolServerToolCall *call, const QString &name, bool endOfDay);

// Through CalendarHelpers::parseDateOrDateTime.
std::optional<CalendarHelpers::ParsedDateTime> readDateOrDateTime(McpProtocolServerToolCall *call, const QString &name);

// The optional calendar_id of the creation tools: -1 when absent; an integer 0 or below fails
// with "Argument calendar_id must be a positive integer", any other value with "Argument
// calendar_id must be an integer".
std::optional<qint64> readCalendarId(McpProtocolServerToolCall *call);
} // namespace CalendarArguments
