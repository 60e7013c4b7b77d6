/*
 * Builds what a tool reports about itself when it is listed: name, texts, input schema and
 * behaviour hints. The schema helpers each return one JSON Schema fragment; these are collected in
 * a map keyed by argument name, which createTool takes as its properties. The static functions
 * share no state, so a definition depends on the arguments alone.
 */
#include "mcpprotocolservertool.h"

using namespace Qt::StringLiterals;

McpProtocolServerTool::~McpProtocolServerTool() = default;

McpProtocolTool McpProtocolServerTool::createTool(const QString &name, const QString &title, const QString &description,
                                                  McpProtocolToolKind kind, const QJsonObject &properties,
                                                  const QStringList &required)
{
    McpProtocolTool tool;
    tool.setName(name);
    if (!title.isEmpty())
        tool.setTitle(title);
    tool.setDescription(description);
    // The names in required must match keys of properties, as nothing here compares them. With no
    // required arguments the key is still written, as an empty array.
    tool.setInputSchema(QJsonObject{
        {u"type"_s, u"object"_s},
        {u"properties"_s, properties},
        {u"required"_s, QJsonArray::fromStringList(required)},
    });

    McpProtocolToolAnnotations annotations;
    // Clients of the oldest supported revision only know the title inside the annotations.
    if (!title.isEmpty())
        annotations.setTitle(title);
    // Both hints are always stated: the protocol's defaults (not read-only, destructive)
    // are the cautious ones, and saying "false" explicitly keeps additive tools from
    // looking destructive.
    annotations.setReadOnlyHint(kind == McpProtocolToolKind::ReadOnly);
    annotations.setDestructiveHint(kind == McpProtocolToolKind::Destructive);
    tool.setAnnotations(annotations);
    return tool;
}

QJsonObject McpProtocolServerTool::schemaProperty(const QString &type, const QString &description)
{
    QJsonObject schema{{u"type"_s, type}};
    if (!description.isEmpty())
        schema.insert(u"description"_s, description);
    return schema;
}

QJsonObject McpProtocolServerTool::schemaEnumProperty(const QStringList &values, const QString &description)
{
    QJsonObject schema{{u"type"_s, u"string"_s}, {u"enum"_s, QJsonArray::fromStringList(values)}};
    if (!description.isEmpty())
        schema.insert(u"description"_s, description);
    return schema;
}

QJsonObject McpProtocolServerTool::schemaArrayProperty(const QJsonObject &itemSchema, const QString &description)
{
    // Fragments nest: an itemSchema made by schemaProperty with type "string" and no description
    // gives {"type": "array", "items": {"type": "string"}}.
    QJsonObject schema{{u"type"_s, u"array"_s}, {u"items"_s, itemSchema}};
    if (!description.isEmpty())
        schema.insert(u"description"_s, description);
    return schema;
}
