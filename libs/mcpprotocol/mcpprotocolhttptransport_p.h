#pragma once

#include "mcpprotocolserverlimits.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QPointer>
#include <QStringList>

class McpProtocolHttpReply;
class McpProtocolServer;
class McpProtocolSessionStore;
class McpProtocolTcpServer;

// The MCP endpoint over HTTP: one path that takes POST (JSON-RPC messages), refuses GET
// (no server-initiated stream is offered) and takes DELETE (ends the session). It checks
// Host, Origin, Accept, Content-Type, the session id and the protocol version header,
// parses the body and hands the messages to the protocol object, which answers through
// the request's McpProtocolHttpReply.
class McpProtocolHttpTransport : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Config
    {
        QString path;
        // Accepted in the Host header besides the loopback names.
        QString host;
        // Normalized origins accepted besides the loopback ones.
        QStringList allowedOrigins;
        McpProtocolServerLimits limits;
    };

    McpProtocolHttpTransport(McpProtocolServer *protocol, McpProtocolSessionStore *sessions, const Config &config,
                             QObject *parent = nullptr);
    ~McpProtocolHttpTransport() override;

    // Listens on every address at one port (the first address picks it when port is 0);
    // the first address must succeed, later ones (the IPv6 twin of "localhost") may fail.
    bool listen(const QList<QHostAddress> &addresses, quint16 port, QString *errorMessage);
    quint16 port() const;
    // Stops listening and cuts every connection.
    void shutdown();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // What is needed of a request after the parser moved on to the next one.
    struct Request
    {
        QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
        QString path;
        QHash<QByteArray, QByteArray> headers; // lower-case names, repeated fields joined
        QByteArray body;
        QByteArray header(const QByteArray &name) const { return headers.value(name); }
    };

    void process(const Request &request, McpProtocolHttpReply *reply);
    void handlePost(const Request &request, McpProtocolHttpReply *reply);
    void handleDelete(const Request &request, McpProtocolHttpReply *reply);

    QPointer<McpProtocolServer> mProtocol;
    QPointer<McpProtocolSessionStore> mSessions;
    Config mConfig;
    QList<McpProtocolTcpServer *> mListeners;
};
