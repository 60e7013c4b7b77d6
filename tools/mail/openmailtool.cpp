/*
 * Offers mail_open: definition() describes the tool with its single required argument, and
 * execute() turns a call into an OpenMailToolJob. The id is read first, and only a call that
 * yields one gets a job.
 */
#include "openmailtool.h"

#include "openmailtooljob.h"

#include <toolarguments.h>

using namespace Qt::StringLiterals;

McpProtocolTool OpenMailTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"id"_s,
                      schemaProperty(u"integer"_s, u"Identifier of the mail item (see mail_search or mail_create)"_s));
    McpProtocolTool tool = createTool(
        u"mail_open"_s, tr("Open Mail"),
        u"Display a mail in a read-only Quillo viewer window, Quillo is started if needed. The mail can't be modified "
        u"there: use mail_edit to modify a draft mail (for example one created with mail_create) and mail_reply to "
        u"answer a mail"_s,
        McpProtocolToolKind::ReadOnly, properties, {u"id"_s});
    addToolCategory(tool, ToolCategory::Mail);
    return tool;
}

void OpenMailTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<qint64> id = ToolArguments::readPositiveId(call, u"id"_s);
    if (!id) {
        return;
    }
    auto *job = ToolJobBase::create<OpenMailToolJob>(call);
    // The id has to be set before start(), because the job's initial id of -1 fails its canStart()
    // check.
    job->setMailId(*id);
    job->start();
}
