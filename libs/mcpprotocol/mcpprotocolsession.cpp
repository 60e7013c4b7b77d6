#include "mcpprotocolsession_p.h"

McpProtocolSession::McpProtocolSession(const QByteArray &id, const QString &protocolVersion, QObject *parent)
    : QObject(parent)
    , mId(id)
    , mProtocolVersion(protocolVersion)
{
    mLastUse.start();
}

McpProtocolSession::~McpProtocolSession() = default;

void McpProtocolSession::touch()
{
    mLastUse.restart();
}

qint64 McpProtocolSession::idleMilliseconds() const
{
    return mLastUse.elapsed();
}

void McpProtocolSession::callStarted()
{
    ++mPendingCalls;
}

void McpProtocolSession::callEnded()
{
    if (mPendingCalls > 0)
        --mPendingCalls;
    // A long call must not make the session look idle the moment it ends.
    touch();
}
