#pragma once

#include <toolbase.h>

// mail_open: asks the mail client Quillo to show a stored mail in a read-only viewer.
class OpenMailTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(OpenMailTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
