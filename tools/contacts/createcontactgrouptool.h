#pragma once

#include <toolbase.h>

// contact_group_create: stores a new contact group (distribution list) of stored contacts
// and plain e-mail entries.
class CreateContactGroupTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(CreateContactGroupTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
