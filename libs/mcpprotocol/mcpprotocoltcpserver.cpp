#include "mcpprotocoltcpserver_p.h"

#include "mcpprotocolhttpconnection_p.h"
#include "mcpprotocoljsonrpc_p.h"
#include "mcpprotocollogging_p.h"
#include "mcpprotocolpeercredentials_p.h"

#include <QSet>
#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{
// Whether the connection comes from a process of the user this server runs as. The server
// hands out the user's personal data, and loopback is open to every account of the machine;
// a connection whose owner cannot be found is refused as well. Each refused uid is logged
// once, so that a process that keeps trying does not fill the log.
bool isOwnUsersConnection(const QTcpSocket &socket)
{
    static QSet<uint> loggedUids;
    static bool loggedUnknown = false;
    const std::optional<uint> uid = McpProtocolPeerCredentials::peerUid(socket);
    if (!uid) {
        if (!loggedUnknown) {
            loggedUnknown = true;
            qCWarning(lcMcpProtocol) << "Refusing a connection from" << socket.peerAddress().toString()
                                     << ": its owner is not listed in the kernel's socket table";
        }
        return false;
    }
    if (*uid == uint(geteuid()))
        return true;
    if (!loggedUids.contains(*uid)) {
        loggedUids.insert(*uid);
        qCWarning(lcMcpProtocol) << "Refusing connections of user id" << *uid << ": only user id" << geteuid()
                                 << "is served";
    }
    return false;
}
} // namespace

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
    if (!isOwnUsersConnection(*socket)) {
        // Not a byte for it: closed before the HTTP server ever sees the socket.
        socket->abort();
        delete socket;
        return;
    }
    if (mConnections >= mLimits.maxConnections && !evictRestingConnection()) {
        qCWarning(lcMcpProtocol) << "Refusing a connection from" << socket->peerAddress().toString() << ":"
                                 << mConnections << "connections are at work";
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
    mCounted.insert(socket, connect(socket, &QObject::destroyed, this, [this, socket]() { release(socket); }));
    // The HTTP server parents this listener to itself in bind(); it is the parser whose
    // handler the watcher cuts off when it refuses a connection.
    new McpProtocolHttpConnection(socket, parent(), mLimits);
    addPendingConnection(socket);
}

void McpProtocolTcpServer::release(QTcpSocket *socket)
{
    const auto it = mCounted.constFind(socket);
    if (it == mCounted.cend())
        return;
    disconnect(*it);
    mCounted.erase(it);
    if (--mConnections == 0)
        Q_EMIT connectionsClosed();
}

bool McpProtocolTcpServer::evictRestingConnection()
{
    // Held connections must not lock real clients out: whoever rests longest (an idle
    // keep-alive, or a head that trickles in) goes first. The newest connections are the
    // last to go, so that a client that just connected gets to send its request.
    QTcpSocket *victim = nullptr;
    qint64 longest = -1;
    for (auto it = mCounted.cbegin(); it != mCounted.cend(); ++it) {
        const McpProtocolHttpConnection *connection = McpProtocolHttpConnection::of(it.key());
        const qint64 resting = connection ? connection->restingMilliseconds() : -1;
        if (resting > longest) {
            longest = resting;
            victim = it.key();
        }
    }
    if (!victim)
        return false;
    qCDebug(lcMcpProtocol) << "Connection limit reached, closing a connection that rested" << longest << "ms";
    // Its slot is free now; the socket itself goes once the HTTP server saw it disconnect.
    release(victim);
    victim->abort();
    return true;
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
