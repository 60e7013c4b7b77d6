#pragma once

#include <toolbase.h>

// mail_edit: asks the mail client Quillo to open a stored draft in a composer.
class EditMailTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(EditMailTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
