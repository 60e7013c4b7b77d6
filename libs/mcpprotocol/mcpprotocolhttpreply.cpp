#include "mcpprotocolhttpreply_p.h"

#include "mcpprotocolhttpconnection_p.h"
#include "mcpprotocoljsonrpc_p.h"

#include <QTcpSocket>
#include <QTimerEvent>

using namespace Qt::StringLiterals;

McpProtocolHttpReply::McpProtocolHttpReply(McpProtocolHttpConnection *connection, QHttpServerResponder &&responder,
                                           bool closeConnection)
    : McpProtocolExchange(connection)
    , mConnection(connection)
    , mSocket(responder.socket())
    , mResponder(std::make_unique<QHttpServerResponder>(std::move(responder)))
    , mCloseConnection(closeConnection)
{ }

McpProtocolHttpReply::~McpProtocolHttpReply() = default;

bool McpProtocolHttpReply::writable() const
{
    return mSocket && mSocket->isOpen() && mSocket->state() == QAbstractSocket::ConnectedState;
}

void McpProtocolHttpReply::writeHead(Status status, const Headers &headers)
{
    mResponder->writeStatusLine(status);
    for (const auto &[name, value] : headers)
        mResponder->writeHeader(name, value);
    if (!mSessionId.isEmpty())
        mResponder->writeHeader("Mcp-Session-Id", mSessionId);
    if (mCloseConnection)
        mResponder->writeHeader("Connection", "close");
}

void McpProtocolHttpReply::sendEmpty(Status status, const Headers &headers)
{
    if (mMode == Mode::Done)
        return;
    if (writable()) {
        writeHead(status, headers);
        mResponder->writeHeader("Content-Length", "0");
        mResponder->writeBody(QByteArray());
    }
    finish();
}

void McpProtocolHttpReply::sendJson(Status status, const QByteArray &json, const Headers &headers)
{
    if (mMode == Mode::Done)
        return;
    if (writable()) {
        writeHead(status, headers);
        mResponder->writeHeader("Content-Type", "application/json");
        mResponder->writeHeader("Content-Length", QByteArray::number(json.size()));
        mResponder->writeBody(mHeadOnly ? QByteArray() : json);
    }
    finish();
}

void McpProtocolHttpReply::sendError(Status status, int code, const QString &message, const Headers &headers)
{
    sendJson(status, McpProtocolJsonRpc::serialize(McpProtocolJsonRpc::error(QJsonValue::Null, code, message)),
             headers);
}

McpProtocolHttpReply::Status McpProtocolHttpReply::statusFor(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::UnknownSession:
        // The client is to open a new session.
        return Status::NotFound;
    case ErrorKind::Unavailable:
        return Status::ServiceUnavailable;
    case ErrorKind::MissingSession:
    case ErrorKind::UnsupportedVersion:
    case ErrorKind::InvalidMessage:
        break;
    }
    return Status::BadRequest;
}

void McpProtocolHttpReply::fail(const Error &error)
{
    sendError(statusFor(error.kind), error.code, error.message);
}

void McpProtocolHttpReply::expectResponse()
{
    ++mOutstanding;
}

void McpProtocolHttpReply::respond(const QJsonObject &response)
{
    respondSerialized(McpProtocolJsonRpc::serialize(response));
}

void McpProtocolHttpReply::respondSerialized(const QByteArray &response)
{
    if (mMode == Mode::Done || mOutstanding <= 0)
        return;
    --mOutstanding;
    if (mMode == Mode::Collecting) {
        mCollected.append(response);
        if (!mDispatching && mOutstanding == 0)
            sendCollected();
        return;
    }
    writeEvent(response);
    settle();
    pushOut();
}

void McpProtocolHttpReply::dropResponse()
{
    if (mMode == Mode::Done || mOutstanding <= 0)
        return;
    --mOutstanding;
    if (mMode == Mode::Streaming)
        settle();
    else if (!mDispatching && mOutstanding == 0)
        sendCollected();
}

