/*
 * Offers mail_search and turns its arguments into a SearchMailToolJob. The query, field and limit
 * are checked in that order, and the first one that fails ends the call, so a caller learns of one
 * problem at a time. The job is created only when all three are settled.
 */
#include "searchmailtool.h"

#include "searchmailtooljob.h"

#include <argumentwords.h>
#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

using namespace Qt::StringLiterals;

namespace
{
// The schema text and its description of the limit repeat both numbers by hand, so a change here
// has to be made there too.
constexpr qint64 sMaximumLimit = 100;
constexpr qint64 sDefaultLimit = 20;

using Field = SearchMailToolJob::MailSearchField;

// The argument words of the fields, in the order the schema lists them.
const ArgumentWords<Field> sFieldWords{
    {"all"_L1, Field::All}, {"subject"_L1, Field::Subject}, {"from"_L1, Field::From},
    {"to"_L1, Field::To},   {"body"_L1, Field::Body},
};
} // namespace

McpProtocolTool SearchMailTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"query"_s, schemaProperty(u"string"_s, u"Text to search for"_s));
    properties.insert(u"field"_s, schemaEnumProperty(sFieldWords.words(), u"Mail field to search in (default all)"_s));
    properties.insert(u"limit"_s,
                      schemaProperty(u"integer"_s, u"Maximum number of mails to return, from 1 to 100 (default 20)"_s));
    McpProtocolTool tool = createTool(
        u"mail_search"_s, tr("Search Mail"),
        u"Search mails in the Corvel mail folders by subject, sender, recipient or body text, most recent first"_s,
        McpProtocolToolKind::ReadOnly, properties, {u"query"_s});
    addToolCategory(tool, ToolCategory::Mail);
    return tool;
}

void SearchMailTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<QString> query = ToolArguments::readSearchQuery(call, u"query"_s);
    if (!query) {
        return;
    }

    Field field = Field::All;
    const QJsonValue fieldValue = call->arguments().value(u"field"_s);
    // Three cases are told apart: a string must match a word, so "Subject" or an empty string is
    // an unknown field; another provided value, such as 5, is an argument error; a value that was
    // not provided keeps All.
    if (fieldValue.isString()) {
        // Exactly one of the words: no trimming, no case folding.
        const QString word = fieldValue.toString();
        const std::optional<Field> match = sFieldWords.value(word);
        if (!match) {
            call->finishWithText(tr("Unknown mail field: %1").arg(word), true);
            return;
        }
        field = *match;
    } else if (McpProtocolServerToolArguments::isProvided(fieldValue)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument field must be a string"));
        return;
    }

    // The default goes in with the bound, so an empty result here means a refused limit and not an
    // omitted one.
    const std::optional<qint64> limit =
        ToolArguments::readOptionalBoundedInteger(call, u"limit"_s, sMaximumLimit, sDefaultLimit);
    if (!limit) {
        return;
    }

    auto *job = ToolJobBase::create<SearchMailToolJob>(call);
    job->setQuery(*query);
    job->setField(field);
    // The narrowing to int relies on the bound of 100 passed above.
    job->setLimit(int(*limit));
    job->start();
}
