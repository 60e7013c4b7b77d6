#include "mcpprotocoltcpserver_p.h"

#include "mcpprotocolhttpconnection_p.h"
#include "mcpprotocoljsonrpc_p.h"
#include "mcpprotocollogging_p.h"

#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

McpProtocolTcpServer::McpProtocolTcpServer(const McpProtocolServerLimits &limits, QObject *parent)
    : QTcpServer(parent)
    , mLimits(limits)
{ }

McpProtocolTcpServer::~McpProtocolTcpServer() = default;

void McpProtocolTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    if (mConnections >= mLimits.maxConnections) {
        qCWarning(lcMcpProtocol) << "Refusing a connection from" << socket->peerAddress().toString() << ":"
                                 << mConnections << "connections are open";
        const QByteArray body = McpProtocolJsonRpc::serialize(McpProtocolJsonRpc::error(
            QJsonValue::Null, McpProtocolJsonRpc::ServerError, u"Too many open connections"_s));
        socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        // A client that does not read its refusal must not keep the socket.
        QTimer::singleShot(1000, socket, [socket]() { socket->abort(); });
        return;
    }
    // Late answers go out as several small writes (stream head, event, end chunk); with
    // Nagle's algorithm and the client's delayed acknowledgement one of them would wait
    // about 40 ms.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    ++mConnections;
    connect(socket, &QObject::destroyed, this, [this]() {
        if (--mConnections == 0)
            Q_EMIT connectionsClosed();
    });
    // The HTTP server parents this listener to itself in bind(); it is the parser whose
    // handler the watcher cuts off when it refuses a connection.
    new McpProtocolHttpConnection(socket, parent(), mLimits);
    addPendingConnection(socket);
}

void McpProtocolTcpServer::retireConnections()
{
    const QList<QTcpSocket *> sockets = findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (QTcpSocket *socket : sockets) {
        if (McpProtocolHttpConnection *connection = McpProtocolHttpConnection::of(socket))
            connection->retire();
        else
            socket->abort(); // a refused one, on its way out anyway
    }
}
