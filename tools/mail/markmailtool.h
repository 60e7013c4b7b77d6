#pragma once

#include <toolbase.h>

// mail_mark: marks one mail as read or unread and as important or not, through the
// store's Seen and Flagged flags; the message itself stays as it is.
class MarkMailTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(MarkMailTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
