/*
 * Writes a tool's category as a nested JSON object under one metadata key.
 */
#include "toolmeta.h"

#include <mcpprotocol/mcpprotocoltool.h>

using namespace Qt::StringLiterals;

void McpProtocolCommonUtils::addToolMeta(McpProtocolTool &tool, const QString &id, const QString &label)
{
    tool.setMetaValue(u"category"_s, QJsonObject{{u"id"_s, id}, {u"label"_s, label}});
}
