#pragma once

#include "mcpprotocoltool.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

class McpProtocolServerToolCall;

// A tool offered by the server. The protocol manager owns its tools (addTool), asks
// each for its definition when listing and hands every call of it to handleCall.
class McpProtocolServerTool
{
public:
    McpProtocolServerTool() = default;
    virtual ~McpProtocolServerTool();
    Q_DISABLE_COPY_MOVE(McpProtocolServerTool)

    // The definition, built afresh at each call.
    virtual McpProtocolTool definition() const = 0;

    // Handles one call. The call object belongs to the library; the tool answers through
    // call->finishWithText(), at once or later from the event loop.
    virtual void handleCall(McpProtocolServerToolCall *call) = 0;

    // Builds a definition with annotations derived from the kind: readOnlyHint is true
    // exactly for ReadOnly, destructiveHint is true exactly for Destructive.
    static McpProtocolTool createTool(const QString &name, const QString &title, const QString &description,
                                      McpProtocolToolKind kind, const QJsonObject &properties,
                                      const QStringList &required);

    // JSON Schema fragments for the property map of createTool.
    static QJsonObject schemaProperty(const QString &type, const QString &description);
    static QJsonObject schemaEnumProperty(const QStringList &values, const QString &description);
    static QJsonObject schemaArrayProperty(const QJsonObject &itemSchema, const QString &description);
};
