/*
 * Describes the calendar list tool to clients with an empty set of arguments and, on each call,
 * starts a ListCalendarsToolJob that needs nothing set beforehand.
 */
#include "listcalendarstool.h"

#include "listcalendarstooljob.h"

using namespace Qt::StringLiterals;

McpProtocolTool ListCalendarsTool::definition() const
{
    McpProtocolTool tool = createTool(u"calendar_list"_s, tr("List Calendars"), u"List the Corvel calendars"_s,
                                      McpProtocolToolKind::ReadOnly, QJsonObject(), QStringList());
    addToolCategory(tool, ToolCategory::Calendar);
    return tool;
}

void ListCalendarsTool::execute(McpProtocolServerToolCall *call)
{
    // The tool takes no arguments; whatever a client sends is ignored.
    auto *job = ToolJobBase::create<ListCalendarsToolJob>(call);
    job->start();
}
