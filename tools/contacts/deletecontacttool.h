#pragma once

#include <toolbase.h>

// contact_delete: removes one stored contact, named by its item id.
class DeleteContactTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(DeleteContactTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
