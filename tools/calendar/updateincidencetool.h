#pragma once

#include <toolbase.h>

// calendar_update_incidence: changes the given fields of an event, to-do or journal entry
// and nothing else.
class UpdateIncidenceTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(UpdateIncidenceTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
