#pragma once

#include "mcpprotocolexchange_p.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <chrono>
#include <memory>
#include <utility>

class McpProtocolHttpConnection;
class QTcpSocket;

// The answer to one HTTP request. For a POST it is the request's exchange with the protocol
// object: a refusal becomes an HTTP error status; otherwise it collects the JSON-RPC
// responses of the request's messages: when all are there once the messages have been dispatched, or
// come within the stream delay after that, they go out as one application/json body (202 without
// body when there are none); when some are still outstanding by then (tool calls that answer
// later), the reply turns into an SSE stream, writes each response as an event when it comes
// and ends the stream after the last one.
// A response that will never come (the client cancelled the call) is dropped, so that a
// cancelled call ends its stream without a response.
//
// Every write first checks that the socket still exists and is connected: the client may
// have gone while a tool was working, and writing to a vanished socket crashes.
class McpProtocolHttpReply : public McpProtocolExchange
{
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    using Status = QHttpServerResponder::StatusCode;

    McpProtocolHttpReply(McpProtocolHttpConnection *connection, QHttpServerResponder &&responder, bool closeConnection);
    ~McpProtocolHttpReply() override;

    // The HTTP status that tells a client of a refusal of this kind.
    static Status statusFor(ErrorKind kind);

    bool isFinished() const override { return mMode == Mode::Done; }
    // A HEAD request: its answers carry headers only.
    void setHeadOnly(bool headOnly) { mHeadOnly = headOnly; }
    // How long answers still outstanding after the dispatch are waited for before the reply
    // turns into a stream (0: at once).
    void setStreamDelay(std::chrono::milliseconds delay) { mStreamDelay = delay; }

    // Complete answers.
    void sendEmpty(Status status, const Headers &headers = {});
    // A JSON-RPC error without id as the body of an HTTP error status.
    void sendError(Status status, int code, const QString &message, const Headers &headers = {});
    void sendJson(Status status, const QByteArray &json, const Headers &headers = {});

    // The exchange of a POST with the protocol object.
    void fail(const Error &error) override;
    void setBatch(bool batch) override { mBatch = batch; }
    void setSessionId(const QByteArray &id) override { mSessionId = id; }
    void expectResponse() override;
    void respond(const QJsonObject &response) override;
    void respondSerialized(const QByteArray &response) override;
    void dropResponse() override;
    void endDispatch() override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    enum class Mode {
        Collecting,
        Streaming,
        Done,
    };

    bool writable() const;
    void writeHead(Status status, const Headers &headers);
    void writeChunk(const QByteArray &data);
    void writeEvent(const QByteArray &message);
    void sendCollected();
    void startStream();
    void settle();
    void finish();
    void pushOut();

    QPointer<McpProtocolHttpConnection> mConnection;
    QPointer<QTcpSocket> mSocket;
    std::unique_ptr<QHttpServerResponder> mResponder;
    bool mCloseConnection = false;
    bool mHeadOnly = false;
    std::chrono::milliseconds mStreamDelay{0};
    QBasicTimer mStreamTimer;
    Mode mMode = Mode::Collecting;
    bool mDispatching = true;
    bool mBatch = false;
    int mOutstanding = 0;
    // Each in compact JSON.
    QList<QByteArray> mCollected;
    QByteArray mSessionId;
};
