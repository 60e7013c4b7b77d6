/*
 * Checks the arguments of a tool call and creates a mail identity from them. execute() first goes
 * through the arguments that can be refused (addresses, transport, default flag) and only then
 * asks the identity manager for a new identity, so a refused call leaves nothing pending there.
 * The identity is filled in through a reference and stored by commit(); if that fails, rollback()
 * drops it again. The answer gives the name under which the identity was stored and its uoid.
 */
#include "createidentitytool.h"

#include "accountarguments.h"

#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

#include <identity/identitymanager.h>
#include <mime/mimemailbox.h>
#include <transport/transportmanager.h>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;
using Identities::Identity;
using Identities::IdentityManager;

namespace
{
// An empty result means "not given" to the callers, so an argument of blanks counts as left out.
QString textArgument(McpProtocolServerToolCall *call, const QString &name)
{
    return ToolArguments::trimmedString(call->arguments().value(name));
}
} // namespace

McpProtocolTool CreateIdentityTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"email"_s, schemaProperty(u"string"_s, u"Primary email address of the identity"_s));
    properties.insert(u"full_name"_s, schemaProperty(u"string"_s, u"Full name of the sender"_s));
    properties.insert(
        u"identity_name"_s,
        schemaProperty(u"string"_s,
                       u"Name of the identity, made unique if needed. If omitted, the email address is used"_s));
    properties.insert(u"organization"_s, schemaProperty(u"string"_s, u"Organization"_s));
    properties.insert(u"email_aliases"_s,
                      schemaArrayProperty(schemaProperty(u"string"_s, QString()), u"Email aliases"_s));
    properties.insert(u"reply_to"_s, schemaProperty(u"string"_s, u"Reply-To address"_s));
    properties.insert(u"cc"_s, schemaProperty(u"string"_s, u"Address always added as Cc"_s));
    properties.insert(u"bcc"_s, schemaProperty(u"string"_s, u"Address always added as Bcc"_s));
    properties.insert(u"signature"_s, schemaProperty(u"string"_s, u"Plain text signature"_s));
    properties.insert(
        u"transport_id"_s,
        schemaProperty(u"integer"_s,
                       u"Identifier of the mail transport used to send mails (see mail_create_transport)"_s));
    properties.insert(u"set_as_default"_s,
                      schemaProperty(u"boolean"_s, u"Make this identity the default one (default false)"_s));
    // Only email is required, so execute() has to cope with each of the others missing.
    McpProtocolTool tool = createTool(u"mail_create_identity"_s, tr("Create Identity"), u"Create a new mail identity"_s,
                                      McpProtocolToolKind::Additive, properties, {u"email"_s});
    addToolCategory(tool, ToolCategory::Mail);
    return tool;
}