void McpProtocolHttpReply::endDispatch()
{
    if (!mDispatching || mMode == Mode::Done)
        return;
    mDispatching = false;
    if (mOutstanding == 0) {
        if (mCollected.isEmpty()) {
            // Only notifications and responses: accepted, nothing to say.
            sendEmpty(Status::Accepted);
        } else {
            sendCollected();
        }
        return;
    }
    // Some answer comes later. Most come within moments (a store read on another thread):
    // those still go out as one JSON body, which the client takes in far more cheaply than
    // an event stream. Only answers that take longer (a call waiting for the user) make the
    // reply a stream, so that the client sees its head in good time.
    if (mStreamDelay > std::chrono::milliseconds::zero())
        mStreamTimer.start(int(mStreamDelay.count()), Qt::CoarseTimer, this);
    else
        startStream();
}

void McpProtocolHttpReply::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mStreamTimer.timerId()) {
        McpProtocolExchange::timerEvent(event);
        return;
    }
    mStreamTimer.stop();
    if (mMode == Mode::Collecting)
        startStream();
}

void McpProtocolHttpReply::sendCollected()
{
    mStreamTimer.stop();
    if (mCollected.isEmpty()) {
        // Every response was dropped (cancelled calls): a stream without events says that
        // nothing answers them.
        startStream();
        settle();
    } else if (mBatch) {
        // What serialize() makes of the array of them: compact JSON has no spaces.
        qsizetype size = 2 + mCollected.size() - 1;
        for (const QByteArray &response : std::as_const(mCollected))
            size += response.size();
        QByteArray array;
        array.reserve(size);
        array.append('[');
        for (qsizetype i = 0; i < mCollected.size(); ++i) {
            if (i > 0)
                array.append(',');
            array.append(mCollected.at(i));
        }
        array.append(']');
        sendJson(Status::Ok, array);
    } else {
        sendJson(Status::Ok, mCollected.constFirst());
    }
}

void McpProtocolHttpReply::startStream()
{
    // Chunked transfer keeps the connection usable after the stream ended. No event ids
    // are sent: the stream cannot be resumed, and an id would make clients try to
    // reconnect to it.
    mMode = Mode::Streaming;
    if (writable()) {
        writeHead(
            Status::Ok,
            {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}, {"Transfer-Encoding", "chunked"}});
        mResponder->writeBody(QByteArray()); // ends the header block
    }
    const QList<QByteArray> collected = std::exchange(mCollected, {});
    for (const QByteArray &response : collected)
        writeEvent(response);
    pushOut();
}

void McpProtocolHttpReply::writeChunk(const QByteArray &data)
{
    if (!writable())
        return;
    const QByteArray size = QByteArray::number(data.size(), 16);
    // One buffer for the framing and the data: an answer may be megabytes.
    QByteArray chunk;
    chunk.reserve(size.size() + data.size() + 4);
    chunk.append(size).append("\r\n").append(data).append("\r\n");
    mResponder->writeBody(chunk);
}

void McpProtocolHttpReply::writeEvent(const QByteArray &message)
{
    // Compact JSON has no line breaks, so the message is one data line.
    constexpr QByteArrayView prefix = "event: message\ndata: ";
    QByteArray event;
    event.reserve(prefix.size() + message.size() + 2);
    event.append(prefix).append(message).append("\n\n");
    writeChunk(event);
}

void McpProtocolHttpReply::settle()
{
    if (mMode != Mode::Streaming || mOutstanding > 0)
        return;
    if (writable())
        mResponder->writeBody(QByteArrayLiteral("0\r\n\r\n"));
    finish();
}

void McpProtocolHttpReply::finish()
{
    if (mMode == Mode::Done)
        return;
    mMode = Mode::Done;
    mStreamTimer.stop();
    mCollected.clear();
    // Out first: what follows (the next request's start, the deferred delete) is not the
    // client's to wait for.
    pushOut();
    if (mConnection)
        mConnection->replyFinished(mCloseConnection);
    deleteLater();
}

void McpProtocolHttpReply::pushOut()
{
    // Written now rather than on the next turn of the event loop, once the socket reports
    // room: that turn is a good part of what a quick answer costs.
    if (writable())
        mSocket->flush();
}
