#pragma once

#include <mcpprotocol/mcpprotocolservertoolcall.h>

#include <QString>

#include <optional>

// Argument checks that the account tools share (see ToolArguments for the rest).
namespace AccountArguments
{
// An optional JSON boolean: absent (null) gives false; any other value that is not a
// boolean finishes the call with "Argument %1 must be a boolean".
std::optional<bool> readOptionalFlag(McpProtocolServerToolCall *call, const QString &name);
} // namespace AccountArguments
