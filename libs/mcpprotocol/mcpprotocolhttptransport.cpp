/*
 * Takes HTTP requests from the listeners' sockets to the protocol handler and answers those that
 * break an HTTP rule itself. handleRequest() copies what is needed of a request and schedules the
 * rest on its connection; that work creates the reply and runs process(), which goes through the
 * checks and ends in handlePost() or handleDelete(). On the listening side listen() binds once,
 * pause() closes the listeners, resume() reopens the same ones at the same port, and shutdown() is
 * final, with checkDrained() reporting when the last connection is gone. The two sides meet in
 * mPaused, which makes process() answer 503 on connections that outlived a pause().
 */
#include "mcpprotocolhttptransport_p.h"

#include "mcpprotocolhttpconnection_p.h"
#include "mcpprotocolhttppolicy_p.h"
#include "mcpprotocolhttpreply_p.h"
#include "mcpprotocoljsonrpc_p.h"
#include "mcpprotocollogging_p.h"
#include "mcpprotocoltcpserver_p.h"

#include <QCryptographicHash>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

using namespace Qt::StringLiterals;
using Status = QHttpServerResponder::StatusCode;
namespace JsonRpc = McpProtocolJsonRpc;

McpProtocolHttpTransport::McpProtocolHttpTransport(McpProtocolRequestHandler *handler,
                                                   const McpProtocolServerLimits &limits,
                                                   const QStringList &allowedOrigins, const QString &accessToken,
                                                   QObject *parent)
    : QAbstractHttpServer(parent)
    , mHandler(handler)
    , mLimits(limits)
{
    // Both setters replace the whole previous value, because resume() calls them again with the
    // new configuration.
    setAllowedOrigins(allowedOrigins);
    setAccessToken(accessToken);
}

