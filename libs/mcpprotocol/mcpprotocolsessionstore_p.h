#pragma once

#include "mcpprotocolserverlimits.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTimer>

class McpProtocolSession;

// The live sessions: created at initialize, found by the Mcp-Session-Id header, ended by
// DELETE, by expiry, by eviction when the store is full, or all at once by clear().
class McpProtocolSessionStore : public QObject
{
    Q_OBJECT
public:
    explicit McpProtocolSessionStore(QObject *parent = nullptr);
    ~McpProtocolSessionStore() override;

    void setLimits(const McpProtocolServerLimits &limits);

    // A new session, or nullptr when the store is full of sessions at work (see
    // McpProtocolServerLimits).
    McpProtocolSession *create(const QString &protocolVersion);
    McpProtocolSession *find(const QByteArray &id) const;
    // Ends the session: sessionEnding is emitted, then the session is deleted later.
    void end(McpProtocolSession *session);
    void clear();
    int count() const { return int(mSessions.size()); }

    // A fresh id: 256 bits from the operating system's cryptographic source, in hex.
    static QByteArray generateId();

Q_SIGNALS:
    // The session is about to go; its calls in flight are to be dropped.
    void sessionEnding(McpProtocolSession *session);

private:
    void expireIdle();
    McpProtocolSession *leastRecentlyUsedAtRest() const;

    McpProtocolServerLimits mLimits;
    QHash<QByteArray, McpProtocolSession *> mSessions;
    QTimer mExpiryTimer;
};
