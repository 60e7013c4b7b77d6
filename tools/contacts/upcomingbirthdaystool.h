#pragma once

#include <toolbase.h>

// contact_upcoming_birthdays: the contacts whose next birthday falls between today and a
// number of days ahead, by date.
class UpcomingBirthdaysTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(UpcomingBirthdaysTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
