#include "calendareventstool.h"

#include "calendararguments.h"
#include "calendareventstooljob.h"

#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

using namespace Qt::StringLiterals;

namespace
{
constexpr int DefaultPeriodDays = 7;
constexpr int MaxPeriodDays = 366;
} // namespace

McpProtocolTool CalendarEventsTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"start"_s,
                      schemaProperty(u"string"_s,
                                     u"Start of the period, as ISO 8601 date (2026-10-14) or local date-time "
                                     "(2026-10-14T14:00). Default: today"_s));
    properties.insert(u"end"_s,
                      schemaProperty(u"string"_s,
                                     u"End of the period, as ISO 8601 date or local date-time. A date includes the "
                                     "whole day. Default: 7 days after start, maximum 366 days"_s));
    McpProtocolTool tool = createTool(
        u"calendar_events"_s, tr("Calendar Events"),
        u"List the events of the Corvel calendars in a period, including the occurrences of recurring events"_s,
        McpProtocolToolKind::ReadOnly, properties, QStringList());
    addToolCategory(tool, ToolCategory::Calendar);
    return tool;
}

void CalendarEventsTool::execute(McpProtocolServerToolCall *call)
{
    const McpProtocolServerToolCall::Arguments arguments = call->arguments();
    QDateTime start = QDate::currentDate().startOfDay();
    if (McpProtocolServerToolArguments::isProvided(arguments.value(u"start"_s))) {
        const std::optional<QDateTime> bound = CalendarArguments::readPeriodBound(call, u"start"_s, false);
        if (!bound) {
            return;
        }
        start = *bound;
    }
    QDateTime end = start.addDays(DefaultPeriodDays);
    if (McpProtocolServerToolArguments::isProvided(arguments.value(u"end"_s))) {
        // A date as the end means the whole of that day.
        const std::optional<QDateTime> bound = CalendarArguments::readPeriodBound(call, u"end"_s, true);
        if (!bound) {
            return;
        }
        end = *bound;
    }
    if (end <= start) {
        ToolArguments::finishWithArgumentError(call, tr("Argument end must be after start"));
        return;
    }
    if (start.daysTo(end) > MaxPeriodDays) {
        call->finishWithText(tr("Period must not exceed %1 days").arg(MaxPeriodDays), true);
        return;
    }

    auto *job = ToolJobBase::create<CalendarEventsToolJob>(call);
    job->setPeriodStart(start);
    job->setPeriodEnd(end);
    job->start();
}
