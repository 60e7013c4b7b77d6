/*
 * Tags a tool with a category by changing a copy of its metadata and setting that back.
 */
#include "mcpprotocolcommonutils.h"

#include "mcpprotocoltool.h"

using namespace Qt::StringLiterals;

void McpProtocolCommonUtils::addToolMeta(McpProtocolTool &tool, const QString &id, const QString &label)
{
    QJsonObject meta = tool.meta();
    // Other keys stay; an existing "category" is replaced.
    meta.insert(u"category"_s, QJsonObject{{u"id"_s, id}, {u"label"_s, label}});
    tool.setMeta(meta);
}
