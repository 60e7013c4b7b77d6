#pragma once

#include <toolbase.h>

// mail_search: finds mails of all mail folders whose subject, sender, recipients or body
// contain a text, newest first, one block per mail with the item id later tools take.
class SearchMailTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(SearchMailTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
