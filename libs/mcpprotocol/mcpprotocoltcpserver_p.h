#pragma once

#include "mcpprotocolserverlimits.h"

#include <QTcpServer>

// The listening socket under the HTTP server. Each accepted connection gets its
// McpProtocolHttpConnection watcher before the HTTP server sees it; connections beyond the
// limit are answered 503 and closed.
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
    McpProtocolServerLimits mLimits;
    int mConnections = 0;
};
