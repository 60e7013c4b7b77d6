/*
 * Publishes the mail_edit tool and turns a call into an EditMailToolJob. Only the id is read here;
 * whether the mail is a draft is decided in the job, once the mail has been found.
 */
#include "editmailtool.h"

#include "editmailtooljob.h"

#include <toolarguments.h>

using namespace Qt::StringLiterals;

McpProtocolTool EditMailTool::definition() const
{
    QJsonObject properties;
    properties.insert(
        u"id"_s, schemaProperty(u"integer"_s, u"Identifier of the draft mail item (see mail_create or mail_search)"_s));
    // The kind is read-only because the tool merely opens a composer and changes nothing in the
    // store itself.
    McpProtocolTool tool = createTool(
        u"mail_edit"_s, tr("Edit Mail"),
        u"Open a draft mail in a Quillo composer to modify it (subject, recipients, body), Quillo is started if "
        u"needed. Use this tool, not mail_open, to modify a mail. Only mails stored in a Drafts folder can be edited "
        u"(for example the ones created with mail_create), other mails are refused; use mail_open or mail_reply for "
        u"them"_s,
        McpProtocolToolKind::ReadOnly, properties, {u"id"_s});
    addToolCategory(tool, ToolCategory::Mail);
    return tool;
}

void EditMailTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<qint64> id = ToolArguments::readPositiveId(call, u"id"_s);
    if (!id) {
        return;
    }
    auto *job = ToolJobBase::create<EditMailToolJob>(call);
    // The id has to be set before start, since the job builds its D-Bus message from it.
    job->setMailId(*id);
    job->start();
}
