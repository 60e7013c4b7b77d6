#pragma once

#include "mcpprotocolserverlimits.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTimer>

#include <functional>

class QTcpSocket;

// Watches one client connection on behalf of the HTTP parser, which has no limits of its
// own: it sees every byte before the parser does, answers 413/431/408 and closes the
// connection when a request grows too large or arrives too slowly, answers 400 (or 505)
// and closes it when the request line or a chunk size is malformed, and closes connections
// that stay idle. It also serialises the responses of requests that a client sends on one
// connection without waiting (the parser hands them over at once; answers must go out in
// order). A child of its socket.
class McpProtocolHttpConnection : public QObject
{
    Q_OBJECT
public:
    // `parser` is the object whose readyRead handler parses this socket's requests; it is
    // cut off when the connection is refused.
    McpProtocolHttpConnection(QTcpSocket *socket, QObject *parser, const McpProtocolServerLimits &limits);
    ~McpProtocolHttpConnection() override;

    static McpProtocolHttpConnection *of(QTcpSocket *socket);

    QTcpSocket *socket() const { return mSocket; }
    bool isRefused() const { return mRefused; }

    // How long the connection has been without a request under way: idle, or still sending
    // the head of one (a client that means it sends a head at once). -1 while it is at
    // work: a body arriving, a response pending or queued.
    qint64 restingMilliseconds() const;

    // The parser completed a request on this connection.
    void requestParsed();

    // Runs `start` once every earlier response on this connection has finished. `start`
    // must lead to exactly one replyFinished().
    void schedule(std::function<void()> start);
    void replyFinished(bool closeConnection);

    // Answers `status` with a JSON-RPC error body and closes the connection, dropping
    // whatever the client still sends.
    void refuse(int status, const QByteArray &reason, const QString &message);

    // The server stops: no further request of this connection is started. An idle
    // connection closes at once, one with a response under way once it is written.
    void retire();

private:
    enum class Phase {
        Idle, // between requests
        Header, // request line and header fields
        Body, // after the header block, until the parser completes the request
    };

    void onReadyRead();
    void scan(QByteArrayView data);
    void headerComplete();
    // Follows the chunk framing of a chunked body from data[i]; returns where it stopped.
    qsizetype scanChunks(QByteArrayView data, qsizetype i);
    void sizeLineComplete();
    bool isAtWork() const;
    void updateTimer();
    void onTimeout();
    void drain();
    void runQueue();

    QPointer<QTcpSocket> mSocket;
    QPointer<QObject> mParser;
    McpProtocolServerLimits mLimits;
    QTimer mTimer;
    QElapsedTimer mRequestClock; // from the first byte of the request under way
    QElapsedTimer mRestClock; // from when the connection last came to rest
    bool mResting = false;

    Phase mPhase = Phase::Idle;
    qint64 mHeaderBytes = 0;
    qint64 mBodyBytes = 0;
    QByteArray mHeader;
    bool mRequestLineSeen = false;

    enum class Chunk {
        None, // the body is not chunked
        Size, // in a chunk-size line
        Extension, // in a chunk-size line, after the size
        Data,
        Done, // the last chunk was announced
    };
    Chunk mChunk = Chunk::None;
    QByteArray mChunkDigits;
    qint64 mChunkLeft = 0;
    // Bytes at the front of the socket's buffer already scanned (a request that arrived
    // behind the one just completed).
    qint64 mScannedAhead = 0;

    bool mRefused = false;
    bool mRetired = false;
    bool mBusy = false;
    bool mRunning = false;
    QQueue<std::function<void()>> mQueue;
};
