#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <optional>

// What one request of a transport brings to the protocol object: the parsed JSON payload
// (one message or a batch), and the session id and protocol version the client named
// (empty when it named none). How they travelled is the transport's business.
struct McpProtocolRequest
{
    QJsonValue payload;
    QByteArray sessionId;
    QString protocolVersion;
};

// The answering side of one request, as the protocol object sees it. The protocol object
// either refuses the request as a whole (fail) or dispatches its messages and hands over
// their responses as they come; the transport decides how they travel (one body, a
// stream, an error status). A transport implements it once per request.
class McpProtocolExchange : public QObject
{
    Q_OBJECT
public:
    // Why a request was refused as a whole. Transports put each kind in their own terms.
    enum class ErrorKind {
        MissingSession, // a request other than initialize named no session
        UnknownSession, // the session named is unknown or has ended
        UnsupportedVersion, // the protocol version named is not spoken here
        InvalidMessage, // the payload is no message (or batch) the session accepts
        Unavailable, // no room for the request now
    };
    Q_ENUM(ErrorKind)

    struct Error
    {
        ErrorKind kind = ErrorKind::InvalidMessage;
        int code = 0; // the JSON-RPC error code
        QString message;
    };

    using QObject::QObject;
    ~McpProtocolExchange() override;

    // True once the answer is complete; nothing more is sent.
    virtual bool isFinished() const = 0;

    // Refuses the whole request; nothing else is sent for it.
    virtual void fail(const Error &error) = 0;

    // The responses are those of a batch (answered together as one array).
    virtual void setBatch(bool batch) = 0;
    // The request opened this session; its id goes with the answer.
    virtual void setSessionId(const QByteArray &id) = 0;
    // One more message of the request expects a response.
    virtual void expectResponse() = 0;
    virtual void respond(const QJsonObject &response) = 0;
    // The same for a response in compact JSON already (McpProtocolJsonRpc::serialize()).
    virtual void respondSerialized(const QByteArray &response) = 0;
    // The response of one expected message will never come (its call was cancelled).
    virtual void dropResponse() = 0;
    // Every message of the request was dispatched; responses still expected come later.
    virtual void endDispatch() = 0;
};

// Where a transport hands its requests: the protocol object. A transport knows nothing
// else of it, and the protocol object knows no transport.
class McpProtocolRequestHandler
{
public:
    // The messages of one request (a single message or a batch), answered through
    // `exchange`, at once or later.
    virtual void handleRequest(const McpProtocolRequest &request, McpProtocolExchange *exchange) = 0;
    // Ends the session that the request names (the client is done with it); the reason
    // when there is no such session to end. The payload is not looked at.
    virtual std::optional<McpProtocolExchange::Error> endSession(const McpProtocolRequest &request) = 0;

protected:
    ~McpProtocolRequestHandler() = default;
};
