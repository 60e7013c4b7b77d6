#pragma once

class McpProtocolTool;
class QString;

namespace McpProtocolCommonUtils
{
// Adds {"category": {"id": id, "label": label}} to the tool's `_meta`.
void addToolMeta(McpProtocolTool &tool, const QString &id, const QString &label);
} // namespace McpProtocolCommonUtils
