#pragma once

#include <toolbase.h>

// contact_create: stores a new contact in the address book the caller names, or in the
// first writable one.
class CreateContactTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(CreateContactTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
