#include "calendararguments.h"

#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <mcpprotocol/mcpprotocolservertoolcall.h>
#include <toolarguments.h>

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace
{
void finishWithDateError(McpProtocolServerToolCall *call, const QString &name)
{
    ToolArguments::finishWithArgumentError(
        call,
        QCoreApplication::translate("CalendarArguments", "Argument %1 must be an ISO 8601 date or date-time")
            .arg(name));
}

QString textOf(McpProtocolServerToolCall *call, const QString &name)
{
    // Not trimmed here: the parsers trim, and a non-string value must fail like an empty text.
    const QJsonValue value = call->arguments().value(name);
    return value.isString() ? value.toString() : QString();
}
} // namespace

std::optional<QDateTime> CalendarArguments::readPeriodBound(McpProtocolServerToolCall *call, const QString &name,
                                                            bool endOfDay)
{
    const std::optional<QDateTime> bound = CalendarHelpers::parsePeriodBound(textOf(call, name), endOfDay);
    if (!bound) {
        finishWithDateError(call, name);
    }
    return bound;
}

std::optional<CalendarHelpers::ParsedDateTime> CalendarArguments::readDateOrDateTime(McpProtocolServerToolCall *call,
                                                                                     const QString &name)
{
    const std::optional<CalendarHelpers::ParsedDateTime> parsed =
        CalendarHelpers::parseDateOrDateTime(textOf(call, name));
    if (!parsed) {
        finishWithDateError(call, name);
    }
    return parsed;
}

std::optional<qint64> CalendarArguments::readCalendarId(McpProtocolServerToolCall *call)
{
    const QJsonValue value = call->arguments().value(u"calendar_id"_s);
    if (!McpProtocolServerToolArguments::isProvided(value)) {
        return -1;
    }
    return ToolArguments::readPositiveId(call, u"calendar_id"_s);
}
