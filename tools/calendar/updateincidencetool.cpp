/*
 * Describes the calendar_update_incidence tool to clients and turns the arguments of a call into
 * one IncidenceChanges value. Here the arguments are checked on their own and against each other.
 * Whether they fit the stored incidence, such as an end given for a to-do, is decided later in
 * UpdateIncidenceToolJob::applyChanges(), once the item has been fetched. A bad argument finishes
 * the call with an error before a job is created.
 */
#include "updateincidencetool.h"

#include "calendararguments.h"
#include "updateincidencetooljob.h"

#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

using namespace Qt::StringLiterals;

namespace
{
// Both bounds are inclusive. They serve the check and the error text in execute(), while the
// schema text in definition() spells the same numbers out and has to be changed along with them.
constexpr int MinPriority = 0; // undefined
constexpr int MaxPriority = 9;
} // namespace

McpProtocolTool UpdateIncidenceTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"id"_s,
                      schemaProperty(u"integer"_s,
                                     u"Identifier of the incidence item (see calendar_events "
                                     "and calendar_todo_list)"_s));
    properties.insert(u"summary"_s, schemaProperty(u"string"_s, u"Title of the incidence"_s));
    properties.insert(u"description"_s,
                      schemaProperty(u"string"_s, u"Description of the incidence, an empty string clears it"_s));
    properties.insert(u"location"_s,
                      schemaProperty(u"string"_s, u"Location of the incidence, an empty string clears it"_s));
    properties.insert(u"start"_s,
                      schemaProperty(u"string"_s,
                                     u"Start of the event or to-do, or date of the journal entry, as ISO "
                                     "8601 date (2026-10-14) for all day or local date-time "
                                     "(2026-10-14T14:00). When only the start of an event is changed, "
                                     "its duration is kept"_s));
    properties.insert(u"end"_s,
                      schemaProperty(u"string"_s,
                                     u"Events only: end of the event, same format as start. For an "
                                     "all-day event, the date is the last day of the event"_s));
    properties.insert(u"due"_s,
                      schemaProperty(u"string"_s,
                                     u"To-dos only: due date, same format as start, an empty "
                                     "string removes it"_s));
    properties.insert(u"priority"_s,
                      schemaProperty(u"integer"_s,
                                     u"To-dos only: priority from 1 (highest) to 9 (lowest), 0 for "
                                     "undefined"_s));
    properties.insert(u"completed"_s,
                      schemaProperty(u"boolean"_s, u"To-dos only: mark the to-do as completed or not completed"_s));
    // Only id is required. The schema cannot say "at least one of the others", so a call with just
    // an id is refused in execute().
    McpProtocolTool tool = createTool(u"calendar_update_incidence"_s, tr("Update Incidence"),
                                      u"Update an existing event, to-do or journal entry in an Corvel calendar. Only "
                                      "the provided fields are modified"_s,
                                      McpProtocolToolKind::Destructive, properties, {u"id"_s});
    addToolCategory(tool, ToolCategory::Calendar);
    // Starts from the annotations the tool already carries, because setting a fresh object would
    // drop them.
    McpProtocolToolAnnotations annotations = tool.annotations().value_or(McpProtocolToolAnnotations());
    // Each argument sets a field to a given value instead of adding to it, so a repeated call
    // leaves the same field values. A start given alone fits this too: the second call finds the
    // duration the first one kept.
    annotations.setIdempotentHint(true);
    tool.setAnnotations(annotations);
    return tool;
}

