#pragma once

#include <toolbase.h>

// calendar_todo_list: the to-dos of all calendars, the most pressing first; completed ones
// only when asked, and optionally only those due within some days (overdue ones included).
class TodoListTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(TodoListTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
