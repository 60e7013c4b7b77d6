#include "contactsearchtool.h"

#include "contactsearchtooljob.h"

#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace
{
// The argument words of the detail lines, in the order the schema lists them.
struct FieldWord
{
    QLatin1StringView word;
    ContactSearchToolJob::ContactField field;
};

constexpr FieldWord sFieldWords[] = {
    {QLatin1StringView("email"), ContactSearchToolJob::ContactField::Email},
    {QLatin1StringView("phone"), ContactSearchToolJob::ContactField::Phone},
    {QLatin1StringView("location"), ContactSearchToolJob::ContactField::Location},
    {QLatin1StringView("birthday"), ContactSearchToolJob::ContactField::Birthday},
};
} // namespace

McpProtocolTool ContactSearchTool::definition() const
{
    QStringList words;
    for (const FieldWord &entry : sFieldWords) {
        words.append(entry.word);
    }
    QJsonObject properties;
    properties.insert(u"query"_s, schemaProperty(u"string"_s, u"Name or email address to search for"_s));
    properties.insert(u"fields"_s,
                      schemaArrayProperty(schemaEnumProperty(words, QString()), u"Contact fields to return"_s));
    McpProtocolTool tool = createTool(u"contact_search"_s, tr("Search Contacts"),
                                      u"Search contacts in the Corvel address books by name or email address"_s,
                                      McpProtocolToolKind::ReadOnly, properties, {u"query"_s});
    addToolCategory(tool, ToolCategory::Contact);
    return tool;
}

void ContactSearchTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<QString> query = ToolArguments::readNonEmptyString(call, u"query"_s);
    if (!query) {
        return;
    }

    ContactSearchToolJob::ContactFields fields = ContactSearchToolJob::ContactField::All;
    const QJsonValue fieldsValue = call->arguments().value(u"fields"_s);
    if (fieldsValue.isArray()) {
        fields = ContactSearchToolJob::ContactField::None;
        const QJsonArray elements = fieldsValue.toArray();
        for (const QJsonValue &element : elements) {
            // A non-string element reads as empty and so matches no word.
            const QString word = element.toString();
            const auto match = std::find_if(std::begin(sFieldWords), std::end(sFieldWords),
                                            [&](const FieldWord &entry) { return word == entry.word; });
            if (match == std::end(sFieldWords)) {
                call->finishWithText(tr("Unknown contact field: %1").arg(word), true);
                return;
            }
            fields |= match->field;
        }
    } else if (McpProtocolServerToolArguments::isProvided(fieldsValue)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument fields must be an array"));
        return;
    }

    auto *job = new ContactSearchToolJob(call);
    job->setToolCall(call);
    job->setSearchString(*query);
    job->setFields(fields);
    job->start();
}
