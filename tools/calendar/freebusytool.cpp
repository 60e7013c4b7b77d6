/*
 * Describes the free/busy tool to clients and checks the period before a FreeBusyToolJob is
 * created for it. execute() reads the start, then the end, and compares them only when both are
 * valid.
 */
#include "freebusytool.h"

#include "calendararguments.h"
#include "freebusytooljob.h"

#include <toolarguments.h>

using namespace Qt::StringLiterals;

namespace
{
// The description of the end argument names the same limit and has to change with it.
constexpr int MaxPeriodDays = 31;
} // namespace

McpProtocolTool FreeBusyTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"start"_s,
                      schemaProperty(u"string"_s,
                                     u"Start of the period, as ISO 8601 date (2026-10-14) or "
                                     "local date-time (2026-10-14T14:00)"_s));
    properties.insert(u"end"_s,
                      schemaProperty(u"string"_s,
                                     u"End of the period, as ISO 8601 date or local date-time. A date "
                                     "includes the whole day. Maximum 31 days after start"_s));
    McpProtocolTool tool = createTool(
        u"calendar_free_busy"_s, tr("Free/Busy"),
        u"Return the busy and free periods of the user in the Corvel calendars, to know if a time slot is available"_s,
        McpProtocolToolKind::ReadOnly, properties, {u"start"_s, u"end"_s});
    addToolCategory(tool, ToolCategory::Calendar);
    return tool;
}

void FreeBusyTool::execute(McpProtocolServerToolCall *call)
{
    // Both bounds are required: a missing one reads as an empty text and fails like a bad one.
    const std::optional<QDateTime> start = CalendarArguments::readPeriodBound(call, u"start"_s, false);
    if (!start) {
        return;
    }
    // The flag true makes a plain date include its whole day, so the same date for start and end
    // asks for that one day instead of failing as an empty period.
    const std::optional<QDateTime> end = CalendarArguments::readPeriodBound(call, u"end"_s, true);
    if (!end) {
        return;
    }
    if (*end <= *start) {
        ToolArguments::finishWithArgumentError(call, tr("Argument end must be after start"));
        return;
    }
    // daysTo() counts the midnights crossed, not spans of 24 hours: 2026-10-01T08:00 to
    // 2026-11-01T20:00 gives 31 and passes, while an end on 2026-11-02 gives 32 and is refused.
    if (start->daysTo(*end) > MaxPeriodDays) {
        call->finishWithText(tr("Period must not exceed %1 days").arg(MaxPeriodDays), true);
        return;
    }

    auto *job = ToolJobBase::create<FreeBusyToolJob>(call);
    job->setPeriodStart(*start);
    job->setPeriodEnd(*end);
    job->start();
}
