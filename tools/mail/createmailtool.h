#pragma once

#include <toolbase.h>

// mail_create: writes a new plain-text draft into the default Drafts folder, without
// sending it, from the given or the default identity.
class CreateMailTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(CreateMailTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
