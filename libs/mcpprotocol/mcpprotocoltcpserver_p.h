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
    // Cuts every open connection (on stop).
    void abortConnections();

protected:
    void incomingConnection(qintptr handle) override;

private:
    McpProtocolServerLimits mLimits;
    int mConnections = 0;
};
