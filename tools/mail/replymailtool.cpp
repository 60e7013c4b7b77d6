/*
 * Offers mail_reply and checks its arguments before any job exists. A single word table serves
 * both directions: definition() lists its words in the schema, and execute() looks the given word
 * up in it. A bad id or an unknown strategy ends the call early, while a strategy that was not
 * provided means Smart.
 */
#include "replymailtool.h"

#include "replymailtooljob.h"

#include <argumentwords.h>
#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

using namespace Qt::StringLiterals;

namespace
{
using Strategy = ReplyMailToolJob::ReplyStrategy;

// A new strategy needs an entry here, but also a change to the description in definition() and to
// the error text in execute(), which both spell the words out by hand.
const ArgumentWords<Strategy> sStrategyWords{
    {"smart"_L1, Strategy::Smart},
    {"author"_L1, Strategy::Author},
    {"list"_L1, Strategy::List},
    {"all"_L1, Strategy::All},
};
} // namespace

McpProtocolTool ReplyMailTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"id"_s, schemaProperty(u"integer"_s, u"Identifier of the mail item (see mail_search)"_s));
    properties.insert(u"strategy"_s,
                      schemaEnumProperty(sStrategyWords.words(),
                                         u"Recipients of the reply: smart (guess the best recipient, default), author "
                                         u"(only the author), list (only the mailing list), all (author and all "
                                         u"recipients)"_s));
    McpProtocolTool tool =
        createTool(u"mail_reply"_s, tr("Reply to Mail"),
                   u"Open a Quillo composer to reply to a mail, Quillo is started if needed. The reply is not sent"_s,
                   McpProtocolToolKind::ReadOnly, properties, {u"id"_s});
    addToolCategory(tool, ToolCategory::Mail);
    return tool;
}

void ReplyMailTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<qint64> id = ToolArguments::readPositiveId(call, u"id"_s);
    if (!id) {
        return;
    }

    Strategy strategy = Strategy::Smart;
    const QJsonValue strategyValue = call->arguments().value(u"strategy"_s);
    // Only a provided value is looked up, so leaving the argument out is no error. For example
    // "list" gives Strategy::List, whereas the number 2 reads as an empty word and is refused.
    if (McpProtocolServerToolArguments::isProvided(strategyValue)) {
        // A value that is no string reads as an empty word, which no entry has.
        const std::optional<Strategy> match = sStrategyWords.value(strategyValue.toString());
        if (!match) {
            ToolArguments::finishWithArgumentError(call,
                                                   tr("Argument strategy must be one of: smart, author, list, all"));
            return;
        }
        strategy = *match;
    }

    auto *job = ToolJobBase::create<ReplyMailToolJob>(call);
    job->setMailId(*id);
    job->setStrategy(strategy);
    job->start();
}
