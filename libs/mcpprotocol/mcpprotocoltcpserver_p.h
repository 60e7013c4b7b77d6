#pragma once

#include "mcpprotocolserverlimits.h"

#include <QHash>
#include <QTcpServer>

// The listening socket under the HTTP server. Each accepted connection gets its
// McpProtocolHttpConnection watcher before the HTTP server sees it. At the limit, a new
// connection takes the place of the one that has rested longest (see
// McpProtocolServerLimits); when all are at work it is answered 503 and closed.
class McpProtocolTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit McpProtocolTcpServer(const McpProtocolServerLimits &limits, QObject *parent = nullptr);
    ~McpProtocolTcpServer() override;

    int connectionCount() const { return mConnections; }
    // Lets every open connection go once it is idle (on stop; see
    // McpProtocolHttpConnection::retire). Call close() first, so that no new ones come.
    void retireConnections();

Q_SIGNALS:
    // The last open connection went away.
    void connectionsClosed();

protected:
    void incomingConnection(qintptr handle) override;

private:
    // Closes the connection that has rested longest; false when every one is at work.
    bool evictRestingConnection();
    void release(QTcpSocket *socket);

    McpProtocolServerLimits mLimits;
    // The open connections counted against the limit, with the hook that releases each.
    QHash<QTcpSocket *, QMetaObject::Connection> mCounted;
    int mConnections = 0;
};
