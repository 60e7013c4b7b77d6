/*
 * Publishes contact_upcoming_birthdays and hands the checked number of days to an
 * UpcomingBirthdaysToolJob, which searches the contacts and words the answer.
 */
#include "upcomingbirthdaystool.h"

#include "upcomingbirthdaystooljob.h"

#include <toolarguments.h>

using namespace Qt::StringLiterals;

namespace
{
// A leap year's worth, so that every birthday can be reached.
constexpr qint64 MaximumDays = 366;
// Used when days is omitted. The schema text quotes both this number and the maximum, so they have
// to change together.
constexpr qint64 DefaultDays = 30;
} // namespace

McpProtocolTool UpcomingBirthdaysTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"days"_s,
                      schemaProperty(u"integer"_s, u"Number of days to look ahead, from 1 to 366 (default 30)"_s));
    McpProtocolTool tool =
        createTool(u"contact_upcoming_birthdays"_s, tr("Upcoming Birthdays"),
                   u"List the contacts of the Corvel address books whose birthday occurs in the coming days"_s,
                   McpProtocolToolKind::ReadOnly, properties, QStringList());
    addToolCategory(tool, ToolCategory::Contact);
    return tool;
}

void UpcomingBirthdaysTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<qint64> days =
        ToolArguments::readOptionalBoundedInteger(call, u"days"_s, MaximumDays, DefaultDays);
    if (!days) {
        return;
    }
    auto *job = ToolJobBase::create<UpcomingBirthdaysToolJob>(call);
    // The narrowing to int loses nothing, as the value was read with an upper bound of 366.
    job->setDays(int(*days));
    job->start();
}
