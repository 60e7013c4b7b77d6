/*
 * Publishes the mail_move tool and checks that a call names one mail and one destination. execute
 * reads the id, the folder text and the folder id in that order and stops at the first problem.
 * MoveMailToolJob then gets both destination values, with the one not given at its unset value: an
 * empty text or -1.
 */
#include "movemailtool.h"

#include "movemailtooljob.h"

#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

using namespace Qt::StringLiterals;

McpProtocolTool MoveMailTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"id"_s, schemaProperty(u"integer"_s, u"Identifier of the mail item (see mail_search)"_s));
    properties.insert(u"folder"_s,
                      schemaProperty(u"string"_s,
                                     u"Name of the destination folder (Archives) or its path from the account, "
                                     "separated by '/' (Local Folders/Archives). Case insensitive"_s));
    properties.insert(u"folder_id"_s,
                      schemaProperty(u"integer"_s, u"Identifier of the destination folder (see mail_search)"_s));
    // The schema requires only the id; the choice between folder and folder_id is put in words
    // here and enforced in execute.
    McpProtocolTool tool = createTool(
        u"mail_move"_s, tr("Move Mail"),
        u"Move a mail to another Corvel mail folder. The destination is given either by folder or by folder_id"_s,
        McpProtocolToolKind::Additive, properties, {u"id"_s});
    // The job reports a mail that is already in the destination as a success, so a repeated call
    // does no more.
    markIdempotent(tool);
    addToolCategory(tool, ToolCategory::Mail);
    return tool;
}

void MoveMailTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<qint64> id = ToolArguments::readPositiveId(call, u"id"_s);
    if (!id) {
        return;
    }
    const McpProtocolServerToolCall::Arguments arguments = call->arguments();

    // Taken as written: blanks around a name are part of what is compared.
    QString folder;
    if (!McpProtocolServerToolArguments::readOptionalString(arguments, u"folder"_s, &folder)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument folder must be a string"));
        return;
    }
    // Presence is asked separately, because an absent folder and an empty one both leave the text
    // empty. The first is fine beside a folder_id, the second is an error.
    const bool folderGiven = McpProtocolServerToolArguments::isProvided(arguments.value(u"folder"_s));
    if (folderGiven && folder.isEmpty()) {
        ToolArguments::finishWithArgumentError(call, tr("Argument folder must not be empty"));
        return;
    }

    qint64 folderId = -1;
    const QJsonValue folderIdValue = arguments.value(u"folder_id"_s);
    if (McpProtocolServerToolArguments::isProvided(folderIdValue)) {
        const std::optional<qint64> number = McpProtocolServerToolArguments::integer(folderIdValue);
        // With zero and negative numbers refused, a positive folderId further down proves that one
        // was given.
        if (!number || *number <= 0) {
            ToolArguments::finishWithArgumentError(call, tr("Argument folder_id must be a positive integer"));
            return;
        }
        folderId = *number;
    }

    // Equal sides mean both or neither: a folder with folder_id 7 compares true with true and is
    // refused, while folder_id 7 alone compares false with true and goes on.
    if (folderGiven == (folderId > 0)) {
        call->finishWithText(tr("Exactly one of folder or folder_id must be given"), true);
        return;
    }

    auto *job = ToolJobBase::create<MoveMailToolJob>(call);
    job->setItemId(*id);
    job->setFolderId(folderId);
    job->setFolderText(folder);
    job->start();
}
