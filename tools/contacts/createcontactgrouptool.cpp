/*
 * Describes the group creation tool and checks its arguments before a job exists. The name is
 * required; contacts, plain addresses and the address book are optional and keep an empty list or
 * -1 when left out. The first bad argument answers the call and returns, so the job is started
 * with a complete set. Whether the ids and addresses are usable is decided later, by the job.
 */
#include "createcontactgrouptool.h"

#include "createcontactgrouptooljob.h"

#include <toolarguments.h>

#include <mcpprotocol/mcpprotocolservertoolarguments.h>

#include <QJsonArray>

using namespace Qt::StringLiterals;

McpProtocolTool CreateContactGroupTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"name"_s, schemaProperty(u"string"_s, u"Name of the contact group"_s));
    properties.insert(
        u"contact_ids"_s,
        schemaArrayProperty(schemaProperty(u"integer"_s, QString()),
                            u"Identifiers of existing contacts to add to the group (see contact_search)"_s));
    properties.insert(u"emails"_s,
                      schemaArrayProperty(schemaProperty(u"string"_s, QString()),
                                          u"Email addresses of members which are not in an address book, "
                                          "as \"Name <email>\" or a bare email"_s));
    properties.insert(u"address_book_id"_s,
                      schemaProperty(u"integer"_s,
                                     u"Identifier of the address book (see contact_list_address_books). "
                                     "If omitted, the first writable address book is used"_s));
    McpProtocolTool tool = createTool(u"contact_group_create"_s, tr("Create Contact Group"),
                                      u"Create a new contact group (distribution list) in an Corvel address book"_s,
                                      McpProtocolToolKind::Additive, properties, {u"name"_s});
    addToolCategory(tool, ToolCategory::Contact);
    return tool;
}

void CreateContactGroupTool::execute(McpProtocolServerToolCall *call)
{
    using McpProtocolServerToolArguments::integer;
    using McpProtocolServerToolArguments::isProvided;

    const McpProtocolServerToolCall::Arguments arguments = call->arguments();
    const std::optional<QString> name = ToolArguments::readNonEmptyString(call, u"name"_s);
    if (!name) {
        return;
    }

    QList<qint64> contactIds;
    if (const QJsonValue value = arguments.value(u"contact_ids"_s); isProvided(value)) {
        // For a value that is not an array, toArray() gives an empty one: the loop is skipped and
        // valid stays false, so both mistakes share the error below.
        bool valid = value.isArray();
        const QJsonArray elements = value.toArray();
        for (const QJsonValue &element : elements) {
            const std::optional<qint64> id = integer(element);
            // Ids start at 1 here. One bad element rejects the whole list: 12, 0, 15 stops at the
            // 0, and no job sees the 12.
            if (!id || *id <= 0) {
                valid = false;
                break;
            }
            contactIds.append(*id);
        }
        if (!valid) {
            ToolArguments::finishWithArgumentError(call,
                                                   tr("Argument contact_ids must be an array of positive integers"));
            return;
        }
    }

    QStringList emails;
    // This checks that the entries are strings; the job parses each one as an address and rejects
    // the call if one is invalid.
    if (!McpProtocolServerToolArguments::readStringList(arguments.value(u"emails"_s), &emails)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument emails must be an array of strings"));
        return;
    }

    // A negative id tells the job to pick the address book itself.
    qint64 addressBookId = -1;
    if (const QJsonValue value = arguments.value(u"address_book_id"_s); isProvided(value)) {
        const std::optional<qint64> id = integer(value);
        // A negative number from the caller is refused, so it cannot pass for the marker above and
        // silently select another address book.
        if (!id || *id <= 0) {
            ToolArguments::finishWithArgumentError(call, tr("Argument address_book_id must be a positive integer"));
            return;
        }
        addressBookId = *id;
    }

    // The setters must run before start(), as the job reads these values once it is running.
    auto *job = ToolJobBase::create<CreateContactGroupToolJob>(call);
    job->setName(*name);
    job->setContactIds(contactIds);
    job->setEmails(emails);
    job->setAddressBookId(addressBookId);
    job->start();
}
