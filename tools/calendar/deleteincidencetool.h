#pragma once

#include <toolbase.h>

// calendar_delete_incidence: deletes one event, to-do or journal entry; for a recurring one,
// the whole series with its changed occurrences.
class DeleteIncidenceTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(DeleteIncidenceTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
