/*
 * Describes the contact search to clients and turns a call into a job. The arguments are checked
 * in full before the job is created, so a bad one ends the call without a search. One word table
 * serves both the schema and the parsing, which keeps the advertised field names and the accepted
 * ones the same.
 */
#include "contactsearchtool.h"

#include "contactsearchtooljob.h"

#include <argumentwords.h>
#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace
{
using Field = ContactSearchToolJob::ContactField;

// The argument words of the detail lines, in the order the schema lists them.
const ArgumentWords<Field> sFieldWords{
    {"email"_L1, Field::Email},
    {"phone"_L1, Field::Phone},
    {"location"_L1, Field::Location},
    {"birthday"_L1, Field::Birthday},
};
} // namespace

McpProtocolTool ContactSearchTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"query"_s, schemaProperty(u"string"_s, u"Name or email address to search for"_s));
    properties.insert(
        u"fields"_s,
        schemaArrayProperty(schemaEnumProperty(sFieldWords.words(), QString()), u"Contact fields to return"_s));
    McpProtocolTool tool = createTool(u"contact_search"_s, tr("Search Contacts"),
                                      u"Search contacts in the Corvel address books by name or email address"_s,
                                      McpProtocolToolKind::ReadOnly, properties, {u"query"_s});
    addToolCategory(tool, ToolCategory::Contact);
    return tool;
}

void ContactSearchTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<QString> query = ToolArguments::readSearchQuery(call, u"query"_s);
    if (!query) {
        return;
    }

    // Without a fields argument the blocks get all detail lines.
    ContactSearchToolJob::ContactFields fields = ContactSearchToolJob::ContactField::All;
    const QJsonValue fieldsValue = call->arguments().value(u"fields"_s);
    if (fieldsValue.isArray()) {
        // A given array starts from nothing, so an empty one leaves just the display name and the
        // id in each block.
        fields = ContactSearchToolJob::ContactField::None;
        const QJsonArray elements = fieldsValue.toArray();
        for (const QJsonValue &element : elements) {
            // A non-string element reads as empty and so matches no word.
            const QString word = element.toString();
            const std::optional<Field> field = sFieldWords.value(word);
            if (!field) {
                // The first unknown word ends the whole call, even when valid ones came before it.
                call->finishWithText(tr("Unknown contact field: %1").arg(word), true);
                return;
            }
            // The flags are combined with OR, so order and repeats do not matter: email, birthday,
            // email gives 1 | 8 | 1 = 9.
            fields |= *field;
        }
    } else if (McpProtocolServerToolArguments::isProvided(fieldsValue)) {
        // Reached for a value that is given but is not an array, such as a single string.
        ToolArguments::finishWithArgumentError(call, tr("Argument fields must be an array"));
        return;
    }

    auto *job = ToolJobBase::create<ContactSearchToolJob>(call);
    job->setSearchString(*query);
    job->setFields(fields);
    job->start();
}
