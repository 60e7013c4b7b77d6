/*
 * Builds HTTP/1.1 requests as raw bytes, sends them over one loopback TCP socket and parses what
 * comes back. Received bytes collect in mBuffer through the readyRead handler; parse() reads that
 * buffer without changing it, so next() and head() can call it again and again while
 * QTest::qWaitFor runs the event loop. Only next() removes a response from the buffer, which lets
 * pipelined answers be taken one after another and lets head() look at an unfinished one first.
 */
#include "mcptesthttpclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

QJsonObject TestHttpResponse::object() const
{
    return QJsonDocument::fromJson(body).object();
}

int TestHttpResponse::errorCode() const
{
    return object().value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt();
}

QList<QJsonObject> TestHttpResponse::events() const
{
    QList<QJsonObject> events;
    const QList<QByteArray> lines = body.split('\n');
    for (const QByteArray &line : lines) {
        // A data line has to hold a whole JSON document, because lines are not joined; mid(6)
        // skips the six characters of "data: ".
        if (line.startsWith("data: "))
            events.append(QJsonDocument::fromJson(line.mid(6)).object());
    }
    return events;
}

TestHttpClient::TestHttpClient(quint16 port, QObject *parent)
    : QObject(parent)
{
    connect(&mSocket, &QTcpSocket::readyRead, this, [this]() { mBuffer += mSocket.readAll(); });
    mSocket.connectToHost(QHostAddress::LocalHost, port);
}

void TestHttpClient::send(const QByteArray &bytes)
{
    // Waiting through the event loop lets a server on the same thread accept the connection
    // meanwhile.
    if (mSocket.state() != QAbstractSocket::ConnectedState)
        (void)QTest::qWaitFor([this]() { return mSocket.state() == QAbstractSocket::ConnectedState; }, 30000);
    mSocket.write(bytes);
}

QByteArray TestHttpClient::request(const QByteArray &method, const QByteArray &path, const TestHeaders &headers,
                                   const QByteArray &body)
{
    QByteArray bytes = method + ' ' + path + " HTTP/1.1\r\n";
    for (const auto &[name, value] : headers)
        bytes += name + ": " + value + "\r\n";
    // A POST announces its length even when the body is empty, so the receiver knows where the
    // request ends.
    if (!body.isEmpty() || method == "POST")
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return bytes + "\r\n" + body;
}

std::optional<TestHttpResponse> TestHttpClient::parse(bool headOnly, qsizetype *consumed, bool bodyless) const
{
    const qsizetype headEnd = mBuffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    TestHttpResponse response;
    const QList<QByteArray> lines = mBuffer.left(headEnd).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    response.status = statusLine.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            response.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    qsizetype pos = headEnd + 4;
    if (bodyless) {
        response.complete = true;
    } else if (response.header("transfer-encoding") == "chunked") {
        while (true) {
            const qsizetype lineEnd = mBuffer.indexOf("\r\n", pos);
            if (lineEnd < 0)
                break;
            bool ok = false;
            const qsizetype size = mBuffer.mid(pos, lineEnd - pos).toLongLong(&ok, 16);
            // The chunk's data and its closing CRLF must have arrived. For "5\r\nhello\r\n" at pos
            // 0, lineEnd is 1, so 1 + 2 + 5 + 2 = 10 bytes are needed.
            if (!ok || mBuffer.size() < lineEnd + 2 + size + 2)
                break;
            if (size == 0) {
                response.complete = true;
                pos = lineEnd + 4;
                break;
            }
            response.body += mBuffer.mid(lineEnd + 2, size);
            pos = lineEnd + 2 + size + 2;
        }
    } else {
        // Without a Content-Length the length is 0, and the response counts as complete with an
        // empty body.
        const qsizetype length = response.header("content-length").toLongLong();
        response.body = mBuffer.mid(pos, length);
        response.complete = response.body.size() == length;
        pos += response.body.size();
    }
    if (!headOnly && !response.complete)
        return std::nullopt;
    if (consumed)
        *consumed = pos;
    return response;
}

std::optional<TestHttpResponse> TestHttpClient::next(int timeoutMs, bool bodyless)
{
    (void)QTest::qWaitFor([&]() { return parse(false, nullptr, bodyless).has_value() || !isConnected(); }, timeoutMs);
    qsizetype consumed = 0;
    // Parsing once more after the wait also finds a response that arrived just before the
    // connection closed, even with a timeout of 0.
    std::optional<TestHttpResponse> response = parse(false, &consumed, bodyless);
    if (response)
        mBuffer.remove(0, consumed);
    return response;
}

std::optional<TestHttpResponse> TestHttpClient::head(int timeoutMs)
{
    (void)QTest::qWaitFor([this]() { return parse(true, nullptr).has_value() || !isConnected(); }, timeoutMs);
    return parse(true, nullptr);
}

bool TestHttpClient::waitClosed(int timeoutMs)
{
    return QTest::qWaitFor([this]() { return !isConnected(); }, timeoutMs);
}
