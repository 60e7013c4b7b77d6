#include "mcpprotocolservertoolcall.h"

McpProtocolServerToolCall::McpProtocolServerToolCall(const QString &name, const Arguments &arguments, QObject *parent)
    : QObject(parent)
    , mName(name)
    , mArguments(arguments)
{ }

McpProtocolServerToolCall::~McpProtocolServerToolCall() = default;

QString McpProtocolServerToolCall::name() const
{
    return mName;
}

McpProtocolServerToolCall::Arguments McpProtocolServerToolCall::arguments() const
{
    return mArguments;
}

bool McpProtocolServerToolCall::isFinished() const
{
    return mFinished || mCancelled;
}

bool McpProtocolServerToolCall::isCancelled() const
{
    return mCancelled;
}

void McpProtocolServerToolCall::finishWithText(const QString &text, bool isError)
{
    // One result per call: a tool that answers twice, or after the client cancelled, is
    // ignored rather than producing a second (or unwanted) response.
    if (isFinished())
        return;
    mFinished = true;
    Q_EMIT finished(text, isError);
}

void McpProtocolServerToolCall::cancel()
{
    if (isFinished())
        return;
    mCancelled = true;
    Q_EMIT cancelled();
}
