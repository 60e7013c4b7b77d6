#include "createtodotool.h"

#include "calendararguments.h"
#include "createincidencetooljob.h"

#include <calendar/todo.h>
#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

using namespace Qt::StringLiterals;

namespace
{
// The priority text in definition() spells out the same range, 1 to 9, and has to change along
// with these constants.
constexpr int HighestPriority = 1;
constexpr int LowestPriority = 9;
} // namespace

McpProtocolTool CreateTodoTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"summary"_s, schemaProperty(u"string"_s, u"Title of the to-do"_s));
    properties.insert(u"due"_s,
                      schemaProperty(u"string"_s,
                                     u"Due date, as ISO 8601 date (2026-10-14) or local "
                                     "date-time (2026-10-14T14:00). Default: no due date"_s));
    properties.insert(u"priority"_s,
                      schemaProperty(u"integer"_s, u"Priority from 1 (highest) to 9 (lowest). Default: undefined"_s));
    properties.insert(u"description"_s, schemaProperty(u"string"_s, u"Description of the to-do"_s));
    properties.insert(u"calendar_id"_s,
                      schemaProperty(u"integer"_s,
                                     u"Identifier of the calendar (see calendar_list). If omitted, the "
                                     "first writable calendar is used"_s));
    McpProtocolTool tool =
        createTool(u"calendar_create_todo"_s, tr("Create To-do"), u"Create a new to-do (task) in an Corvel calendar"_s,
                   McpProtocolToolKind::Additive, properties, {u"summary"_s});
    addToolCategory(tool, ToolCategory::Calendar);
    return tool;
}

void CreateTodoTool::execute(McpProtocolServerToolCall *call)
{
    const McpProtocolServerToolCall::Arguments arguments = call->arguments();
    const std::optional<QString> summary = ToolArguments::readNonEmptyString(call, u"summary"_s);
    if (!summary) {
        return;
    }
    Calendar::Todo todo;
    todo.setSummary(*summary);
    // A new to-do gets no start: only what it is due by.
    if (McpProtocolServerToolArguments::isProvided(arguments.value(u"due"_s))) {
        const std::optional<CalendarHelpers::ParsedDateTime> due =
            CalendarArguments::readDateOrDateTime(call, u"due"_s);
        if (!due) {
            return;
        }
        todo.setDtDue(due->dateTime);
        // The all-day flag follows the form of the due date: "2026-10-14" sets it,
        // "2026-10-14T14:00" does not. Without a due date it isn't touched.
        todo.setAllDay(due->isDate);
    }
    const QJsonValue priorityValue = arguments.value(u"priority"_s);
    // Three cases are kept apart: an integer is checked against the range, a provided value that
    // is no integer is an error, and an omitted one passes both branches and leaves the priority
    // undefined.
    if (const std::optional<qint64> priority = McpProtocolServerToolArguments::integer(priorityValue)) {
        // Both ends are allowed, so 1 and 9 pass while 0 and 10 are refused. A client that wants
        // no priority has to omit the argument, not send 0.
        if (*priority < HighestPriority || *priority > LowestPriority) {
            ToolArguments::finishWithArgumentError(
                call,
                tr("Argument priority must be an integer between %1 and %2").arg(HighestPriority).arg(LowestPriority));
            return;
        }
        // The range check above makes the narrowing from qint64 lossless.
        todo.setPriority(int(*priority));
    } else if (McpProtocolServerToolArguments::isProvided(priorityValue)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument priority must be an integer"));
        return;
    }
    const QString description = ToolArguments::trimmedString(arguments.value(u"description"_s));
    if (!description.isEmpty()) {
        todo.setDescription(description);
    }
    const std::optional<qint64> calendarId = CalendarArguments::readCalendarId(call);
    if (!calendarId) {
        return;
    }

    auto *job = ToolJobBase::create<CreateIncidenceToolJob>(call);
    job->setIncidence(todo);
    job->setCollectionId(*calendarId);
    job->start();
}
