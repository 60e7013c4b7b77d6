#pragma once

#include <toolbase.h>

// contact_update: changes the fields the caller gives of one stored contact and keeps
// everything else of it.
class UpdateContactTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(UpdateContactTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
