/*
 * Publishes mail_create and turns one call into the fields of a draft for a CreateMailToolJob. The
 * arguments are checked in a fixed order, and the first bad one answers the call, so a call with
 * several mistakes reports just one of them. The job is created after the last check and receives
 * plain values, with 0 as the identity when the caller named none.
 */
#include "createmailtool.h"

#include "createmailtooljob.h"

#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

using namespace Qt::StringLiterals;

McpProtocolTool CreateMailTool::definition() const
{
    const QJsonObject stringItems = schemaProperty(u"string"_s, QString());
    QJsonObject properties;
    properties.insert(u"subject"_s, schemaProperty(u"string"_s, u"Subject of the mail"_s));
    properties.insert(u"to"_s, schemaArrayProperty(stringItems, u"Recipient addresses"_s));
    properties.insert(u"cc"_s, schemaArrayProperty(stringItems, u"Carbon copy addresses"_s));
    properties.insert(u"bcc"_s, schemaArrayProperty(stringItems, u"Blind carbon copy addresses"_s));
    properties.insert(u"body"_s, schemaProperty(u"string"_s, u"Plain text message of the mail"_s));
    properties.insert(u"identity"_s,
                      schemaProperty(u"integer"_s,
                                     u"Identity uoid used by the mail (see mail_list_identities). If omitted, the "
                                     "default identity is used"_s));
    // Only the subject is required, so a draft may be created without recipients or text. The
    // description points to the tools that supply the identity and open the draft, as this one
    // does not send.
    McpProtocolTool tool = createTool(
        u"mail_create"_s, tr("Create Mail"),
        u"Create a new mail and store it in the default Drafts folder, the mail is not sent. Use mail_edit to open it "
        "in a Quillo composer. Use mail_list_identities to get the identity identifier."_s,
        McpProtocolToolKind::Additive, properties, {u"subject"_s});
    addToolCategory(tool, ToolCategory::Mail);
    return tool;
}

void CreateMailTool::execute(McpProtocolServerToolCall *call)
{
    const McpProtocolServerToolCall::Arguments arguments = call->arguments();

    // An empty subject is refused like a missing one, and the call ends before the other arguments
    // are looked at.
    const std::optional<QString> subject = ToolArguments::readNonEmptyString(call, u"subject"_s);
    if (!subject) {
        return;
    }

    // The addresses go into the draft as given: the composer is where they are checked.
    QStringList to;
    // Each list is read and reported separately, so that the error text names the argument at
    // fault.
    if (!McpProtocolServerToolArguments::readStringList(arguments.value(u"to"_s), &to)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument to must be an array of strings"));
        return;
    }
    QStringList cc;
    if (!McpProtocolServerToolArguments::readStringList(arguments.value(u"cc"_s), &cc)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument cc must be an array of strings"));
        return;
    }
    QStringList bcc;
    if (!McpProtocolServerToolArguments::readStringList(arguments.value(u"bcc"_s), &bcc)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument bcc must be an array of strings"));
        return;
    }

    const QJsonValue body = arguments.value(u"body"_s);
    // A body that is neither a string nor absent is refused. Without this test toString() below
    // would turn a number such as 5 into an empty text, and the draft would silently lose its
    // message.
    if (!body.isString() && McpProtocolServerToolArguments::isProvided(body)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument body must be a string"));
        return;
    }

    // 0 stands for "not given" and leaves the choice to the default identity. That is why an
    // explicit 0 is refused below along with the negative numbers: it would look the same as an
    // omitted argument.
    qint64 identity = 0;
    const QJsonValue identityValue = arguments.value(u"identity"_s);
    // Three outcomes: 7 is used as it is, -1 is an integer but not positive, and a value such as
    // "work" is provided but no integer, which gets its own error text. An omitted identity passes
    // both branches and stays 0.
    if (const std::optional<qint64> number = McpProtocolServerToolArguments::integer(identityValue)) {
        if (*number <= 0) {
            ToolArguments::finishWithArgumentError(call, tr("Argument identity must be a positive integer"));
            return;
        }
        identity = *number;
    } else if (McpProtocolServerToolArguments::isProvided(identityValue)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument identity must be an integer"));
        return;
    }

    auto *job = ToolJobBase::create<CreateMailToolJob>(call);
    job->setSubject(*subject);
    job->setTo(to);
    job->setCc(cc);
    job->setBcc(bcc);
    job->setIdentity(identity);
    // For an omitted body toString() gives an empty string, so the job needs no separate case for
    // it.
    job->setBody(body.toString());
    job->start();
}
