#pragma once

#include <toolbase.h>

// calendar_events: every occurrence of the events of all calendars in a period (today and
// the six days after it unless told otherwise), one line each, in start order.
class CalendarEventsTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(CalendarEventsTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
