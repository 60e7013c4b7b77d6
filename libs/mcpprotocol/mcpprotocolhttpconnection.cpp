#include "mcpprotocolhttpconnection_p.h"

#include "mcpprotocoljsonrpc_p.h"
#include "mcpprotocollogging_p.h"

#include <QTcpSocket>

#include <algorithm>
#include <cctype>

using namespace Qt::StringLiterals;

namespace
{
// Room for the framing of a chunked body on top of the body limit; the exact body size is
// checked again once the parser has decoded it.
constexpr qint64 sChunkFramingAllowance = 64 * 1024;
// How long a refused connection is drained before it is cut, so that the client reads the
// refusal instead of a reset.
constexpr std::chrono::milliseconds sRefusalLinger{1000};
// A chunk size of more hex digits than this does not fit in 64 bits (and is far over any
// body limit); the digits are kept only that far.
constexpr qsizetype sMaxChunkSizeDigits = 15;

bool isTokenChar(char c)
{
    // RFC 9110 tchar
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
        QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// 0 for a well-formed HTTP/1.x request line (method SP request-target SP HTTP-version, as
// lenient about repeated spaces as the parser), else the status that refuses it: 505 for a
// well-formed version other than 1.x, 400 for anything else (an HTTP/0.9 request without a
// version included, which the parser would drop without an answer).
int requestLineStatus(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    QList<QByteArrayView> parts;
    for (qsizetype i = 0; i < line.size();) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        qsizetype end = line.indexOf(' ', i);
        if (end < 0)
            end = line.size();
        parts.append(line.sliced(i, end - i));
        i = end;
    }
    if (parts.size() != 3)
        return 400;
    const QByteArrayView method = parts[0];
    if (!std::all_of(method.begin(), method.end(), isTokenChar))
        return 400;
    const QByteArrayView target = parts[1];
    if (std::any_of(target.begin(), target.end(), [](char c) { return uchar(c) < 0x21 || uchar(c) == 0x7f; }))
        return 400;
    const QByteArrayView version = parts[2];
    if (version.size() != 8 || !version.startsWith("HTTP/") || !isDigit(version[5]) || version[6] != '.' ||
        !isDigit(version[7]))
        return 400;
    return version[5] == '1' ? 0 : 505;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

QByteArrayView trimmedView(QByteArrayView text)
{
    while (!text.isEmpty() && isSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

bool containsNoCase(QByteArrayView text, QByteArrayView word)
{
    for (qsizetype i = 0; i + word.size() <= text.size(); ++i) {
        if (text.sliced(i, word.size()).compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// What the parser will make of the body of a request with this header block: whether it
// is chunked, and the value of the first Content-Length field (-1 without one; a value
// too long to be a number counts as huge). Read in place: every request passes here.
struct BodyFraming
{
    bool chunked = false;
    qint64 contentLength = -1;
};

BodyFraming bodyFraming(QByteArrayView header)
{
    BodyFraming framing;
    bool lengthSeen = false;
    qsizetype start = 0;
    while (start < header.size()) {
        qsizetype end = header.indexOf('\n', start);
        if (end < 0)
            end = header.size();
        const QByteArrayView line = trimmedView(header.sliced(start, end - start));
        start = end + 1;
        constexpr QByteArrayView encoding = "transfer-encoding:";
        constexpr QByteArrayView length = "content-length:";
        if (startsWithNoCase(line, encoding)) {
            if (containsNoCase(line.sliced(encoding.size()), "chunked"))
                framing.chunked = true;
        } else if (!lengthSeen && startsWithNoCase(line, length)) {
            lengthSeen = true;
            const QByteArrayView value = trimmedView(line.sliced(length.size()));
            if (value.size() > 18) {
                framing.contentLength = std::numeric_limits<qint64>::max();
            } else {
                bool ok = false;
                const qint64 number = QByteArray(value.data(), value.size()).toLongLong(&ok);
                framing.contentLength = ok && number >= 0 ? number : -1;
            }
        }
    }
    return framing;
}
} // namespace

McpProtocolHttpConnection::McpProtocolHttpConnection(QTcpSocket *socket, QObject *parser,
                                                     const McpProtocolServerLimits &limits)
    : QObject(socket)
    , mSocket(socket)
    , mParser(parser)
    , mLimits(limits)
{
    mTimer.setSingleShot(true);
    connect(&mTimer, &QTimer::timeout, this, &McpProtocolHttpConnection::onTimeout);
    // Connected before the parser's handler (the parser connects when the socket is handed
    // over), so this sees each chunk first and can refuse it before it is buffered further.
    connect(socket, &QTcpSocket::readyRead, this, &McpProtocolHttpConnection::onReadyRead);
    // Requests queued behind a pending one have nobody to answer to once the client left;
    // they are not started.
    connect(socket, &QTcpSocket::disconnected, this, [this]() { mQueue.clear(); });
    updateTimer();
}

McpProtocolHttpConnection::~McpProtocolHttpConnection() = default;

McpProtocolHttpConnection *McpProtocolHttpConnection::of(QTcpSocket *socket)
{
    return socket ? socket->findChild<McpProtocolHttpConnection *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void McpProtocolHttpConnection::onReadyRead()
{
    if (!mSocket)
        return;
    if (mRefused) {
        drain();
        return;
    }
    // The parser reads everything that is there each time, except what follows a request
    // it just completed; that rest was scanned already (see requestParsed()).
    const qint64 available = mSocket->bytesAvailable();
    if (available > mScannedAhead) {
        const QByteArray data = mSocket->peek(available);
        scan(QByteArrayView(data).sliced(qMin<qint64>(mScannedAhead, data.size())));
    }
    mScannedAhead = 0;
    updateTimer();
}

void McpProtocolHttpConnection::scan(QByteArrayView data)
{
    qsizetype i = 0;
    while (i < data.size() && !mRefused) {
        if (mPhase == Phase::Body) {
            if (mChunk != Chunk::None && mChunk != Chunk::Done) {
                i = scanChunks(data, i);
                continue;
            }
            mBodyBytes += data.size() - i;
            if (mBodyBytes > mLimits.maxBodySize + sChunkFramingAllowance)
                refuse(413, "Payload Too Large",
                       u"The request body is larger than %1 bytes"_s.arg(mLimits.maxBodySize));
            return;
        }
        if (mPhase == Phase::Idle) {
            // The parser skips blank lines between requests; so does the count.
            const char c = data[i];
            if (c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\v') {
                ++i;
                continue;
            }
            mPhase = Phase::Header;
            // The deadlines start with the first byte; the head's is the shorter one.
            mRequestClock.start();
            mTimer.stop();
            mTimer.start(std::min(mLimits.headerTimeout, mLimits.requestTimeout));
        }
        // The head is taken a line (or what arrived of it) at a time: only line ends
        // decide anything.
        const qsizetype lineEnd = data.indexOf('\n', i);
        const qsizetype take = (lineEnd < 0 ? data.size() : lineEnd + 1) - i;
        mHeaderBytes += take;
        if (mHeaderBytes > mLimits.maxHeaderSize) {
            refuse(431, "Request Header Fields Too Large",
                   u"The request header is larger than %1 bytes"_s.arg(mLimits.maxHeaderSize));
            return;
        }
        mHeader.append(data.sliced(i, take));
        i += take;
        if (lineEnd < 0)
            return;
        if (!mRequestLineSeen) {
            // The parser drops a connection whose request line it cannot read, without an
            // answer; a client is owed a status.
            mRequestLineSeen = true;
            if (const int status = requestLineStatus(QByteArrayView(mHeader).chopped(1))) {
                if (status == 505)
                    refuse(505, "HTTP Version Not Supported", u"Only HTTP/1.x is served"_s);
                else
                    refuse(400, "Bad Request", u"Malformed request line"_s);
                return;
            }
        }
        // The header block ends with an empty line; bare line feeds count as line ends,
        // as they do for the parser. The head starts with a byte other than a line end, so
        // an empty line is a line feed after another, perhaps with a carriage return between.
        const qsizetype n = mHeader.size();
        if (n >= 2 && (mHeader[n - 2] == '\n' || (n >= 3 && mHeader[n - 2] == '\r' && mHeader[n - 3] == '\n')))
            headerComplete();
    }
}

void McpProtocolHttpConnection::headerComplete()
{
    mPhase = Phase::Body;
    mBodyBytes = 0;
    const BodyFraming framing = bodyFraming(mHeader);
    const qint64 length = framing.contentLength;
    mChunk = framing.chunked ? Chunk::Size : Chunk::None;
    mChunkDigits.clear();
    mHeader.clear();
    updateTimer();
    if (length > mLimits.maxBodySize) {
        refuse(413, "Payload Too Large", u"The request body is larger than %1 bytes"_s.arg(mLimits.maxBodySize));
        return;
    }
    // The rest of the request deadline is left for the body.
    const auto spent = std::chrono::milliseconds(mRequestClock.elapsed());
    mTimer.stop();
    mTimer.start(std::max(std::chrono::milliseconds(0), mLimits.requestTimeout - spent));
}

qsizetype McpProtocolHttpConnection::scanChunks(QByteArrayView data, qsizetype i)
{
    // The parser reads a chunk size it cannot use (a sign, no digits) as "more to come"
    // and waits for the request deadline; the size lines are checked here instead, and a
    // size over the body limit is refused before its data arrives.
    while (i < data.size() && !mRefused && mChunk != Chunk::Done) {
        if (mChunk == Chunk::Data) {
            const qint64 take = qMin<qint64>(mChunkLeft, data.size() - i);
            i += take;
            mBodyBytes += take;
            mChunkLeft -= take;
            if (mChunkLeft == 0)
                mChunk = Chunk::Size;
        } else {
            const char c = data[i++];
            ++mBodyBytes;
            if (c == ';') {
                mChunk = Chunk::Extension;
            } else if (c == '\n') {
                sizeLineComplete();
            } else if (mChunk == Chunk::Size && c != '\r' && c != ' ' && c != '\t') {
                // Past the limit the size is wrong either way; keep no more than that.
                if (mChunkDigits.size() <= sMaxChunkSizeDigits)
                    mChunkDigits.append(c);
            }
        }
        if (mBodyBytes > mLimits.maxBodySize + sChunkFramingAllowance)
            refuse(413, "Payload Too Large", u"The request body is larger than %1 bytes"_s.arg(mLimits.maxBodySize));
    }
    return mRefused ? data.size() : i;
}

void McpProtocolHttpConnection::sizeLineComplete()
{
    const QByteArray digits = mChunkDigits;
    const bool extension = mChunk == Chunk::Extension;
    mChunkDigits.clear();
    mChunk = Chunk::Size;
    // Blank lines: the line end after a chunk's data (the parser skips them alike).
    if (digits.isEmpty() && !extension)
        return;
    const bool hex = std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uchar(c)); });
    if (digits.isEmpty() || digits.size() > sMaxChunkSizeDigits || !hex) {
        refuse(400, "Bad Request", u"Invalid chunk size"_s);
        return;
    }
    const qint64 size = digits.toLongLong(nullptr, 16);
    if (size > mLimits.maxBodySize) {
        refuse(413, "Payload Too Large", u"The request body is larger than %1 bytes"_s.arg(mLimits.maxBodySize));
        return;
    }
    mChunkLeft = size;
    // After the last chunk come the line end and perhaps trailer fields, which the parser
    // reads as it likes; the request ends when it says so.
    mChunk = size == 0 ? Chunk::Done : Chunk::Data;
}

void McpProtocolHttpConnection::requestParsed()
{
    mPhase = Phase::Idle;
    mRequestLineSeen = false;
    mChunk = Chunk::None;
    mChunkDigits.clear();
    mHeaderBytes = 0;
    mBodyBytes = 0;
    mHeader.clear();
    mTimer.stop();
    if (!mSocket)
        return;
    // Whatever follows in the buffer is the start of the next request. It was counted as
    // part of the finished one; count it again for the request it belongs to, and make
    // sure the parser looks at it: it only parses when new bytes arrive.
    const qint64 ahead = mSocket->bytesAvailable();
    if (ahead > 0) {
        const QByteArray data = mSocket->peek(ahead);
        scan(data);
        mScannedAhead = ahead;
        QMetaObject::invokeMethod(
            mSocket,
            [socket = mSocket]() {
                if (socket && socket->bytesAvailable() > 0)
                    Q_EMIT socket->readyRead();
            },
            Qt::QueuedConnection);
    }
    updateTimer();
}

void McpProtocolHttpConnection::schedule(std::function<void()> start)
{
    if (mRetired)
        return;
    mQueue.enqueue(std::move(start));
    runQueue();
}

void McpProtocolHttpConnection::runQueue()
{
    // A reply that finishes at once finishes inside start(); the loop then goes on with the
    // next request instead of recursing.
    if (mRunning)
        return;
    mRunning = true;
    while (!mBusy && !mQueue.isEmpty() && !mRefused && !mRetired && mSocket &&
           mSocket->state() == QAbstractSocket::ConnectedState) {
        mBusy = true;
        updateTimer();
        const std::function<void()> start = mQueue.dequeue();
        start();
    }
    mRunning = false;
    updateTimer();
}

void McpProtocolHttpConnection::replyFinished(bool closeConnection)
{
    mBusy = false;
    if ((closeConnection || mRetired) && mSocket) {
        mQueue.clear();
        mSocket->disconnectFromHost();
        return;
    }
    runQueue();
}

void McpProtocolHttpConnection::refuse(int status, const QByteArray &reason, const QString &message)
{
    if (mRefused || !mSocket)
        return;
    mRefused = true;
    qCInfo(lcMcpProtocol).nospace() << "Refusing connection from " << mSocket->peerAddress().toString() << ": "
                                    << status << " " << message;
    // Nothing more of this connection reaches the parser.
    if (mParser)
        disconnect(mSocket, &QTcpSocket::readyRead, mParser, nullptr);
    mQueue.clear();
    if (mBusy) {
        // A response is still being written on this connection; a refusal cannot be put in
        // the middle of it.
        mSocket->abort();
        return;
    }
    const QByteArray body = McpProtocolJsonRpc::serialize(
        McpProtocolJsonRpc::error(QJsonValue::Null, McpProtocolJsonRpc::ServerError, message));
    mSocket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                   "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body);
    drain();
    mTimer.stop();
    mTimer.start(sRefusalLinger);
}

void McpProtocolHttpConnection::retire()
{
    if (mRetired)
        return;
    mRetired = true;
    mQueue.clear();
    // A refused connection is closed by its own timer, once the client read the refusal.
    if (!mSocket || mRefused || mBusy)
        return;
    mSocket->disconnectFromHost();
}

void McpProtocolHttpConnection::drain()
{
    if (!mSocket)
        return;
    // The parser's transaction holds the refused request; drop it with everything else.
    if (mSocket->isTransactionStarted())
        mSocket->rollbackTransaction();
    mSocket->skip(mSocket->bytesAvailable());
}

bool McpProtocolHttpConnection::isAtWork() const
{
    return mPhase == Phase::Body || mBusy || !mQueue.isEmpty();
}

qint64 McpProtocolHttpConnection::restingMilliseconds() const
{
    if (mRefused)
        return std::numeric_limits<qint64>::max(); // on its way out anyway
    return mResting ? mRestClock.elapsed() : -1;
}

void McpProtocolHttpConnection::updateTimer()
{
    const bool resting = !isAtWork();
    if (resting && !mResting)
        mRestClock.start();
    mResting = resting;
    if (mRefused)
        return;
    if (mPhase != Phase::Idle)
        return; // the request deadline runs from the request's first byte
    if (mBusy || !mQueue.isEmpty()) {
        // Waiting for our own answer (perhaps for a user's confirmation) is not idleness.
        mTimer.stop();
        return;
    }
    mTimer.start(mLimits.idleTimeout);
}

void McpProtocolHttpConnection::onTimeout()
{
    if (!mSocket)
        return;
    if (mRefused) {
        mSocket->abort();
        return;
    }
    if (mPhase == Phase::Header && mLimits.headerTimeout < mLimits.requestTimeout) {
        refuse(408, "Request Timeout",
               u"The request header did not arrive within %1 ms"_s.arg(qint64(mLimits.headerTimeout.count())));
        return;
    }
    if (mPhase != Phase::Idle) {
        refuse(408, "Request Timeout",
               u"The request did not arrive within %1 ms"_s.arg(qint64(mLimits.requestTimeout.count())));
        return;
    }
    if (mBusy || !mQueue.isEmpty())
        return;
    qCDebug(lcMcpProtocol) << "Closing idle connection from" << mSocket->peerAddress().toString();
    mSocket->disconnectFromHost();
}
