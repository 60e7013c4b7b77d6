#include "createeventtool.h"

#include "calendararguments.h"
#include "createincidencetooljob.h"

#include <calendar/event.h>
#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

using namespace Qt::StringLiterals;

namespace
{
constexpr int DefaultDurationSeconds = 3600;
} // namespace

McpProtocolTool CreateEventTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"summary"_s, schemaProperty(u"string"_s, u"Title of the event"_s));
    properties.insert(u"start"_s,
                      schemaProperty(u"string"_s,
                                     u"Start of the event, as ISO 8601 date (2026-10-14) for an all-day "
                                     "event or local date-time (2026-10-14T14:00)"_s));
    properties.insert(u"end"_s,
                      schemaProperty(u"string"_s,
                                     u"End of the event, same format as start. For an all-day "
                                     "event, the date is the last day of the event. Default: "
                                     "one hour after start, or the same day for an all-day "
                                     "event"_s));
    properties.insert(u"location"_s, schemaProperty(u"string"_s, u"Location of the event"_s));
    properties.insert(u"description"_s, schemaProperty(u"string"_s, u"Description of the event"_s));
    properties.insert(u"calendar_id"_s,
                      schemaProperty(u"integer"_s,
                                     u"Identifier of the calendar (see calendar_list). If omitted, the "
                                     "first writable calendar is used"_s));
    McpProtocolTool tool =
        createTool(u"calendar_create_event"_s, tr("Create Event"), u"Create a new event in an Corvel calendar"_s,
                   McpProtocolToolKind::Additive, properties, {u"summary"_s, u"start"_s});
    addToolCategory(tool, ToolCategory::Calendar);
    return tool;
}

void CreateEventTool::execute(McpProtocolServerToolCall *call)
{
    const McpProtocolServerToolCall::Arguments arguments = call->arguments();
    const std::optional<QString> summary = ToolArguments::readNonEmptyString(call, u"summary"_s);
    if (!summary) {
        return;
    }
    // Required: a missing start fails like an unreadable one.
    const std::optional<CalendarHelpers::ParsedDateTime> start =
        CalendarArguments::readDateOrDateTime(call, u"start"_s);
    if (!start) {
        return;
    }
    // An all-day end is its last day, so by default the event lasts the day of its start.
    CalendarHelpers::ParsedDateTime end{
        start->isDate ? start->dateTime : start->dateTime.addSecs(DefaultDurationSeconds), start->isDate};
    if (McpProtocolServerToolArguments::isProvided(arguments.value(u"end"_s))) {
        const std::optional<CalendarHelpers::ParsedDateTime> given =
            CalendarArguments::readDateOrDateTime(call, u"end"_s);
        if (!given) {
            return;
        }
        if (given->isDate != start->isDate) {
            ToolArguments::finishWithArgumentError(
                call, tr("Arguments start and end must both be dates or both be date-times"));
            return;
        }
        end = *given;
    }
    // An end equal to the start is an event of no length (or of one day), which is fine.
    if (end.dateTime < start->dateTime) {
        ToolArguments::finishWithArgumentError(call, tr("Argument end must not be before start"));
        return;
    }

    Calendar::Event event;
    event.setSummary(*summary);
    event.setDtStart(start->dateTime);
    event.setDtEnd(end.dateTime);
    // Last: the values become dates here, the end the exclusive day after the last one as
    // iCalendar wants it.
    event.setAllDay(start->isDate);
    const QString location = ToolArguments::trimmedString(arguments.value(u"location"_s));
    if (!location.isEmpty()) {
        event.setLocation(location);
    }
    const QString description = ToolArguments::trimmedString(arguments.value(u"description"_s));
    if (!description.isEmpty()) {
        event.setDescription(description);
    }
    const std::optional<qint64> calendarId = CalendarArguments::readCalendarId(call);
    if (!calendarId) {
        return;
    }

    auto *job = ToolJobBase::create<CreateIncidenceToolJob>(call);
    job->setIncidence(event);
    job->setCollectionId(*calendarId);
    job->start();
}
