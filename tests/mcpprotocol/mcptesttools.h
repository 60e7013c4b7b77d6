#pragma once

#include <mcpprotocol/mcpprotocolservertool.h>

#include <QString>

// Tools for exercising the library from tests and from mcp-test-server.

// Answers with its arguments as compact JSON text (keys sorted), never an error.
class EchoTool : public McpProtocolServerTool
{
public:
    explicit EchoTool(const QString &name = QStringLiteral("echo"));
    McpProtocolTool definition() const override;
    void handleCall(McpProtocolServerToolCall *call) override;

private:
    QString mName;
};

// Answers "slept <ms> ms" after `ms` milliseconds (default 1000); a cancelled call never
// answers and writes "cancelled <tool name>" to stderr.
class SlowTool : public McpProtocolServerTool
{
public:
    McpProtocolTool definition() const override;
    void handleCall(McpProtocolServerToolCall *call) override;
};

// Answers with isError true and the text of its `message` argument (default "error requested").
class ErrorTool : public McpProtocolServerTool
{
public:
    McpProtocolTool definition() const override;
    void handleCall(McpProtocolServerToolCall *call) override;
};
