#pragma once

#include <QByteArray>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

class McpProtocolHttpConnection;
class QTcpSocket;

// The answer to one HTTP request. For a POST it collects the JSON-RPC responses of the
// request's messages: when all are there once the messages have been dispatched, they go
// out as one application/json body (202 without body when there are none); when some are
// still outstanding (tool calls that answer later), the reply turns into an SSE stream,
// writes each response as an event when it comes and ends the stream after the last one.
// A response that will never come (the client cancelled the call) is dropped, so that a
// cancelled call ends its stream without a response.
//
// Every write first checks that the socket still exists and is connected: the client may
// have gone while a tool was working, and writing to a vanished socket crashes.
class McpProtocolHttpReply : public QObject
{
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    using Status = QHttpServerResponder::StatusCode;

    McpProtocolHttpReply(McpProtocolHttpConnection *connection, QHttpServerResponder &&responder, bool closeConnection);
    ~McpProtocolHttpReply() override;

    bool isFinished() const { return mMode == Mode::Done; }
    // A HEAD request: its answers carry headers only.
    void setHeadOnly(bool headOnly) { mHeadOnly = headOnly; }

    // Complete answers.
    void sendEmpty(Status status, const Headers &headers = {});
    // A JSON-RPC error without id as the body of an HTTP error status.
    void sendError(Status status, int code, const QString &message, const Headers &headers = {});
    void sendJson(Status status, const QByteArray &json, const Headers &headers = {});

    // The JSON-RPC answers of a POST.
    void setBatch(bool batch) { mBatch = batch; }
    void setSessionId(const QByteArray &id) { mSessionId = id; }
    // One more request of the POST expects a response.
    void openRequest();
    void answer(const QJsonObject &response);
    // The response of one open request will never come.
    void drop();
    // Every message of the POST was dispatched.
    void endDispatch();

private:
    enum class Mode {
        Collecting,
        Streaming,
        Done,
    };

    bool writable() const;
    void writeHead(Status status, const Headers &headers);
    void writeChunk(const QByteArray &data);
    void writeEvent(const QJsonObject &message);
    void settle();
    void finish();

    QPointer<McpProtocolHttpConnection> mConnection;
    QPointer<QTcpSocket> mSocket;
    std::unique_ptr<QHttpServerResponder> mResponder;
    bool mCloseConnection = false;
    bool mHeadOnly = false;
    Mode mMode = Mode::Collecting;
    bool mDispatching = true;
    bool mBatch = false;
    int mOutstanding = 0;
    QList<QJsonObject> mCollected;
    QByteArray mSessionId;
};
