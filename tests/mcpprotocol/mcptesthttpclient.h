#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTcpSocket>

#include <optional>
#include <utility>

// A deliberately raw HTTP/1.1 client for tests: it sends whatever bytes a test gives it
// (wrong headers, partial requests, pipelined requests) and reads responses as they arrive,
// so that both statuses and the timing of streamed bodies can be checked.
struct TestHttpResponse
{
    int status = 0;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body; // without chunk framing
    bool complete = false;

    QByteArray header(const QByteArray &name) const { return headers.value(name); }
    QJsonObject object() const;
    // The JSON-RPC error code of the body, or 0.
    int errorCode() const;
    // The data lines of an SSE body, parsed.
    QList<QJsonObject> events() const;
};

using TestHeaders = QList<std::pair<QByteArray, QByteArray>>;

class TestHttpClient : public QObject
{
    Q_OBJECT
public:
    explicit TestHttpClient(quint16 port, QObject *parent = nullptr);

    bool isConnected() const { return mSocket.state() == QAbstractSocket::ConnectedState; }
    // Still on its way: neither connected nor closed yet.
    bool isConnecting() const
    {
        return mSocket.state() == QAbstractSocket::HostLookupState ||
            mSocket.state() == QAbstractSocket::ConnectingState;
    }
    void send(const QByteArray &bytes);
    void abort() { mSocket.abort(); }

    // The next complete response; empty on timeout or when the connection closed first.
    // `bodyless`: the answer to a HEAD request.
    std::optional<TestHttpResponse> next(int timeoutMs = 30000, bool bodyless = false);
    // The head of the next response (status and headers) with the body received so far;
    // the response stays the next one.
    std::optional<TestHttpResponse> head(int timeoutMs = 30000);
    bool waitClosed(int timeoutMs = 30000);
    QByteArray received() const { return mBuffer; }

    static QByteArray request(const QByteArray &method, const QByteArray &path, const TestHeaders &headers,
                              const QByteArray &body = {});

private:
    std::optional<TestHttpResponse> parse(bool headOnly, qsizetype *consumed, bool bodyless = false) const;

    QTcpSocket mSocket;
    QByteArray mBuffer;
};
