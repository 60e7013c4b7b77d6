/*
 * Publishes contact_delete and passes its one argument, the item id, to a DeleteContactToolJob,
 * which does the checking against the store and the deletion.
 */
#include "deletecontacttool.h"

#include "deletecontacttooljob.h"

#include <toolarguments.h>

using namespace Qt::StringLiterals;

McpProtocolTool DeleteContactTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"id"_s, schemaProperty(u"integer"_s, u"Identifier of the contact item (see contact_search)"_s));
    McpProtocolTool tool = createTool(u"contact_delete"_s, tr("Delete Contact"),
                                      u"Delete a contact from an Corvel address book. This cannot be undone"_s,
                                      McpProtocolToolKind::Destructive, properties, {u"id"_s});
    // A repeated call names the same item id, so it has nothing further to delete.
    markIdempotent(tool);
    addToolCategory(tool, ToolCategory::Contact);
    return tool;
}

void DeleteContactTool::execute(McpProtocolServerToolCall *call)
{
    // Without a usable id the call ends here and no job is created.
    const std::optional<qint64> id = ToolArguments::readPositiveId(call, u"id"_s);
    if (!id) {
        return;
    }
    auto *job = ToolJobBase::create<DeleteContactToolJob>(call);
    job->setContactId(*id);
    job->start();
}
