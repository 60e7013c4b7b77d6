#pragma once

#include "toolcategory.h"

#include <mcpprotocol/mcpprotocolservertool.h>
#include <mcpprotocol/mcpprotocolservertoolcall.h>

#include <QCoreApplication>

#include <chrono>
#include <optional>

// The base of every tool. handleCall() is the confirmation gate: tools that only read run
// at once; tools that add, change or delete data first ask the user through a desktop
// notification while AskModify is on, and run only after "Accept".
class ToolBase : public McpProtocolServerTool
{
    Q_DECLARE_TR_FUNCTIONS(ToolBase)
public:
    ToolBase() = default;
    ~ToolBase() override;

    McpProtocolTool definition() const override = 0;
    void handleCall(McpProtocolServerToolCall *call) final;

    // The rich-text summary of a call's arguments shown in the confirmation notification:
    // one "name: value" line per argument, in the map's order; the value of an argument
    // named password is masked.
    static QString argumentSummary(const McpProtocolServerToolCall::Arguments &arguments);

    // True while a confirmation notification waits for its answer.
    static bool isConfirmationPending();

    // How long a confirmation waits before it counts as refused (60 s). Tests shorten it.
    static std::chrono::milliseconds confirmationTimeout();
    static void setConfirmationTimeout(std::chrono::milliseconds timeout);

protected:
    // The tool's own handler, called once the call passed the gate.
    virtual void execute(McpProtocolServerToolCall *call) = 0;

    static void addToolCategory(McpProtocolTool &tool, ToolCategory category);
    // For tools whose repeated call with the same arguments changes nothing more (an
    // update, a deletion): sets the idempotent hint on the annotations createTool() made.
    static void markIdempotent(McpProtocolTool &tool);

private:
    bool isReadOnly() const;
    void askConfirmation(McpProtocolServerToolCall *call, const McpProtocolTool &definition);

    // Whether the definition says the tool only reads; a definition never changes, and
    // building one costs more than a quick call's own work.
    mutable std::optional<bool> mReadOnly;
};
