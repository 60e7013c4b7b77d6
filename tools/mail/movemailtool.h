#pragma once

#include <toolbase.h>

// mail_move: moves one mail into another mail folder, named by its id, its display name
// or its path from the account's top folder.
class MoveMailTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(MoveMailTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
