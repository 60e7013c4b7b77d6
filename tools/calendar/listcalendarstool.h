#pragma once

#include <toolbase.h>

// calendar_list: every collection that holds events, to-dos or journal entries, with its
// id, the kinds it holds and whether it takes new items.
class ListCalendarsTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(ListCalendarsTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
