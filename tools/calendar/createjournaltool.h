#pragma once

#include <toolbase.h>

// calendar_create_journal: checks the arguments, builds the new journal entry and hands it to
// CreateIncidenceToolJob, which stores it.
class CreateJournalTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(CreateJournalTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
