#pragma once

#include "mcpprotocolexchange_p.h"
#include "mcpprotocolserverlimits.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QStringList>
#include <QUrl>

class McpProtocolHttpReply;
class McpProtocolTcpServer;

// The MCP endpoint over HTTP (Streamable HTTP): one path that takes POST (JSON-RPC
// messages), refuses GET (no server-initiated stream is offered) and takes DELETE (ends
// the session). It holds the HTTP rules: Host and Origin, path, methods, Accept,
// Content-Type, body size, and the statuses that say what went wrong. It parses the body
// and hands the payload, the session id and the protocol version header to the request
// handler (the protocol object), which answers through the request's McpProtocolHttpReply;
// the reply turns the protocol's refusals into statuses and its responses into a JSON body
// or an SSE stream. The handler must outlive the transport.
class McpProtocolHttpTransport : public QAbstractHttpServer
{
    Q_OBJECT
public:
    // `allowedOrigins`: origins accepted besides the loopback ones, as configured;
    // `accessToken`: when not empty, the bearer token every request must carry.
    McpProtocolHttpTransport(McpProtocolRequestHandler *handler, const McpProtocolServerLimits &limits,
                             const QStringList &allowedOrigins, const QString &accessToken, QObject *parent = nullptr);
    ~McpProtocolHttpTransport() override;

    // Listens at `url`: scheme http, an IP address or "localhost" (both loopback families)
    // as host, the endpoint's path. Returns false with the reason when the URL is unusable
    // or the address cannot be bound. Only once per transport.
    bool listen(const QUrl &url, QString *errorMessage);
    // The URL listened at, with the port actually bound; empty before listen().
    QUrl url() const { return mUrl; }
    quint16 port() const;
    McpProtocolServerLimits limits() const { return mLimits; }
    bool isListening() const { return !mListeners.isEmpty() && !mPaused && !mShutDown; }

    // Stops listening but keeps the open connections, so that a restart at the same URL
    // does not cut clients off: responses under way go on, and new requests on them are
    // answered 503 until resume(). An idle connection still closes after the idle time.
    void pause();
    // Listens again at the same URL, now accepting `allowedOrigins` and `accessToken`; false
    // with the reason when the port cannot be bound again.
    bool resume(const QStringList &allowedOrigins, const QString &accessToken, QString *errorMessage);

    // Stops listening and lets the connections go: idle ones are closed at once, one with a
    // response under way once that response is written (no further request on it is
    // started). `drained` follows when no connection is left.
    void shutdown();

Q_SIGNALS:
    void drained();
    // A POST request was read off the wire and is about to be handled.
    void requestArrived();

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
        // What the protocol object needs of it: the payload, the session and the version.
        McpProtocolRequest forProtocol(const QJsonValue &payload = {}) const;
    };

    void setAllowedOrigins(const QStringList &origins);
    void setAccessToken(const QString &token);
    bool isAuthorized(const QByteArray &authorization) const;
    bool isAllowedHost(const QByteArray &host);
    bool bindAll(const QList<QHostAddress> &addresses, quint16 port, QString *errorMessage);
    void checkDrained();
    void process(const Request &request, McpProtocolHttpReply *reply);
    void handlePost(const Request &request, McpProtocolHttpReply *reply);
    void handleDelete(const Request &request, McpProtocolHttpReply *reply);

    McpProtocolRequestHandler *mHandler;
    McpProtocolServerLimits mLimits;
    // Normalized origins accepted besides the loopback ones.
    QStringList mAllowedOrigins;
    // SHA-256 of the access token; empty when none is asked for.
    QByteArray mAccessTokenHash;
    QUrl mUrl;
    // The endpoint's path, and the URL's host, accepted in Host besides the loopback names.
    QString mPath;
    QString mHost;
    // The Host value checked last, and whether it was allowed.
    QByteArray mCheckedHost;
    bool mCheckedHostAllowed = false;
    QList<McpProtocolTcpServer *> mListeners;
    QList<QHostAddress> mAddresses; // the address of each listener
    bool mPaused = false;
    bool mShutDown = false;
};
