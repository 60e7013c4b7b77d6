#pragma once

#include <toolbase.h>

// contact_search: finds contacts of all address books whose name or e-mail address
// contains a text, with the detail lines the caller asks for.
class ContactSearchTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(ContactSearchTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