bool CreateIdentityTool::isBareAddress(const QString &text)
{
    const QList<Mime::Mailbox> mailboxes = Mime::Mailbox::listFromString(text);
    if (mailboxes.size() != 1 || !mailboxes.first().name.isEmpty() || mailboxes.first().address != text) {
        return false;
    }
    const qsizetype at = text.indexOf(u'@');
    // Needs exactly one "@" with something on both sides. "a@b" has it at 1 with size 3, and 1 < 2
    // passes; "a@" has it at 1 with size 2, and 1 < 1 fails; "@b" fails with position 0.
    return at > 0 && at == text.lastIndexOf(u'@') && at < text.size() - 1 &&
        std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

void CreateIdentityTool::execute(McpProtocolServerToolCall *call)
{
    const McpProtocolServerToolCall::Arguments arguments = call->arguments();
    const std::optional<QString> email = ToolArguments::readNonEmptyString(call, u"email"_s);
    if (!email) {
        return;
    }
    if (!isBareAddress(*email)) {
        call->finishWithText(tr("Invalid email address \"%1\"").arg(*email), true);
        return;
    }

    QStringList aliases;
    if (!McpProtocolServerToolArguments::readStringList(arguments.value(u"email_aliases"_s), &aliases)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument email_aliases must be an array of strings"));
        return;
    }
    // One bad alias refuses the whole call, instead of creating an identity that silently lacks
    // it.
    for (const QString &alias : std::as_const(aliases)) {
        if (!isBareAddress(alias)) {
            call->finishWithText(tr("Invalid email alias \"%1\"").arg(alias), true);
            return;
        }
    }

    QString transport;
    const QJsonValue transportValue = arguments.value(u"transport_id"_s);
    if (const std::optional<qint64> id = McpProtocolServerToolArguments::integer(transportValue)) {
        // Transport ids are 32-bit: a larger number names no transport (and must not wrap
        // round to one that exists).
        const bool fits = *id >= std::numeric_limits<int>::min() && *id <= std::numeric_limits<int>::max();
        // The range is tested first, so the cast is made only for numbers that fit: 4294967303
        // would otherwise become 7. The false turns off the fallback to the default transport,
        // with which an unknown id could seem to exist.
        if (!fits || !Transports::TransportManager::self()->transportById(int(*id), false).isValid()) {
            call->finishWithText(tr("No mail transport found with id %1").arg(*id), true);
            return;
        }
        // The identity keeps its transport as decimal text. Empty text means that none was given.
        transport = QString::number(*id);
    } else if (McpProtocolServerToolArguments::isProvided(transportValue)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument transport_id must be an integer"));
        return;
    }

    const std::optional<bool> makeDefault = AccountArguments::readOptionalFlag(call, u"set_as_default"_s);
    // Tests whether there is a value, not whether it is true: a flag of false goes on, and no
    // value means that the call has been answered.
    if (!makeDefault) {
        return;
    }

    IdentityManager *manager = IdentityManager::self();
    const QString requestedName = textArgument(call, u"identity_name"_s);
    // A reference to the manager's own new identity, not a copy, so the setters below change what
    // commit() will store.
    Identity &identity = manager->newFromScratch(manager->makeUnique(requestedName.isEmpty() ? *email : requestedName));
    identity.setPrimaryEmailAddress(*email);
    identity.setEmailAliases(aliases);
    // Here and below a setter is called only for text that was given; otherwise the field stays as
    // newFromScratch() left it.
    if (const QString fullName = textArgument(call, u"full_name"_s); !fullName.isEmpty()) {
        identity.setFullName(fullName);
    }
    if (const QString organization = textArgument(call, u"organization"_s); !organization.isEmpty()) {
        identity.setOrganization(organization);
    }
    if (const QString replyTo = textArgument(call, u"reply_to"_s); !replyTo.isEmpty()) {
        identity.setReplyToAddress(replyTo);
    }
    if (const QString cc = textArgument(call, u"cc"_s); !cc.isEmpty()) {
        identity.setCc(cc);
    }
    if (const QString bcc = textArgument(call, u"bcc"_s); !bcc.isEmpty()) {
        identity.setBcc(bcc);
    }
    // Trimmed only to see whether there is a signature at all: its own spacing is kept.
    const QString signature = arguments.value(u"signature"_s).toString();
    if (!signature.trimmed().isEmpty()) {
        identity.setSignature(Identities::Signature{signature, true});
    }
    if (!transport.isEmpty()) {
        identity.setTransport(transport);
    }

    // Noted before commit(), because the stored identity is looked up again by its uoid and the
    // name serves if that lookup finds nothing.
    const quint32 uoid = identity.uoid();
    QString name = identity.identityName();
    // Done before commit(), so that the new identity and its role as the default are stored
    // together.
    if (*makeDefault) {
        manager->setAsDefault(uoid);
    }
    // A failed commit keeps nothing pending: the next call must not store this one by the way.
    if (!manager->commit()) {
        // Fetched before rollback(), so that the answer gives the reason of the failed commit
        // whatever rollback() does to the error text.
        const QString error = manager->errorString();
        manager->rollback();
        call->finishWithText(tr("Creating the identity failed: %1").arg(error), true);
        return;
    }
    // Another program may have taken the name in the meantime; the stored one is the answer.
    const Identity stored = manager->identityForUoid(uoid);
    if (!stored.isNull()) {
        name = stored.identityName();
    }
    call->finishWithText(tr("Identity \"%1\" created (uoid %2)").arg(name, QString::number(uoid)), false);
}
