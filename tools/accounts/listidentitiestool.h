#pragma once

#include <toolbase.h>

// mail_list_identities: the user's mail identities with their uoids (what mail_create
// takes as its identity), the default one marked. Answers at once, without a job.
class ListIdentitiesTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(ListIdentitiesTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
