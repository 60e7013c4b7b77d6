#include "mcpprotocolhttptransport_p.h"

#include "mcpprotocolhttpconnection_p.h"
#include "mcpprotocolhttppolicy_p.h"
#include "mcpprotocolhttpreply_p.h"
#include "mcpprotocoljsonrpc_p.h"
#include "mcpprotocollogging_p.h"
#include "mcpprotocolserver_p.h"
#include "mcpprotocolsession_p.h"
#include "mcpprotocolsessionstore_p.h"
#include "mcpprotocoltcpserver_p.h"
#include "mcpprotocolversion_p.h"

#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

using namespace Qt::StringLiterals;
using Status = QHttpServerResponder::StatusCode;
namespace JsonRpc = McpProtocolJsonRpc;

McpProtocolHttpTransport::McpProtocolHttpTransport(McpProtocolServer *protocol, McpProtocolSessionStore *sessions,
                                                   const Config &config, QObject *parent)
    : QAbstractHttpServer(parent)
    , mProtocol(protocol)
    , mSessions(sessions)
    , mConfig(config)
{ }

McpProtocolHttpTransport::~McpProtocolHttpTransport() = default;

bool McpProtocolHttpTransport::listen(const QList<QHostAddress> &addresses, quint16 port, QString *errorMessage)
{
    for (const QHostAddress &address : addresses) {
        auto *listener = new McpProtocolTcpServer(mConfig.limits);
        if (!listener->listen(address, port)) {
            const QString error = listener->errorString();
            delete listener;
            if (mListeners.isEmpty()) {
                if (errorMessage)
                    *errorMessage = u"Cannot listen on %1 port %2: %3"_s.arg(address.toString()).arg(port).arg(error);
                return false;
            }
            qCDebug(lcMcpProtocol) << "Not listening on" << address.toString() << ":" << error;
            continue;
        }
        port = listener->serverPort();
        bind(listener);
        mListeners.append(listener);
    }
    return !mListeners.isEmpty();
}

quint16 McpProtocolHttpTransport::port() const
{
    return mListeners.isEmpty() ? 0 : mListeners.constFirst()->serverPort();
}

void McpProtocolHttpTransport::shutdown()
{
    for (McpProtocolTcpServer *listener : std::as_const(mListeners)) {
        listener->close();
        listener->abortConnections();
    }
}

bool McpProtocolHttpTransport::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    McpProtocolHttpConnection *connection = McpProtocolHttpConnection::of(socket);
    if (!connection) {
        // Every socket comes from our listener, which attaches a watcher first.
        socket->abort();
        return true;
    }
    connection->requestParsed();
    if (connection->isRefused())
        return true;

    Request copy;
    copy.method = request.method();
    copy.path = request.url().path();
    copy.body = request.body();
    const QList<QPair<QByteArray, QByteArray>> headers = request.headers();
    for (const auto &[name, value] : headers) {
        QByteArray &slot = copy.headers[name.toLower()];
        slot = slot.isEmpty() ? value : slot + ", " + value;
    }
    const bool closeConnection = copy.header("connection").toLower().contains("close");

    // The responder only keeps the socket and a reference to the parser's request object,
    // which lives as long as the socket; the reply checks the socket before every write.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    connection->schedule([this, connection, responder, copy, closeConnection]() {
        auto *reply = new McpProtocolHttpReply(connection, std::move(*responder), closeConnection);
        reply->setHeadOnly(copy.method == QHttpServerRequest::Method::Head);
        process(copy, reply);
    });
    return true;
}

void McpProtocolHttpTransport::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // handleRequest() takes every request; this only answers should that ever change.
    makeResponder(request, socket).write(Status::NotFound);
}

void McpProtocolHttpTransport::process(const Request &request, McpProtocolHttpReply *reply)
{
    // DNS rebinding: a web page can make a browser send requests to a name that resolves
    // to this machine. The browser then sends that foreign name as Host (and its page as
    // Origin), so both are checked before anything else.
    const QByteArray host = request.header("host");
    if (host.isEmpty()) {
        reply->sendError(Status::BadRequest, JsonRpc::ServerError, u"Missing Host header"_s);
        return;
    }
    if (!McpProtocolHttpPolicy::isAllowedHost(host, mConfig.host)) {
        qCInfo(lcMcpProtocol) << "Refusing request for host" << host;
        reply->sendError(Status::Forbidden, JsonRpc::ServerError, u"Host not allowed"_s);
        return;
    }
    if (request.headers.contains("origin") &&
        !McpProtocolHttpPolicy::isAllowedOrigin(request.header("origin"), mConfig.allowedOrigins)) {
        qCInfo(lcMcpProtocol) << "Refusing request from origin" << request.header("origin");
        reply->sendError(Status::Forbidden, JsonRpc::ServerError, u"Origin not allowed"_s);
        return;
    }
    if (request.path != mConfig.path) {
        reply->sendError(Status::NotFound, JsonRpc::ServerError, u"Not found"_s);
        return;
    }
    if (request.body.size() > mConfig.limits.maxBodySize) {
        // A chunked body is only measured exactly once decoded.
        reply->sendError(Status::PayloadTooLarge, JsonRpc::ServerError,
                         u"The request body is larger than %1 bytes"_s.arg(mConfig.limits.maxBodySize));
        return;
    }

    switch (request.method) {
    case QHttpServerRequest::Method::Post:
        handlePost(request, reply);
        return;
    case QHttpServerRequest::Method::Delete:
        handleDelete(request, reply);
        return;
    default:
        // GET included: the server sends nothing unasked, so it offers no stream to listen to.
        reply->sendError(Status::MethodNotAllowed, JsonRpc::ServerError, u"Method not allowed"_s,
                         {{"Allow", "POST, DELETE"}});
        return;
    }
}

