/*
 * Publishes the schema of contact_create and turns one call into a filled-in contact for a
 * CreateContactToolJob. The arguments are checked one after another, and the first bad one ends
 * the call, so the job is created only once everything has been accepted. Choosing the address
 * book and storing the contact are left to the job; nothing is written to the store from here.
 */
#include "createcontacttool.h"

#include "createcontacttooljob.h"

#include <toolarguments.h>

#include <mcpprotocol/mcpprotocolservertoolarguments.h>

#include <contacts/addressee.h>
#include <contacts/phonenumber.h>

using namespace Qt::StringLiterals;

McpProtocolTool CreateContactTool::definition() const
{
    const QJsonObject stringItems = schemaProperty(u"string"_s, QString());
    QJsonObject properties;
    properties.insert(u"name"_s, schemaProperty(u"string"_s, u"Full name of the contact"_s));
    properties.insert(u"emails"_s,
                      schemaArrayProperty(stringItems, u"Email addresses, the first one is the preferred one"_s));
    properties.insert(u"phone_numbers"_s, schemaArrayProperty(stringItems, u"Phone numbers"_s));
    properties.insert(u"organization"_s, schemaProperty(u"string"_s, u"Organization of the contact"_s));
    properties.insert(u"birthday"_s, schemaProperty(u"string"_s, u"Birthday in ISO format (YYYY-MM-DD)"_s));
    properties.insert(u"note"_s, schemaProperty(u"string"_s, u"Free text note"_s));
    properties.insert(u"address_book_id"_s,
                      schemaProperty(u"integer"_s,
                                     u"Identifier of the address book (see contact_list_address_books). "
                                     "If omitted, the first writable address book is used"_s));
    // Only name is required, so execute() has to cope with the absence of the other properties.
    McpProtocolTool tool =
        createTool(u"contact_create"_s, tr("Create Contact"), u"Create a new contact in an Corvel address book"_s,
                   McpProtocolToolKind::Additive, properties, {u"name"_s});
    addToolCategory(tool, ToolCategory::Contact);
    return tool;
}

void CreateContactTool::execute(McpProtocolServerToolCall *call)
{
    const McpProtocolServerToolCall::Arguments arguments = call->arguments();
    Contacts::Addressee contact;

    const std::optional<QString> name = ToolArguments::readNonEmptyString(call, u"name"_s);
    if (!name) {
        return;
    }
    // The name is set in both forms: the job's reply quotes the formatted name, so setting the
    // name alone is not enough.
    contact.setNameFromString(*name);
    contact.setFormattedName(*name);

    QStringList emails;
    if (!McpProtocolServerToolArguments::readStringList(arguments.value(u"emails"_s), &emails)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument emails must be an array of strings"));
        return;
    }
    // Passed on in the order received, because the schema tells callers that the first address is
    // the preferred one.
    contact.setEmails(emails);

    QStringList numbers;
    if (!McpProtocolServerToolArguments::readStringList(arguments.value(u"phone_numbers"_s), &numbers)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument phone_numbers must be an array of strings"));
        return;
    }
    QList<Contacts::PhoneNumber> phones;
    phones.reserve(numbers.size());
    // Each number gets the Home type, as the schema offers no way to name another.
    for (const QString &number : std::as_const(numbers)) {
        // As the caller wrote it: the number is not normalised.
        phones.append(Contacts::PhoneNumber(number, Contacts::PhoneNumber::TypeFlag::Home));
    }
    contact.setPhoneNumbers(phones);

    // Blank text counts as not given: an organization of two spaces is empty after trimming, and
    // the field stays unset. The note below works the same way.
    if (const QString organization = ToolArguments::trimmedString(arguments.value(u"organization"_s));
        !organization.isEmpty()) {
        contact.setOrganization(organization);
    }
    if (const QString note = ToolArguments::trimmedString(arguments.value(u"note"_s)); !note.isEmpty()) {
        contact.setNote(note);
    }
    if (const QString birthday = ToolArguments::trimmedString(arguments.value(u"birthday"_s)); !birthday.isEmpty()) {
        // A blank birthday is skipped, but one that does not parse ends the call, so that the
        // contact is not stored without a date the caller asked for.
        const QDate date = ToolArguments::parseIsoDate(birthday);
        if (!date.isValid()) {
            call->finishWithText(tr("Invalid birthday \"%1\", expected format is YYYY-MM-DD").arg(birthday), true);
            return;
        }
        contact.setBirthday(date);
    }

    // An omitted id becomes -1, which the job takes as a request for the first writable address
    // book. An empty optional is different: the argument was refused, and no job may run.
    const std::optional<qint64> addressBookId = ToolArguments::readOptionalPositiveId(call, u"address_book_id"_s, -1);
    if (!addressBookId) {
        return;
    }

    // The job's canStart() looks at the contact, so the setters have to run before start().
    auto *job = ToolJobBase::create<CreateContactToolJob>(call);
    job->setContact(contact);
    job->setAddressBookId(*addressBookId);
    job->start();
}
