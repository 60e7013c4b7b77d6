#pragma once

#include <toolbase.h>

// mail_reply: asks the mail client Quillo to open a reply composer for a stored mail.
class ReplyMailTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(ReplyMailTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