void McpProtocolHttpTransport::handlePost(const Request &request, McpProtocolHttpReply *reply)
{
    const QByteArray accept = request.header("accept");
    if (!McpProtocolHttpPolicy::accepts(accept, "application/json") ||
        !McpProtocolHttpPolicy::accepts(accept, "text/event-stream")) {
        reply->sendError(Status::NotAcceptable, JsonRpc::ServerError,
                         u"The client must accept both application/json and text/event-stream"_s);
        return;
    }
    if (McpProtocolHttpPolicy::mediaTypeEssence(request.header("content-type")) != "application/json") {
        reply->sendError(Status::UnsupportedMediaType, JsonRpc::ServerError, u"The body must be application/json"_s);
        return;
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        reply->sendError(Status::BadRequest, JsonRpc::ParseError, u"Parse error: %1"_s.arg(parseError.errorString()));
        return;
    }
    const QJsonValue payload = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());

    // Only initialize comes without a session; it opens one.
    const bool initialize = document.isObject() && document.object().value(u"method"_s) == QJsonValue(u"initialize"_s);
    McpProtocolSession *session = nullptr;
    QString version;
    if (!initialize) {
        const QByteArray sessionId = request.header("mcp-session-id");
        if (sessionId.isEmpty()) {
            reply->sendError(Status::BadRequest, JsonRpc::ServerError, u"Missing Mcp-Session-Id header"_s);
            return;
        }
        session = mSessions ? mSessions->find(sessionId) : nullptr;
        if (!session) {
            reply->sendError(Status::NotFound, JsonRpc::ServerError, u"Unknown or ended session"_s);
            return;
        }
        session->touch();
        const QString versionHeader = QString::fromLatin1(request.header("mcp-protocol-version"));
        if (!versionHeader.isEmpty() && !McpProtocolVersion::isSupported(versionHeader)) {
            reply->sendError(Status::BadRequest, JsonRpc::ServerError,
                             u"Unsupported MCP-Protocol-Version: %1"_s.arg(versionHeader));
            return;
        }
        // Without the header the version agreed at initialize tells which rules apply.
        version = versionHeader.isEmpty() ? session->protocolVersion() : versionHeader;
    }

    if (document.isArray()) {
        if (!McpProtocolVersion::allowsBatches(version)) {
            reply->sendError(Status::BadRequest, JsonRpc::InvalidRequest,
                             u"Batches are not part of protocol version %1"_s.arg(version));
            return;
        }
        if (document.array().isEmpty()) {
            reply->sendError(Status::BadRequest, JsonRpc::InvalidRequest, u"Empty batch"_s);
            return;
        }
    }
    if (!mProtocol) {
        reply->sendError(Status::ServiceUnavailable, JsonRpc::ServerError, u"Server is stopping"_s);
        return;
    }
    mProtocol->handleMessages(session, payload, reply);
}

void McpProtocolHttpTransport::handleDelete(const Request &request, McpProtocolHttpReply *reply)
{
    const QByteArray sessionId = request.header("mcp-session-id");
    if (sessionId.isEmpty()) {
        reply->sendError(Status::BadRequest, JsonRpc::ServerError, u"Missing Mcp-Session-Id header"_s);
        return;
    }
    McpProtocolSession *session = mSessions ? mSessions->find(sessionId) : nullptr;
    if (!session) {
        reply->sendError(Status::NotFound, JsonRpc::ServerError, u"Unknown or ended session"_s);
        return;
    }
    const QString versionHeader = QString::fromLatin1(request.header("mcp-protocol-version"));
    if (!versionHeader.isEmpty() && !McpProtocolVersion::isSupported(versionHeader)) {
        reply->sendError(Status::BadRequest, JsonRpc::ServerError,
                         u"Unsupported MCP-Protocol-Version: %1"_s.arg(versionHeader));
        return;
    }
    mSessions->end(session);
    reply->sendEmpty(Status::Ok);
}
