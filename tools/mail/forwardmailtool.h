#pragma once

#include <toolbase.h>

// mail_forward: asks the mail client Quillo to open a forward composer for a stored mail.
class ForwardMailTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(ForwardMailTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
