/*
 * Publishes the mail_mark tool, checks its arguments and hands them to a MarkMailToolJob. Both
 * marks stay optional all the way into the job: an empty one leaves its flag alone, which is not
 * the same as false. The arguments are checked in turn, and the first bad one ends the call before
 * a job exists.
 */
#include "markmailtool.h"

#include "markmailtooljob.h"

#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

using namespace Qt::StringLiterals;

namespace
{
// An absent value reads as "leave it"; a present one must be a JSON boolean. False when
// the value is there but no boolean.
bool readOptionalBoolean(const QJsonValue &value, std::optional<bool> *result)
{
    if (!McpProtocolServerToolArguments::isProvided(value)) {
        result->reset();
        return true;
    }
    *result = McpProtocolServerToolArguments::boolean(value);
    // Absence has already returned above, so an empty result here means a value of the wrong type.
    // A JSON false returns true, with false stored in the result.
    return result->has_value();
}
} // namespace

McpProtocolTool MarkMailTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"id"_s, schemaProperty(u"integer"_s, u"Identifier of the mail item (see mail_search)"_s));
    properties.insert(u"read"_s, schemaProperty(u"boolean"_s, u"Mark the mail as read (true) or unread (false)"_s));
    properties.insert(u"important"_s,
                      schemaProperty(u"boolean"_s, u"Mark the mail as important (true) or not important (false)"_s));
    // The schema requires only the id; that at least one mark must come with it is checked in
    // execute.
    McpProtocolTool tool =
        createTool(u"mail_mark"_s, tr("Mark Mail"), u"Mark a mail as read or unread, important or not important"_s,
                   McpProtocolToolKind::Additive, properties, {u"id"_s});
    // Repeating a call sets the same flags to the same values, so it changes nothing further.
    markIdempotent(tool);
    addToolCategory(tool, ToolCategory::Mail);
    return tool;
}

void MarkMailTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<qint64> id = ToolArguments::readPositiveId(call, u"id"_s);
    if (!id) {
        return;
    }
    const McpProtocolServerToolCall::Arguments arguments = call->arguments();
    std::optional<bool> read;
    if (!readOptionalBoolean(arguments.value(u"read"_s), &read)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument read must be a boolean"));
        return;
    }
    std::optional<bool> important;
    if (!readOptionalBoolean(arguments.value(u"important"_s), &important)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument important must be a boolean"));
        return;
    }
    // Presence counts here, not the value: read=false alone is a valid request to mark the mail as
    // unread.
    if (!read && !important) {
        call->finishWithText(tr("At least one of read or important must be given"), true);
        return;
    }

    auto *job = ToolJobBase::create<MarkMailToolJob>(call);
    job->setItemId(*id);
    job->setRead(read);
    job->setImportant(important);
    job->start();
}
