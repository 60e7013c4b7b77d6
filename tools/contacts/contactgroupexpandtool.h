#pragma once

#include <toolbase.h>

// contact_group_expand: the contact groups whose name holds a text, each with its members.
class ContactGroupExpandTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(ContactGroupExpandTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
