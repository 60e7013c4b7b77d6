#pragma once

#include <toolbase.h>

// calendar_free_busy: the busy and free stretches of a period of at most 31 days, so that a
// client can see whether a time slot is available.
class FreeBusyTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(FreeBusyTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
