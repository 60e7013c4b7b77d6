/*
 * Publishes the mail_forward tool and turns a call into a ForwardMailToolJob. One table of mode
 * words serves both sides: definition offers its words in the schema, and execute looks the given
 * word up in it. The job is created only after the arguments have been read, so a bad mode starts
 * nothing.
 */
#include "forwardmailtool.h"

#include "forwardmailtooljob.h"

#include <argumentwords.h>
#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

using namespace Qt::StringLiterals;

namespace
{
// The value of each mode word is as-attachment.
const ArgumentWords<bool> sModeWords{
    {"inline"_L1, false},
    {"attachment"_L1, true},
};
} // namespace

McpProtocolTool ForwardMailTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"id"_s, schemaProperty(u"integer"_s, u"Identifier of the mail item (see mail_search)"_s));
    // A new table entry shows up among the schema's words by itself, but the description here and
    // the error text in execute name the words by hand.
    properties.insert(
        u"mode"_s,
        schemaEnumProperty(
            sModeWords.words(),
            u"How the mail is forwarded: inline (quoted in the body, default) or attachment (attached as is)"_s));
    McpProtocolTool tool =
        createTool(u"mail_forward"_s, tr("Forward Mail"),
                   u"Open a Quillo composer to forward a mail, Quillo is started if needed. The mail is not sent"_s,
                   McpProtocolToolKind::ReadOnly, properties, {u"id"_s});
    addToolCategory(tool, ToolCategory::Mail);
    return tool;
}

void ForwardMailTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<qint64> id = ToolArguments::readPositiveId(call, u"id"_s);
    if (!id) {
        return;
    }

    // Stays false when no mode is given, which matches the inline default named in the schema.
    bool asAttachment = false;
    const QJsonValue modeValue = call->arguments().value(u"mode"_s);
    if (McpProtocolServerToolArguments::isProvided(modeValue)) {
        // A value that is no string reads as an empty word, which no entry has.
        const std::optional<bool> match = sModeWords.value(modeValue.toString());
        // This tests whether a word matched, not its value: "inline" yields an optional that holds
        // false, and that is a valid match.
        if (!match) {
            ToolArguments::finishWithArgumentError(call, tr("Argument mode must be one of: inline, attachment"));
            return;
        }
        asAttachment = *match;
    }

    auto *job = ToolJobBase::create<ForwardMailToolJob>(call);
    job->setMailId(*id);
    job->setAsAttachment(asAttachment);
    job->start();
}
