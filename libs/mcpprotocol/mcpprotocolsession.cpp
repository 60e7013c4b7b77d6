#include "mcpprotocolsession_p.h"

McpProtocolSession::McpProtocolSession(const QByteArray &id, const QString &protocolVersion, QObject *parent)
    : QObject(parent)
    , mId(id)
    , mProtocolVersion(protocolVersion)
{
    touch();
}

McpProtocolSession::~McpProtocolSession() = default;

void McpProtocolSession::touch()
{
    // One thread serves all sessions, so a plain counter orders their uses.
    static quint64 sUseCounter = 0;
    mUseStamp = ++sUseCounter;
    mLastUse.start();
}

qint64 McpProtocolSession::idleMilliseconds() const
{
    return mLastUse.elapsed();
}

void McpProtocolSession::callStarted()
{
    ++mPendingCalls;
    mLastCall.start();
}

void McpProtocolSession::callEnded()
{
    if (mPendingCalls > 0)
        --mPendingCalls;
    // A long call must not make the session look idle the moment it ends.
    touch();
}
