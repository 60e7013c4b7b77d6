/*
 * Publishes contact_update and translates a call into a ContactChanges, in which a field that was
 * not given stays unset. That difference between absent and empty runs through the whole of
 * execute(): an absent argument leaves the stored field alone, while an empty string or array
 * clears it. The first bad argument ends the call, and a call that changes nothing is refused.
 * Only then does an UpdateContactToolJob get the id and the changes to apply to the stored card.
 */
#include "updatecontacttool.h"

#include "contactchanges.h"
#include "updatecontacttooljob.h"

#include <toolarguments.h>

#include <mcpprotocol/mcpprotocolservertoolarguments.h>

using namespace Qt::StringLiterals;

namespace
{
// An optional string argument as a change: absent gives none, a string (an empty one, which
// clears the field, included) the new value. False when it is present and not a string.
bool readTextChange(const McpProtocolServerToolCall::Arguments &arguments, const QString &name,
                    std::optional<QString> &change)
{
    QString value;
    if (!McpProtocolServerToolArguments::readOptionalString(arguments, name, &value)) {
        return false;
    }
    // An empty value alone does not tell a missing argument from an explicit empty string, so
    // presence is tested separately. Setting the change for a missing argument would clear a field
    // the caller did not mention.
    if (McpProtocolServerToolArguments::isProvided(arguments.value(name))) {
        change = value;
    }
    return true;
}
} // namespace

McpProtocolTool UpdateContactTool::definition() const
{
    const QJsonObject stringItems = schemaProperty(u"string"_s, QString());
    QJsonObject properties;
    properties.insert(u"id"_s, schemaProperty(u"integer"_s, u"Identifier of the contact item (see contact_search)"_s));
    properties.insert(u"name"_s, schemaProperty(u"string"_s, u"Full name of the contact"_s));
    properties.insert(u"emails"_s,
                      schemaArrayProperty(stringItems,
                                          u"Email addresses, the first one is the preferred "
                                          "one. Replaces the existing ones, an empty array "
                                          "removes them all"_s));
    properties.insert(
        u"phone_numbers"_s,
        schemaArrayProperty(stringItems,
                            u"Phone numbers. Replaces the existing ones, an empty array removes them all"_s));
    properties.insert(u"organization"_s,
                      schemaProperty(u"string"_s, u"Organization of the contact, an empty string clears it"_s));
    properties.insert(u"birthday"_s,
                      schemaProperty(u"string"_s, u"Birthday in ISO format (YYYY-MM-DD), an empty string clears it"_s));
    properties.insert(u"note"_s, schemaProperty(u"string"_s, u"Free text note, an empty string clears it"_s));
    McpProtocolTool tool =
        createTool(u"contact_update"_s, tr("Update Contact"),
                   u"Update an existing contact in an Corvel address book. Only the provided fields are modified"_s,
                   McpProtocolToolKind::Destructive, properties, {u"id"_s});
    // Fields are replaced and not added to, so sending the same call again leads to the same field
    // values.
    markIdempotent(tool);
    addToolCategory(tool, ToolCategory::Contact);
    return tool;
}

void UpdateContactTool::execute(McpProtocolServerToolCall *call)
{
    using McpProtocolServerToolArguments::isProvided;
    using McpProtocolServerToolArguments::readStringList;

    const McpProtocolServerToolCall::Arguments arguments = call->arguments();
    const std::optional<qint64> id = ToolArguments::readPositiveId(call, u"id"_s);
    if (!id) {
        return;
    }

    ContactChanges changes;
    // Presence is tested first because the name is optional here, unlike in contact_create. Once
    // given it must not be empty: a name can be replaced but not cleared.
    if (isProvided(arguments.value(u"name"_s))) {
        const std::optional<QString> name = ToolArguments::readNonEmptyString(call, u"name"_s);
        if (!name) {
            return;
        }
        changes.name = *name;
    }
    // An empty array counts as provided: it sets an empty list, which removes the stored
    // addresses, whereas a missing key leaves changes.emails unset. The phone numbers follow the
    // same rule.
    if (const QJsonValue value = arguments.value(u"emails"_s); isProvided(value)) {
        QStringList emails;
        if (!readStringList(value, &emails)) {
            ToolArguments::finishWithArgumentError(call, tr("Argument emails must be an array of strings"));
            return;
        }
        changes.emails = emails;
    }
    if (const QJsonValue value = arguments.value(u"phone_numbers"_s); isProvided(value)) {
        QStringList numbers;
        if (!readStringList(value, &numbers)) {
            ToolArguments::finishWithArgumentError(call, tr("Argument phone_numbers must be an array of strings"));
            return;
        }
        changes.phoneNumbers = numbers;
    }

    // The texts are taken as sent, without the trimming of contact_create, so an organization of
    // one space is stored as a change and does not clear the field.
    if (!readTextChange(arguments, u"organization"_s, changes.organization)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument organization must be a string"));
        return;
    }
    if (!readTextChange(arguments, u"note"_s, changes.note)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument note must be a string"));
        return;
    }
    // Read into a local text first, as the change itself holds a date and the text still has to be
    // parsed.
    std::optional<QString> birthday;
    if (!readTextChange(arguments, u"birthday"_s, birthday)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument birthday must be a string"));
        return;
    }
    if (birthday) {
        // Taken as written: unlike contact_create, no trimming.
        const QDate date = birthday->isEmpty() ? QDate() : ToolArguments::parseIsoDate(*birthday);
        // An invalid date in the changes means "clear the birthday", so a text that fails to parse
        // must be caught here or it would erase the stored date. An empty string gives QDate() and
        // passes; "soon" gives an invalid date from a text that is not empty and ends the call.
        if (!birthday->isEmpty() && !date.isValid()) {
            call->finishWithText(tr("Invalid birthday \"%1\", expected format is YYYY-MM-DD").arg(*birthday), true);
            return;
        }
        changes.birthday = date;
    }

    // Reached with an id alone, for example. Refusing it here avoids a fetch and a write that
    // would change nothing.
    if (changes.isEmpty()) {
        call->finishWithText(tr("No field to update"), true);
        return;
    }

    // The job's canStart() tests both the id and the changes, so they are set before start().
    auto *job = ToolJobBase::create<UpdateContactToolJob>(call);
    job->setContactId(*id);
    job->setChanges(changes);
    job->start();
}