// An empty token leaves an empty digest, which isAuthorized() takes to mean that no token is asked
// for.
void McpProtocolHttpTransport::setAccessToken(const QString &token)
{
    // Only a digest is kept: comparing digests takes the same time whatever the client
    // sent, and the token itself stays out of this object.
    mAccessTokenHash =
        token.isEmpty() ? QByteArray() : QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

bool McpProtocolHttpTransport::isAuthorized(const QByteArray &authorization) const
{
    if (mAccessTokenHash.isEmpty())
        return true;
    // "Bearer" SP token; the scheme is case-insensitive.
    const QByteArray value = authorization.trimmed();
    // The space belongs to the prefix, so a scheme that merely starts with "bearer" does not
    // match.
    constexpr QByteArrayView scheme = "bearer ";
    // The size is checked first because first() needs that many bytes to be there. A bare "Bearer"
    // has 6 bytes after trimming against the prefix's 7 and is refused here, so at least one byte
    // of token is left for the digest below.
    if (value.size() <= scheme.size() ||
        QByteArrayView(value).first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
        return false;
    // A SHA-256 digest has 32 bytes whatever the length of the token sent, so the loop below can
    // index both digests by the size of the stored one.
    const QByteArray presented =
        QCryptographicHash::hash(value.mid(scheme.size()).trimmed(), QCryptographicHash::Sha256);
    // Constant time: every byte is looked at, whichever differs first.
    uchar difference = 0;
    for (qsizetype i = 0; i < mAccessTokenHash.size(); ++i)
        difference |= uchar(presented.at(i)) ^ uchar(mAccessTokenHash.at(i));
    return difference == 0;
}

// An empty host would match the initial mCheckedHost and get its initial false; process() has
// already answered that case with 400.
bool McpProtocolHttpTransport::isAllowedHost(const QByteArray &host)
{
    // A client names the same Host in every request; the check parses it as a URL, so its
    // answer for the last one is kept. The listening host never changes.
    if (host != mCheckedHost) {
        mCheckedHost = host;
        mCheckedHostAllowed = McpProtocolHttpPolicy::isAllowedHost(host, mHost);
    }
    return mCheckedHostAllowed;
}

void McpProtocolHttpTransport::setAllowedOrigins(const QStringList &origins)
{
    // resume() passes a complete new list, so origins from the earlier configuration must not
    // survive.
    mAllowedOrigins.clear();
    for (const QString &origin : origins) {
        const QString normalized = McpProtocolHttpPolicy::normalizeOrigin(origin);
        // One unusable entry does not stop the others from taking effect; it is left out with a
        // warning.
        if (normalized.isEmpty())
            qCWarning(lcMcpProtocol) << "Ignoring allowed origin" << origin << ": not an http(s) origin";
        else
            mAllowedOrigins.append(normalized);
    }
}

McpProtocolHttpTransport::~McpProtocolHttpTransport() = default;

// The URL is checked completely before a member changes. mPath and mHost are set ahead of the
// binding, mUrl only after it succeeded. A failed call leaves mListeners empty, so listen() may be
// tried again with another URL.
bool McpProtocolHttpTransport::listen(const QUrl &url, QString *errorMessage)
{
    // Lets each check store its reason and leave in one return statement; errorMessage may be
    // null.
    const auto fail = [errorMessage](const QString &message) {
        if (errorMessage)
            *errorMessage = message;
        return false;
    };
    // A paused transport still has its listeners in the list, so it is restarted with resume() and
    // not with a second listen().
    if (!mListeners.isEmpty() || mShutDown)
        return fail(u"The transport was used before"_s);
    if (!url.isValid())
        return fail(u"Invalid server URL \"%1\": %2"_s.arg(url.toString(), url.errorString()));
    if (url.scheme().compare(u"http"_s, Qt::CaseInsensitive) != 0)
        return fail(u"Unsupported scheme in server URL \"%1\": only http is served"_s.arg(url.toString()));
    const QString host = url.host();
    if (host.isEmpty())
        return fail(u"Server URL \"%1\" has no host"_s.arg(url.toString()));
    // 80 applies only when the URL names no port. An explicit port 0 is passed on and lets the
    // system choose a free one.
    const int port = url.port(80);

    QList<QHostAddress> addresses;
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0) {
        // Clients resolve "localhost" to either family; serve both.
        addresses = {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
    } else {
        // Names other than localhost would need a blocking lookup here; the server listens
        // on an address, so the URL must name one.
        const QHostAddress address(host);
        if (address.isNull())
            return fail(u"Server URL \"%1\": the host must be an IP address or localhost"_s.arg(url.toString()));
        addresses = {address};
    }
    if (!McpProtocolHttpPolicy::isLoopbackHost(host)) {
        qCWarning(lcMcpProtocol) << "Listening on" << host
                                 << "which is not a loopback address: whoever can reach it can use the server";
    }

    mPath = url.path().isEmpty() ? u"/"_s : url.path();
    mHost = host;
    if (!bindAll(addresses, quint16(port), errorMessage))
        return false;
    mUrl = url;
    // Replaces a port 0 by the one really bound. One number is enough for all listeners, since
    // bindAll() gives each later address the port of the one before.
    mUrl.setPort(mListeners.constFirst()->serverPort());
    qCInfo(lcMcpProtocol).noquote() << "MCP server listening on" << host << "port" << this->port() << "path" << mPath;
    return true;
}

bool McpProtocolHttpTransport::bindAll(const QList<QHostAddress> &addresses, quint16 port, QString *errorMessage)
{
    for (const QHostAddress &address : addresses) {
        auto *listener = new McpProtocolTcpServer(mLimits);
        if (!listener->listen(address, port)) {
            // Copied out before the delete below, as the message is still needed after it.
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
        // bind() accepts only a server that is already listening, so it has to follow listen(). It
        // also makes this object the listener's parent; until then the listener has no owner,
        // hence the explicit delete above.
        bind(listener);
        mListeners.append(listener);
        // Appended only together with its listener, so the same index in both lists belongs
        // together; resume() relies on that.
        mAddresses.append(address);
        // The signal may also come during normal operation; checkDrained() ignores it until
        // shutdown() has begun.
        connect(listener, &McpProtocolTcpServer::connectionsClosed, this, &McpProtocolHttpTransport::checkDrained);
    }
    return !mListeners.isEmpty();
}

quint16 McpProtocolHttpTransport::port() const
{
    // The port stays known while the transport is paused, because resume() binds to it again.
    return mListeners.isEmpty() ? 0 : quint16(mUrl.port());
}

void McpProtocolHttpTransport::pause()
{
    if (mPaused || mShutDown)
        return;
    mPaused = true;
    // Closing a listener keeps the connections it accepted (they are its children).
    for (McpProtocolTcpServer *listener : std::as_const(mListeners))
        listener->close();
}

// All or nothing: either every listener is open again and the new origins and token apply, or all
// are closed and the old values stay.
bool McpProtocolHttpTransport::resume(const QStringList &allowedOrigins, const QString &accessToken,
                                      QString *errorMessage)
{
    // An empty list means that listen() never succeeded, so there is no address to go back to.
    if (mShutDown || mListeners.isEmpty()) {
        if (errorMessage)
            *errorMessage = u"The transport was shut down"_s;
        return false;
    }
    // A transport that is not paused counts as success; the origins and token passed in are not
    // applied in that case.
    if (!mPaused)
        return true;
    for (qsizetype i = 0; i < mListeners.size(); ++i) {
        McpProtocolTcpServer *listener = mListeners.at(i);
        // Stricter than bindAll(): each address bound the first time must bind again, the second
        // one of localhost included.
        if (!listener->listen(mAddresses.at(i), port())) {
            if (errorMessage)
                *errorMessage = u"Cannot listen on %1 port %2: %3"_s.arg(mAddresses.at(i).toString())
                                    .arg(port())
                                    .arg(listener->errorString());
            // Closes the listeners this loop had already reopened as well. mPaused is still set,
            // so resume() can be called again later.
            for (McpProtocolTcpServer *other : std::as_const(mListeners))
                other->close();
            return false;
        }
    }
    // Comes after the loop so that a failed resume() leaves the earlier configuration untouched.
    setAllowedOrigins(allowedOrigins);
    setAccessToken(accessToken);
    mPaused = false;
    qCInfo(lcMcpProtocol).noquote() << "MCP server listening on" << mHost << "port" << port() << "path" << mPath;
    return true;
}

void McpProtocolHttpTransport::shutdown()
{
    if (mShutDown)
        return;
    // Has to be set before the connections are let go, because checkDrained() does nothing while
    // it is false.
    mShutDown = true;
    for (McpProtocolTcpServer *listener : std::as_const(mListeners)) {
        listener->close();
        listener->retireConnections();
    }
    // When no connection is open, drained is emitted from here without waiting for a listener's
    // signal.
    checkDrained();
}

void McpProtocolHttpTransport::checkDrained()
{
    if (!mShutDown)
        return;
    for (const McpProtocolTcpServer *listener : std::as_const(mListeners)) {
        // Each listener counts its own connections. With localhost there can be two, and the last
        // connection of one must not report drained while the other still has some.
        if (listener->connectionCount() > 0)
            return;
    }
    Q_EMIT drained();
}

bool McpProtocolHttpTransport::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    McpProtocolHttpConnection *connection = McpProtocolHttpConnection::of(socket);
    if (!connection) {
        // Every socket comes from our listener, which attaches a watcher first.
        socket->abort();
        // True tells the base class that the request was taken; on false it would go to
        // missingHandler().
        return true;
    }
    connection->requestParsed();
    if (connection->isRefused())
        return true;
    // Emitted on arrival, before the work is scheduled and checked, so it also announces a POST
    // that process() refuses later.
    if (request.method() == QHttpServerRequest::Method::Post)
        Q_EMIT requestArrived();

    Request copy;
    copy.method = request.method();
    copy.path = request.url().path();
    copy.body = request.body();
    const QList<QPair<QByteArray, QByteArray>> headers = request.headers();
    for (const auto &[name, value] : headers) {
        // Field names are case-insensitive, so they are stored in lower case and header() must be
        // asked with lower-case names. Repeated fields are joined as HTTP allows: "Accept:
        // application/json" and "accept: text/event-stream" become "application/json,
        // text/event-stream".
        QByteArray &slot = copy.headers[name.toLower()];
        slot = slot.isEmpty() ? value : slot + ", " + value;
    }
    const bool closeConnection = copy.header("connection").toLower().contains("close");

    // The responder only keeps the socket and a reference to the parser's request object,
    // which lives as long as the socket; the reply checks the socket before every write.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // The work captures copies, since the request reference is only good for this call. The
    // responder can be moved but not copied, and held directly it would make the lambda
    // uncopyable, hence the shared pointer. The work moves the responder out, so it must run only
    // once.
    connection->schedule([this, connection, responder, copy, closeConnection]() {
        // The reply's settings are made before process(), which may send the complete answer
        // before it returns.
        auto *reply = new McpProtocolHttpReply(connection, std::move(*responder), closeConnection);
        reply->setHeadOnly(copy.method == QHttpServerRequest::Method::Head);
        reply->setStreamDelay(mLimits.streamDelay);
        process(copy, reply);
    });
    return true;
}

McpProtocolRequest McpProtocolHttpTransport::Request::forProtocol(const QJsonValue &payload) const
{
    // An absent header arrives as an empty value; what that means is left to the handler.
    return McpProtocolRequest{payload, header("mcp-session-id"), QString::fromLatin1(header("mcp-protocol-version"))};
}

void McpProtocolHttpTransport::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // handleRequest() takes every request; this only answers should that ever change.
    makeResponder(request, socket).write(Status::NotFound);
}

// Every refusal returns at once, so the first rule broken decides the status and the reply is
// answered only once.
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
    if (!isAllowedHost(host)) {
        qCInfo(lcMcpProtocol) << "Refusing request for host" << host;
        reply->sendError(Status::Forbidden, JsonRpc::ServerError, u"Host not allowed"_s);
        return;
    }
    // A request without Origin passes, as clients other than browsers commonly send none. Asking
    // contains() makes sure that a header with an empty value is still checked.
    if (request.headers.contains("origin") &&
        !McpProtocolHttpPolicy::isAllowedOrigin(request.header("origin"), mAllowedOrigins)) {
        qCInfo(lcMcpProtocol) << "Refusing request from origin" << request.header("origin");
        reply->sendError(Status::Forbidden, JsonRpc::ServerError, u"Origin not allowed"_s);
        return;
    }
    if (!isAuthorized(request.header("authorization"))) {
        // The header's value is never logged: it may be a token that is nearly right.
        qCInfo(lcMcpProtocol) << "Refusing a request without the access token";
        // A client that sent no credentials gets the bare challenge; the error code is for one
        // whose credentials were turned down.
        reply->sendError(Status::Unauthorized, JsonRpc::ServerError, u"Unauthorized"_s,
                         {{"WWW-Authenticate",
                           request.headers.contains("authorization") ? QByteArray("Bearer error=\"invalid_token\"")
                                                                     : QByteArray("Bearer")}});
        return;
    }
    // Comes after the token check, so a client without the token gets 401 even while the server is
    // stopped.
    if (mPaused) {
        // Between a stop and a start at the same URL; a client may try again.
        reply->sendError(Status::ServiceUnavailable, JsonRpc::ServerError, u"The server is stopped"_s);
        return;
    }
    // An exact, case-sensitive comparison: with "/mcp" configured, "/mcp/" is not found, while
    // "/mcp?x=1" matches because the query is not part of the path.
    if (request.path != mPath) {
        reply->sendError(Status::NotFound, JsonRpc::ServerError, u"Not found"_s);
        return;
    }
    // A body of exactly maxBodySize bytes is still accepted.
    if (request.body.size() > mLimits.maxBodySize) {
        // A chunked body is only measured exactly once decoded.
        reply->sendError(Status::PayloadTooLarge, JsonRpc::ServerError,
                         u"The request body is larger than %1 bytes"_s.arg(mLimits.maxBodySize));
        return;
    }

    switch (request.method) {
    case QHttpServerRequest::Method::Post:
        handlePost(request, reply);
        return;
    case QHttpServerRequest::Method::Delete:
        handleDelete(request, reply);
        return;
    // HEAD ends here too, and setHeadOnly() keeps its answer to headers. Allow has to list the
    // methods handled above, so a new case must be added there as well.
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
    // Both types are required up front because the reply chooses between a JSON body and an event
    // stream only after the messages have been dispatched.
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
    // No id can be taken from a body that does not parse, so this error goes out without one.
    if (parseError.error != QJsonParseError::NoError) {
        reply->sendError(Status::BadRequest, JsonRpc::ParseError, u"Parse error: %1"_s.arg(parseError.errorString()));
        return;
    }
    // An array is handed on whole; taking a batch apart is up to the handler.
    const QJsonValue payload = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    // From here on the handler answers through the reply, possibly long after this method has
    // returned.
    mHandler->handleRequest(request.forProtocol(payload), reply);
}

void McpProtocolHttpTransport::handleDelete(const Request &request, McpProtocolHttpReply *reply)
{
    // A DELETE body is not looked at: the handler gets an empty payload with the session id and
    // version from the headers. A refusal becomes an HTTP status through fail(), success is a 200
    // without body.
    if (const auto error = mHandler->endSession(request.forProtocol()))
        reply->fail(*error);
    else
        reply->sendEmpty(Status::Ok);
}
