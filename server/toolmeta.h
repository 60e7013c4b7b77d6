#pragma once

class McpProtocolTool;
class QString;

// The tool category, this program's convention for grouping its tools in a client: the MCP
// library carries it as opaque `_meta` and knows nothing of it.
namespace McpProtocolCommonUtils
{
// Sets {"category": {"id": id, "label": label}} in the tool's `_meta`, keeping its other keys.
void addToolMeta(McpProtocolTool &tool, const QString &id, const QString &label);
} // namespace McpProtocolCommonUtils
