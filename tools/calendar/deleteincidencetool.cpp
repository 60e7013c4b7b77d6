/*
 * Describes the delete tool to clients and starts a DeleteIncidenceToolJob for the one id it
 * reads. Whether that id belongs to an incidence at all is left to the job, which has to fetch the
 * item first.
 */
#include "deleteincidencetool.h"

#include "deleteincidencetooljob.h"

#include <toolarguments.h>

using namespace Qt::StringLiterals;

McpProtocolTool DeleteIncidenceTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"id"_s,
                      schemaProperty(u"integer"_s,
                                     u"Identifier of the incidence item (see calendar_events "
                                     "and calendar_todo_list)"_s));
    McpProtocolTool tool = createTool(u"calendar_delete_incidence"_s, tr("Delete Incidence"),
                                      u"Delete an event, to-do or journal entry from an Corvel calendar. For a "
                                      "recurring incidence, all occurrences are deleted. This cannot be undone"_s,
                                      McpProtocolToolKind::Destructive, properties, {u"id"_s});
    addToolCategory(tool, ToolCategory::Calendar);
    // Annotations that createTool() may already have set are kept and only the hint is added; a
    // fresh object would drop them. Idempotent fits, as repeating a finished deletion removes
    // nothing more.
    McpProtocolToolAnnotations annotations = tool.annotations().value_or(McpProtocolToolAnnotations());
    annotations.setIdempotentHint(true);
    tool.setAnnotations(annotations);
    return tool;
}

void DeleteIncidenceTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<qint64> id = ToolArguments::readPositiveId(call, u"id"_s);
    if (!id) {
        return;
    }
    auto *job = ToolJobBase::create<DeleteIncidenceToolJob>(call);
    job->setItemId(*id);
    job->start();
}
