#pragma once

#include <toolbase.h>

// calendar_create_event: checks the arguments, builds the new event and hands it to
// CreateIncidenceToolJob, which stores it.
class CreateEventTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(CreateEventTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
