#pragma once

#include <toolbase.h>

// calendar_create_todo: checks the arguments, builds the new todo and hands it to
// CreateIncidenceToolJob, which stores it.
class CreateTodoTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(CreateTodoTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