// Reads the arguments in a fixed order and stops at the first bad one, so a call with several
// mistakes reports one of them. The read helpers finish the call themselves before they return
// nothing, which is why their callers just return; the other checks finish it here.
void UpdateIncidenceTool::execute(McpProtocolServerToolCall *call)
{
    const McpProtocolServerToolCall::Arguments arguments = call->arguments();
    auto provided = [&](const QString &name) {
        return McpProtocolServerToolArguments::isProvided(arguments.value(name));
    };
    // False as soon as one side is missing, so a lone start or end passes here and is compared
    // with the stored dates in the job. A start of 2026-10-14 with an end of 2026-10-14T15:00
    // differs.
    auto kindsDiffer = [](const std::optional<CalendarHelpers::ParsedDateTime> &a,
                          const std::optional<CalendarHelpers::ParsedDateTime> &b) {
        return a && b && a->isDate != b->isDate;
    };

    const std::optional<qint64> id = ToolArguments::readPositiveId(call, u"id"_s);
    if (!id) {
        return;
    }
    IncidenceChanges changes;
    // Unlike description and location, the summary cannot be cleared: blank text is an error, and
    // other text is stored trimmed.
    if (provided(u"summary"_s)) {
        changes.summary = ToolArguments::readNonEmptyString(call, u"summary"_s);
        if (!changes.summary) {
            return;
        }
    }
    // Taken as given, not trimmed: an empty text is the change that clears.
    QString text;
    if (!McpProtocolServerToolArguments::readOptionalString(arguments, u"description"_s, &text)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument description must be a string"));
        return;
    }
    // Without this check a call that leaves description out would store an empty text, and the job
    // would clear the description.
    if (provided(u"description"_s)) {
        changes.description = text;
    }
    // One buffer serves the three string arguments, so it is emptied before the next one is read.
    text.clear();
    if (!McpProtocolServerToolArguments::readOptionalString(arguments, u"location"_s, &text)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument location must be a string"));
        return;
    }
    if (provided(u"location"_s)) {
        changes.location = text;
    }
    if (provided(u"start"_s)) {
        changes.start = CalendarArguments::readDateOrDateTime(call, u"start"_s);
        if (!changes.start) {
            return;
        }
    }
    if (provided(u"end"_s)) {
        changes.end = CalendarArguments::readDateOrDateTime(call, u"end"_s);
        if (!changes.end) {
            return;
        }
        // changes.start is empty when the call gives no start. The end is then checked against the
        // stored event in applyEventDates().
        if (kindsDiffer(changes.start, changes.end)) {
            ToolArguments::finishWithArgumentError(
                call, tr("Arguments start and end must both be dates or both be date-times"));
            return;
        }
    }
    text.clear();
    // Read as a plain string first, because an empty one has a meaning here that a date reader
    // could not return as a date.
    if (!McpProtocolServerToolArguments::readOptionalString(arguments, u"due"_s, &text)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument due must be a string"));
        return;
    }
    if (provided(u"due"_s)) {
        if (text.isEmpty()) {
            // No date-time: the due date goes.
            changes.due = CalendarHelpers::ParsedDateTime{};
        } else {
            // Reads the same argument a second time, now as a date, with the reader's own error if
            // it is none.
            changes.due = CalendarArguments::readDateOrDateTime(call, u"due"_s);
            if (!changes.due) {
                return;
            }
            if (kindsDiffer(changes.start, changes.due)) {
                ToolArguments::finishWithArgumentError(
                    call, tr("Arguments start and due must both be dates or both be date-times"));
                return;
            }
        }
    }
    if (provided(u"priority"_s)) {
        const std::optional<qint64> priority = McpProtocolServerToolArguments::integer(arguments.value(u"priority"_s));
        if (!priority || *priority < MinPriority || *priority > MaxPriority) {
            ToolArguments::finishWithArgumentError(
                call, tr("Argument priority must be an integer between %1 and %2").arg(MinPriority).arg(MaxPriority));
            return;
        }
        // The range was checked on the qint64, so the cast cannot change the value. With the cast
        // first, 4294967297 would turn into 1 and pass.
        changes.priority = int(*priority);
    }
    if (provided(u"completed"_s)) {
        changes.completed = McpProtocolServerToolArguments::boolean(arguments.value(u"completed"_s));
        // Tests whether a boolean was read, not its value: false is a valid change that marks the
        // to-do as not completed.
        if (!changes.completed) {
            ToolArguments::finishWithArgumentError(call, tr("Argument completed must be a boolean"));
            return;
        }
    }
    if (changes.isEmpty()) {
        call->finishWithText(tr("No field to update"), true);
        return;
    }

    // The id and the changes must be set before start(), since the job's canStart() tests both.
    auto *job = ToolJobBase::create<UpdateIncidenceToolJob>(call);
    job->setItemId(*id);
    job->setChanges(changes);
    job->start();
}
