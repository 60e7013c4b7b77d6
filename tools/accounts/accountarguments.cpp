/*
 * Reads an optional boolean argument with three outcomes: the given flag, false if it is left out,
 * or no value once the call has been finished with an error, after which the caller must return
 * without answering again.
 */
#include "accountarguments.h"

#include <toolarguments.h>

#include <mcpprotocol/mcpprotocolservertoolarguments.h>

#include <QCoreApplication>

std::optional<bool> AccountArguments::readOptionalFlag(McpProtocolServerToolCall *call, const QString &name)
{
    const QJsonValue value = call->arguments().value(name);
    if (const std::optional<bool> flag = McpProtocolServerToolArguments::boolean(value)) {
        return flag;
    }
    if (McpProtocolServerToolArguments::isProvided(value)) {
        ToolArguments::finishWithArgumentError(
            call, QCoreApplication::translate("AccountArguments", "Argument %1 must be a boolean").arg(name));
        return std::nullopt;
    }
    return false;
}
