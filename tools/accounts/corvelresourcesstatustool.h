#pragma once

#include <toolbase.h>

// corvel_resources_status: each resource of the store (the agents that own address books,
// calendars and mail folders) with its identifier, state and whether it is online.
// Answers at once from the store's agent manager, without a job.
class CorvelResourcesStatusTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(CorvelResourcesStatusTool)
public:
    McpProtocolTool definition() const override;

    // The word of a status value ("idle", "running", ...; "unknown" for other values).
    static QString statusWord(int status);

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
