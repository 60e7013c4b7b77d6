/*
 * Checks the arguments of a tool call and creates an SMTP transport from them. execute() turns
 * words into settings with two tables, fills in defaults and asks the transport manager for a new
 * transport once the arguments have passed. From there two paths lead on: with a user name and a
 * password, a job takes over the call, the transport and the password; otherwise addTransport()
 * stores the transport at once and its text is the answer.
 */
#include "createtransporttool.h"

#include "accountarguments.h"
#include "createtransporttooljob.h"

#include <argumentwords.h>
#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

#include <transport/transportmanager.h>

using namespace Qt::StringLiterals;
using Transports::Transport;
using Transports::TransportManager;

namespace
{
using Encryption = Transport::EncryptionMode;
using Authentication = Transport::AuthenticationType;

// The table serves both the schema and the reading of the argument, so a new word works in both.
// The message for an invalid word in execute() spells the three words out and has to be changed by
// hand. "starttls" stands for the mode named TLS here.
const ArgumentWords<Encryption> sEncryptionWords{
    {"none"_L1, Encryption::None},
    {"ssl"_L1, Encryption::SSL},
    {"starttls"_L1, Encryption::TLS},
};

// In this order in the schema and in the error message.
const ArgumentWords<Authentication> sAuthenticationWords{
    {"login"_L1, Authentication::Login},      {"plain"_L1, Authentication::Plain},
    {"cram-md5"_L1, Authentication::CramMD5}, {"digest-md5"_L1, Authentication::DigestMD5},
    {"gssapi"_L1, Authentication::GSSAPI},    {"ntlm"_L1, Authentication::NTLM},
};

// The port for a call that gives none. The numbers are also written in the schema text of port, so
// both must change together.
int defaultPort(Encryption mode)
{
    switch (mode) {
    case Encryption::SSL:
        return 465;
    case Encryption::TLS:
        return 587;
    case Encryption::None:
        // No encryption leaves the switch and gets the 25 below.
        break;
    }
    return 25;
}

// Trimmed and lower-cased, so that "STARTTLS " is a word of the table too.
QString wordArgument(McpProtocolServerToolCall *call, const QString &name)
{
    return ToolArguments::trimmedString(call->arguments().value(name)).toLower();
}
} // namespace

McpProtocolTool CreateTransportTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"name"_s, schemaProperty(u"string"_s, u"Name of the transport. If omitted, the host is used"_s));
    properties.insert(u"host"_s, schemaProperty(u"string"_s, u"Host name of the SMTP server"_s));
    properties.insert(
        u"port"_s,
        schemaProperty(u"integer"_s,
                       u"Port of the SMTP server. If omitted, 465 for ssl, 587 for starttls and 25 otherwise"_s));
    properties.insert(
        u"encryption"_s,
        schemaEnumProperty(sEncryptionWords.words(), u"Encryption used by the connection (default ssl)"_s));
    properties.insert(
        u"user_name"_s,
        schemaProperty(u"string"_s, u"User name used to authenticate. If omitted, no authentication is used"_s));
    properties.insert(u"password"_s,
                      schemaProperty(u"string"_s, u"Password used to authenticate, stored in the wallet"_s));
    properties.insert(u"authentication_type"_s,
                      schemaEnumProperty(sAuthenticationWords.words(),
                                         u"Authentication method, used only with user_name (default plain)"_s));
    properties.insert(u"set_as_default"_s,
                      schemaProperty(u"boolean"_s, u"Make this transport the default one (default false)"_s));
    // Only host is required; the defaults named in the texts above are applied in execute().
    McpProtocolTool tool = createTool(u"mail_create_transport"_s, tr("Create Mail Transport"),
                                      u"Create a new SMTP mail transport (outgoing mail server account)"_s,
                                      McpProtocolToolKind::Additive, properties, {u"host"_s});
    addToolCategory(tool, ToolCategory::Mail);
    return tool;
}

void CreateTransportTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<QString> host = ToolArguments::readNonEmptyString(call, u"host"_s);
    if (!host) {
        return;
    }

    const QString encryptionWord = wordArgument(call, u"encryption"_s);
    // A left-out word means ssl. A word that is not in the table gives no value and is refused,
    // not replaced by the default.
    const std::optional<Encryption> encryption =
        encryptionWord.isEmpty() ? Encryption::SSL : sEncryptionWords.value(encryptionWord);
    if (!encryption) {
        call->finishWithText(tr("Invalid encryption \"%1\", expected none, ssl or starttls").arg(encryptionWord), true);
        return;
    }

    // Comes after the encryption because the default depends on it: "STARTTLS " is read as
    // starttls and gives 587, unless the call names a port.
    int port = defaultPort(*encryption);
    const QJsonValue portValue = call->arguments().value(u"port"_s);
    if (const std::optional<qint64> number = McpProtocolServerToolArguments::integer(portValue)) {
        // Compared as a 64-bit number, before the cast to int: 1 and 65535 pass, 0 and 65536 are
        // refused, and a huge number cannot wrap round into the range.
        if (*number < 1 || *number > 65535) {
            ToolArguments::finishWithArgumentError(call, tr("Argument port must be between 1 and 65535"));
            return;
        }
        port = int(*number);
    } else if (McpProtocolServerToolArguments::isProvided(portValue)) {
        ToolArguments::finishWithArgumentError(call, tr("Argument port must be an integer"));
        return;
    }

    // Checked even without a user name, so that a mistyped word never goes unnoticed.
    const QString authenticationWord = wordArgument(call, u"authentication_type"_s);
    // As with the encryption, a left-out word takes the default, here plain, and an unknown one is
    // an error. The message takes its words from the table.
    const std::optional<Authentication> authentication =
        authenticationWord.isEmpty() ? Authentication::Plain : sAuthenticationWords.value(authenticationWord);
    if (!authentication) {
        call->finishWithText(tr("Invalid authentication_type \"%1\", expected one of: %2")
                                 .arg(authenticationWord, sAuthenticationWords.words().join(u", "_s)),
                             true);
        return;
    }

    const std::optional<bool> makeDefault = AccountArguments::readOptionalFlag(call, u"set_as_default"_s);
    // No value means that the flag had a wrong type and the call is already finished; a flag of
    // false goes on.
    if (!makeDefault) {
        return;
    }

    const QString name = ToolArguments::trimmedString(call->arguments().value(u"name"_s));
    const QString userName = ToolArguments::trimmedString(call->arguments().value(u"user_name"_s));
    // Exactly as typed: blanks may belong to a password.
    const QString password = call->arguments().value(u"password"_s).toString();

    // Asked for only after the checks, since an id handed out is not used again: a refused call
    // takes none. The result is invalid if the manager cannot hand out an id, for instance because
    // its file cannot be read.
    Transport transport = TransportManager::self()->createTransport();
    if (!transport.isValid()) {
        call->finishWithText(tr("Creating the mail transport failed: %1").arg(TransportManager::self()->errorString()),
                             true);
        return;
    }
    transport.setIdentifier(u"SMTP"_s);
    // The host serves as the name if none was given. It need not be free, as adding the transport
    // makes the name unique.
    transport.setName(name.isEmpty() ? *host : name);
    transport.setHost(*host);
    transport.setPort(port);
    transport.setEncryption(*encryption);
    // A password without a user name has nobody to authenticate: it is dropped.
    if (!userName.isEmpty()) {
        transport.setRequiresAuthentication(true);
        transport.setUserName(userName);
        transport.setAuthenticationType(*authentication);
        // A user name without a password still sets up authentication, but there is nothing to
        // store, so the transport is added at once below.
        if (!password.isEmpty()) {
            // Set before the job gets the transport, so that the setting is part of what is handed
            // over.
            transport.setStorePassword(true);
            auto *job = ToolJobBase::create<CreateTransportToolJob>(call);
            job->setTransport(transport, *makeDefault);
            job->setPassword(password);
            // Started last, when the job has both the transport and the password. The return keeps
            // the code below from adding the transport and answering the call a second time.
            job->start();
            return;
        }
    }
    bool failed = false;
    const QString answer = addTransport(transport, *makeDefault, &failed);
    call->finishWithText(answer, failed);
}

// Stores the transport and gives the text of the answer. It sets failed on both paths, so the
// pointer must not be null. The transport is a copy, so a name changed by the manager shows in the
// answer but not in the caller's object.
QString CreateTransportTool::addTransport(Transport transport, bool makeDefault, bool *failed)
{
    TransportManager *manager = TransportManager::self();
    *failed = !manager->addTransport(transport, makeDefault);
    if (*failed) {
        return tr("Creating the mail transport failed: %1").arg(manager->errorString());
    }
    // Uses the name after adding: if "smtp.example.org" was taken, the answer says
    // "smtp.example.org (2)". Name and id go into one arg() call, so a "%2" in the name is left
    // alone.
    return tr("Transport \"%1\" created (id %2)").arg(transport.name(), QString::number(transport.id()));
}
