#include "todolisttool.h"

#include "todolisttooljob.h"

#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

using namespace Qt::StringLiterals;

namespace
{
// The description of due_within_days names the same upper limit and has to change with it.
constexpr int MaxDueWithinDays = 366;
} // namespace

McpProtocolTool TodoListTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"include_completed"_s,
                      schemaProperty(u"boolean"_s, u"Also return the completed to-dos (default false)"_s));
    properties.insert(u"due_within_days"_s,
                      schemaProperty(u"integer"_s,
                                     u"Only return the to-dos due in the next days, overdue ones "
                                     "included, from 1 to 366. Default: no limit"_s));
    McpProtocolTool tool = createTool(u"calendar_todo_list"_s, tr("To-do List"),
                                      u"List the to-dos of the Corvel calendars, sorted by due date and priority"_s,
                                      McpProtocolToolKind::ReadOnly, properties, QStringList());
    addToolCategory(tool, ToolCategory::Calendar);
    return tool;
}

void TodoListTool::execute(McpProtocolServerToolCall *call)
{
    const McpProtocolServerToolCall::Arguments arguments = call->arguments();
    const QJsonValue includeValue = arguments.value(u"include_completed"_s);
    const std::optional<bool> includeCompleted = McpProtocolServerToolArguments::boolean(includeValue);
    // No boolean can mean omitted or of the wrong type. Only the second is an error; the first
    // becomes false through value_or() below.
    if (!includeCompleted && McpProtocolServerToolArguments::isProvided(includeValue)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument include_completed must be a boolean"));
        return;
    }
    // 0: no limit.
    const std::optional<qint64> dueWithinDays =
        ToolArguments::readOptionalBoundedInteger(call, u"due_within_days"_s, MaxDueWithinDays, 0);
    // An omitted limit arrives as an optional holding 0 and passes; only an empty optional stops
    // the call.
    if (!dueWithinDays) {
        return;
    }

    auto *job = ToolJobBase::create<TodoListToolJob>(call);
    job->setIncludeCompleted(includeCompleted.value_or(false));
    job->setDueWithinDays(int(*dueWithinDays));
    job->start();
}
