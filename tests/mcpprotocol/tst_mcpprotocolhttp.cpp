// The MCP endpoint seen from the wire: statuses, JSON-RPC errors, sessions, paging, late
// and cancelled tool calls, and the bounds that protect the server from its clients.

#include "mcptesthttpclient.h"
#include "mcptesttools.h"
#include <mcpprotocol/mcpprotocolserverprotocolmanager.h>
#include <mcpprotocol/mcpprotocolservertool.h>
#include <mcpprotocol/mcpprotocolservertoolcall.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <testprocess.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{
// A tool that keeps its calls for the test to answer (or not) later.
class HeldTool : public McpProtocolServerTool
{
public:
    McpProtocolTool definition() const override
    {
        return createTool(u"held"_s, u"Held"_s, u"Answers when the test says so."_s, McpProtocolToolKind::Additive, {},
                          {});
    }
    void handleCall(McpProtocolServerToolCall *call) override
    {
        // Returning without an answer leaves the call open until the test finishes it. A QPointer
        // in the list turns null when the call is deleted but keeps its place, so calls.size()
        // counts the calls ever received, not those still open, and indexes stay stable.
        calls.append(call);
        // The call is the context object, so the connection goes away with it. The counter belongs
        // to the tool and sums the cancellations of all its calls.
        QObject::connect(call, &McpProtocolServerToolCall::cancelled, call, [this]() { ++cancelled; });
    }
    QList<QPointer<McpProtocolServerToolCall>> calls;
    int cancelled = 0;
};

// Builds one JSON-RPC message. An undefined id leaves the member out, which makes the message a
// notification; a null id would be written as null. Empty params are left out too, so a request
// without parameters carries no params member at all.
QByteArray rpc(const QJsonValue &id, const QString &method, const QJsonObject &params = {})
{
    QJsonObject message{{u"jsonrpc"_s, u"2.0"_s}, {u"method"_s, method}};
    if (!id.isUndefined())
        message.insert(u"id"_s, id);
    if (!params.isEmpty())
        message.insert(u"params"_s, params);
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// The smallest initialize request the tests use: a version to negotiate, empty capabilities and a
// client name. The id can be chosen so that a test can check that an id of 0 comes back.
QByteArray initializeBody(const QString &version, const QJsonValue &id = 1)
{
    return rpc(id, u"initialize"_s,
               {{u"protocolVersion"_s, version},
                {u"capabilities"_s, QJsonObject()},
                {u"clientInfo"_s, QJsonObject{{u"name"_s, u"test"_s}, {u"version"_s, u"1"_s}}}});
}

// Tells three cases apart: by default an empty object is sent, an undefined value leaves arguments
// out, and any other value, null or an array included, is sent as it is, which lets rows send
// arguments of the wrong type.
QByteArray toolCall(const QJsonValue &id, const QString &name, const QJsonValue &arguments = QJsonObject())
{
    QJsonObject params{{u"name"_s, name}};
    if (!arguments.isUndefined())
        params.insert(u"arguments"_s, arguments);
    return rpc(id, u"tools/call"_s, params);
}
} // namespace

// Runs a real server on a free loopback port in the test's own thread and talks to it through raw
// sockets. Because both ends share the thread, any wait for an answer has to run the event loop,
// as next(), head() and the QTRY macros do; a blocking wait would stall the server as well. Tests
// call startServer() first, with limits short or small enough to reach the bound they check.
class McpProtocolHttpTest : public QObject
{
    Q_OBJECT

private:
    McpProtocolServerProtocolManager *mManager = nullptr;
    // Borrowed: the manager owns the tool, so this pointer is valid only as long as mManager is.
    HeldTool *mHeld = nullptr;
    quint16 mPort = 0;

    // Replaces any earlier server by a new one with five tools: echo, held, error, echo_2 and
    // echo_3, in this order, which toolsListPages() relies on. An empty accessToken is passed on
    // like any other value.
    void startServer(const McpProtocolServerLimits &limits = {}, int pageSize = 50, const QString &accessToken = {})
    {
        delete mManager;
        mManager =
            new McpProtocolServerProtocolManager(McpProtocolServerProtocolManager::TransportType::StreamableHttp);
        McpProtocolImplementation info;
        info.setName(u"test-server"_s);
        info.setVersion(u"2.5"_s);
        mManager->setServerInfo(info);
        mManager->setInstructions(u"Use the tools."_s);
        mManager->setToolsPageSize(pageSize);
        mManager->addTool(std::make_unique<EchoTool>());
        auto held = std::make_unique<HeldTool>();
        // The plain pointer is taken before the unique_ptr is moved into the manager, since held
        // is null afterwards.
        mHeld = held.get();
        mManager->addTool(std::move(held));
        mManager->addTool(std::make_unique<ErrorTool>());
        mManager->addTool(std::make_unique<EchoTool>(u"echo_2"_s));
        mManager->addTool(std::make_unique<EchoTool>(u"echo_3"_s));
        McpProtocolSettings settings;
        // Port 0 lets the system choose a free port, so tests do not collide with other programs.
        // The real port is known only after start(), which is why mPort is read from the manager
        // below.
        settings.setServerUrl(QUrl(u"http://127.0.0.1:0/mcp"_s));
        settings.setAllowedOrigins({u"https://app.example"_s});
        settings.setAccessToken(accessToken);
        mManager->setSettings(settings);
        mManager->setLimits(limits);
        QVERIFY(mManager->start());
        mPort = mManager->serverPort();
        QVERIFY(mPort != 0);
    }

    // The headers of a well-formed request to this server. The session and version fields appear
    // only when given, so headers() alone fits an initialize request. It uses mPort and therefore
    // has to be called after startServer().
    TestHeaders headers(const QByteArray &session = {}, const QByteArray &version = {}) const
    {
        TestHeaders list{{"Host", "127.0.0.1:" + QByteArray::number(mPort)},
                         {"Content-Type", "application/json"},
                         {"Accept", "application/json, text/event-stream"}};
        if (!session.isEmpty())
            list.append({"Mcp-Session-Id", session});
        if (!version.isEmpty())
            list.append({"MCP-Protocol-Version", version});
        return list;
    }

    // Sends one request on a connection of its own, which closes when the function returns. The
    // result is empty on a timeout or when the server closes without a complete answer. Tests that
    // care about connection reuse keep a TestHttpClient themselves.
    std::optional<TestHttpResponse> post(const QByteArray &body, const TestHeaders &headers)
    {
        TestHttpClient client(mPort);
        client.send(TestHttpClient::request("POST", "/mcp", headers, body));
        return client.next();
    }

    // Initializes a session and returns its id, or an empty array when the request fails. The
    // session outlives the connection that created it, so later requests may come from other
    // connections.
    QByteArray openSession(const QString &version = u"2025-06-18"_s)
    {
        const std::optional<TestHttpResponse> response = post(initializeBody(version), headers());
        if (!response || response->status != 200)
            return {};
        return response->header("mcp-session-id");
    }

private Q_SLOTS:
    // Qt Test calls this after each test function and data row, also after a failed one, so no
    // server or held call leaks into the next. Deleting the manager deletes the tool too, hence
    // the reset of mHeld.
    void cleanup()
    {
        delete mManager;
        mManager = nullptr;
        mHeld = nullptr;
    }

    // Each row is one request, changed in one respect from a request that succeeds, with the HTTP
    // status and JSON-RPC code it must get. A body that is not an acceptable JSON-RPC message gets
    // 400 together with an error code, while a well-formed request that fails in its method or
    // parameters gets 200 with the error in the body. Refusals by the HTTP layer have errorCode 0,
    // so their body is not checked.
    void statuses_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        // "Name: value" lines replacing the standard header of that name; "Name:" drops it.
        QTest::addColumn<QByteArrayList>("changes");
        QTest::addColumn<QString>("sessionVersion"); // empty: no session header
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("errorCode"); // 0: no JSON-RPC error expected

        const QByteArray ping = rpc(1, u"ping"_s);
        const QString v = u"2025-06-18"_s;
        QTest::newRow("ping") << "POST"_ba
                              << "/mcp"_ba << ping << QByteArrayList() << v << 200 << 0;
        QTest::newRow("malformed JSON") << "POST"_ba
                                        << "/mcp"_ba
                                        << "{\"jsonrpc\":"_ba << QByteArrayList() << v << 400 << -32700;
        QTest::newRow("not JSON-RPC") << "POST"_ba
                                      << "/mcp"_ba
                                      << "{\"hello\":1}"_ba << QByteArrayList() << v << 400 << -32600;
        QTest::newRow("wrong jsonrpc version")
            << "POST"_ba
            << "/mcp"_ba
            << "{\"jsonrpc\":\"1.0\",\"id\":1,\"method\":\"ping\"}"_ba << QByteArrayList() << v << 400 << -32600;
        QTest::newRow("null id") << "POST"_ba
                                 << "/mcp"_ba
                                 << "{\"jsonrpc\":\"2.0\",\"id\":null,\"method\":\"ping\"}"_ba << QByteArrayList() << v
                                 << 400 << -32600;
        // The request itself is well-formed, so the failure travels inside a 200 answer, unlike
        // the rows above with 400.
        QTest::newRow("unknown method") << "POST"_ba
                                        << "/mcp"_ba << rpc(1, u"resources/list"_s) << QByteArrayList() << v << 200
                                        << -32601;
        QTest::newRow("unknown tool") << "POST"_ba
                                      << "/mcp"_ba << toolCall(1, u"nope"_s) << QByteArrayList() << v << 200 << -32602;
        QTest::newRow("arguments not an object")
            << "POST"_ba
            << "/mcp"_ba << toolCall(1, u"echo"_s, QJsonArray{1}) << QByteArrayList() << v << 200 << -32602;
        QTest::newRow("tool name missing")
            << "POST"_ba
            << "/mcp"_ba << rpc(1, u"tools/call"_s) << QByteArrayList() << v << 200 << -32602;
        QTest::newRow("invalid cursor") << "POST"_ba
                                        << "/mcp"_ba << rpc(1, u"tools/list"_s, {{u"cursor"_s, u"garbage"_s}})
                                        << QByteArrayList() << v << 200 << -32602;
        // The batch holds a valid ping, so it is refused for being a batch under this version;
        // batchesOnlyIn20250326() sends one that is accepted.
        QTest::newRow("batch in 2025-06-18") << "POST"_ba
                                             << "/mcp"_ba
                                             << "[" + ping + "]" << QByteArrayList() << v << 400 << -32600;
        // This version allows batches, so it is the emptiness that is refused here.
        QTest::newRow("empty batch in 2025-03-26") << "POST"_ba
                                                   << "/mcp"_ba
                                                   << "[]"_ba << QByteArrayList() << u"2025-03-26"_s << 400 << -32600;
        // A message without an id gets no JSON-RPC answer: 202 with an empty body, which
        // statuses() checks for this status.
        QTest::newRow("notification") << "POST"_ba
                                      << "/mcp"_ba << rpc(QJsonValue::Undefined, u"notifications/initialized"_s)
                                      << QByteArrayList() << v << 202 << 0;
        QTest::newRow("client response") << "POST"_ba
                                         << "/mcp"_ba
                                         << "{\"jsonrpc\":\"2.0\",\"id\":5,\"result\":{}}"_ba << QByteArrayList() << v
                                         << 202 << 0;
        // The empty sessionVersion makes statuses() skip openSession(), so no session header is
        // sent. A missing id gives 400, an unknown one, as in the next row, gives 404.
        QTest::newRow("no session header") << "POST"_ba
                                           << "/mcp"_ba << ping << QByteArrayList() << QString() << 400 << 0;
        QTest::newRow("unknown session") << "POST"_ba
                                         << "/mcp"_ba << ping << QByteArrayList{"Mcp-Session-Id: 0123456789abcdef"} << v
                                         << 404 << 0;
        QTest::newRow("unsupported version header")
            << "POST"_ba
            << "/mcp"_ba << ping << QByteArrayList{"MCP-Protocol-Version: 2024-11-05"} << v << 400 << 0;
        // The session was opened with 2025-06-18, yet a header naming another supported version is
        // accepted. The header is thus not required to match the negotiated version, while the
        // unsupported one in the row above gets 400.
        QTest::newRow("other supported version header")
            << "POST"_ba
            << "/mcp"_ba << ping << QByteArrayList{"MCP-Protocol-Version: 2025-11-25"} << v << 200 << 0;
        QTest::newRow("GET") << "GET"_ba
                             << "/mcp"_ba << QByteArray() << QByteArrayList() << v << 405 << 0;
        QTest::newRow("PUT") << "PUT"_ba
                             << "/mcp"_ba << ping << QByteArrayList() << v << 405 << 0;
        QTest::newRow("HEAD") << "HEAD"_ba
                              << "/mcp"_ba << QByteArray() << QByteArrayList() << v << 405 << 0;
        QTest::newRow("unknown HTTP method") << "BREW"_ba
                                             << "/mcp"_ba << ping << QByteArrayList() << v << 405 << 0;
        QTest::newRow("other path") << "POST"_ba
                                    << "/other"_ba << ping << QByteArrayList() << v << 404 << 0;
        // Both media types have to be acceptable to the client, because a call may be answered as
        // plain JSON or as an event stream. A wildcard covers both.
        QTest::newRow("Accept without event-stream")
            << "POST"_ba
            << "/mcp"_ba << ping << QByteArrayList{"Accept: application/json"} << v << 406 << 0;
        QTest::newRow("no Accept") << "POST"_ba
                                   << "/mcp"_ba << ping << QByteArrayList{"Accept:"} << v << 406 << 0;
        QTest::newRow("Accept wildcard") << "POST"_ba
                                         << "/mcp"_ba << ping << QByteArrayList{"Accept: */*"} << v << 200 << 0;
        QTest::newRow("text/plain body") << "POST"_ba
                                         << "/mcp"_ba << ping << QByteArrayList{"Content-Type: text/plain"} << v << 415
                                         << 0;
        QTest::newRow("no Content-Type") << "POST"_ba
                                         << "/mcp"_ba << ping << QByteArrayList{"Content-Type:"} << v << 415 << 0;
        // Parameters after the media type do not matter, so the comparison may not be one of the
        // whole header value.
        QTest::newRow("Content-Type with charset")
            << "POST"_ba
            << "/mcp"_ba << ping << QByteArrayList{"Content-Type: application/json; charset=utf-8"} << v << 200 << 0;
        QTest::newRow("foreign Host") << "POST"_ba
                                      << "/mcp"_ba << ping << QByteArrayList{"Host: evil.example"} << v << 403 << 0;
        QTest::newRow("foreign Host with port")
            << "POST"_ba
            << "/mcp"_ba << ping << QByteArrayList{"Host: evil.example:6281"} << v << 403 << 0;
        // Expects 403 although the path is unknown and the method is GET: the Host check comes
        // before the path and method are looked at, which would give 404 or 405.
        QTest::newRow("foreign Host on other paths")
            << "GET"_ba
            << "/other"_ba << QByteArray() << QByteArrayList{"Host: evil.example"} << v << 403 << 0;
        // The host name is compared without regard to case, and the port in the header need not be
        // the port the server listens on.
        QTest::newRow("Host localhost") << "POST"_ba
                                        << "/mcp"_ba << ping << QByteArrayList{"Host: LocalHost:1234"} << v << 200 << 0;
        QTest::newRow("Host [::1]") << "POST"_ba
                                    << "/mcp"_ba << ping << QByteArrayList{"Host: [::1]"} << v << 200 << 0;
        QTest::newRow("foreign Origin") << "POST"_ba
                                        << "/mcp"_ba << ping << QByteArrayList{"Origin: http://evil.example"} << v
                                        << 403 << 0;
        // Browsers send the literal text null for opaque origins; it must not pass as if the
        // header were absent.
        QTest::newRow("null Origin") << "POST"_ba
                                     << "/mcp"_ba << ping << QByteArrayList{"Origin: null"} << v << 403 << 0;
        QTest::newRow("loopback Origin") << "POST"_ba
                                         << "/mcp"_ba << ping << QByteArrayList{"Origin: http://localhost:3000"} << v
                                         << 200 << 0;
        QTest::newRow("configured Origin")
            << "POST"_ba
            << "/mcp"_ba << ping << QByteArrayList{"Origin: https://APP.example:443"} << v << 200 << 0;
        // An origin consists of scheme, host and port, so the allowed host alone is not enough.
        QTest::newRow("configured host, other scheme")
            << "POST"_ba
            << "/mcp"_ba << ping << QByteArrayList{"Origin: http://app.example"} << v << 403 << 0;
        QTest::newRow("DELETE without session")
            << "DELETE"_ba
            << "/mcp"_ba << QByteArray() << QByteArrayList() << QString() << 400 << 0;
    }

    // Applies the row's header changes to a standard request, sends it and checks the status, then
    // the parts of the answer that go with that status. Where a session exists, a final ping on
    // the same connection shows that the refusal did not disturb the stream of requests.
    void statuses()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArrayList, changes);
        QFETCH(QString, sessionVersion);
        QFETCH(int, status);
        QFETCH(int, errorCode);

        startServer();
        QByteArray session;
        if (!sessionVersion.isEmpty()) {
            session = openSession(sessionVersion);
            QVERIFY(!session.isEmpty());
        }
        TestHeaders list = headers(session);
        // Splitting at the first colon keeps later ones in the value: "Host: LocalHost:1234" gives
        // the value "LocalHost:1234". "Accept:" gives an empty value, so the field is removed and
        // not added again. A field the standard list lacks, such as Origin, is simply added.
        for (const QByteArray &change : std::as_const(changes)) {
            const qsizetype colon = change.indexOf(':');
            const QByteArray name = change.left(colon);
            const QByteArray value = change.mid(colon + 1).trimmed();
            list.removeIf([&](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
            if (!value.isEmpty())
                list.append({name, value});
        }

        TestHttpClient client(mPort);
        client.send(TestHttpClient::request(method, path, list, body));
        // A HEAD answer carries no body, whatever length it announces; the ping that follows
        // on the same connection shows whether the server kept to that.
        const std::optional<TestHttpResponse> response = client.next(30000, method == "HEAD");
        QVERIFY(response);
        QCOMPARE(response->status, status);
        if (status == 202)
            QVERIFY(response->body.isEmpty());
        // A 405 answer has to name the methods that do work on this path.
        if (status == 405)
            QCOMPARE(response->header("allow"), "POST, DELETE"_ba);
        if (errorCode != 0) {
            QCOMPARE(response->header("content-type"), "application/json"_ba);
            QCOMPARE(response->errorCode(), errorCode);
        }
        // Requests that fail inside JSON-RPC also come with 200, so either member is fine here;
        // the error code was checked above.
        if (status == 200) {
            QVERIFY(response->object().contains(u"result"_s) || response->object().contains(u"error"_s));
            // Compact JSON: QHttpServer's own JSON writer indents.
            QVERIFY(!response->body.contains('\n'));
        }
        // The connection stays usable after an error status.
        if (status != 200 && !sessionVersion.isEmpty()) {
            // Needs a session, so rows without one skip it. A status of 200 is left out because
            // the point is the state of the connection after a refusal.
            client.send(TestHttpClient::request("POST", "/mcp", headers(session), rpc(2, u"ping"_s)));
            const std::optional<TestHttpResponse> again = client.next();
            QVERIFY(again);
            QCOMPARE(again->status, 200);
        }
    }

    // A supported version is echoed. Anything else, whether older or newer, is answered with
    // 2025-11-25 instead of an error, and it is then up to the client to accept that or leave.
    void initializeNegotiatesVersion_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("answered");
        QTest::newRow("2025-11-25") << u"2025-11-25"_s << u"2025-11-25"_s;
        QTest::newRow("2025-06-18") << u"2025-06-18"_s << u"2025-06-18"_s;
        QTest::newRow("2025-03-26") << u"2025-03-26"_s << u"2025-03-26"_s;
        QTest::newRow("older") << u"2024-11-05"_s << u"2025-11-25"_s;
        QTest::newRow("newer") << u"2099-01-01"_s << u"2025-11-25"_s;
    }

    void initializeNegotiatesVersion()
    {
        QFETCH(QString, requested);
        QFETCH(QString, answered);
        startServer();
        // Id 0 is a valid request id.
        const std::optional<TestHttpResponse> response = post(initializeBody(requested, 0), headers());
        QVERIFY(response);
        QCOMPARE(response->status, 200);
        const QJsonObject message = response->object();
        // A falsy id must not be mistaken for a missing one: were 0 treated as absent, the message
        // would look like a notification and get no answer.
        QCOMPARE(message.value(u"id"_s), QJsonValue(0));
        const QJsonObject result = message.value(u"result"_s).toObject();
        QCOMPARE(result.value(u"protocolVersion"_s).toString(), answered);
        QCOMPARE(result.value(u"serverInfo"_s).toObject(),
                 (QJsonObject{{u"name"_s, u"test-server"_s}, {u"version"_s, u"2.5"_s}}));
        QCOMPARE(result.value(u"instructions"_s).toString(), u"Use the tools."_s);
        // Comparing the whole object also catches capabilities that are announced by accident, not
        // just a missing one.
        QCOMPARE(result.value(u"capabilities"_s).toObject(),
                 (QJsonObject{{u"tools"_s, QJsonObject{{u"listChanged"_s, false}}}}));
        const QByteArray session = response->header("mcp-session-id");
        // At least 128 bits, visible ASCII only.
        QVERIFY(session.size() >= 32);
        for (const char c : session)
            QVERIFY(c >= 0x21 && c <= 0x7e);
        // A second initialize must get an id of its own, so ids are not fixed or derived from the
        // client's message.
        QVERIFY(post(initializeBody(requested), headers())->header("mcp-session-id") != session);
    }

    // Without protocolVersion there is nothing to negotiate. Besides the error, the test makes
    // sure that the failed request did not open a session.
    void initializeRequiresVersion()
    {
        startServer();
        const std::optional<TestHttpResponse> response =
            post(rpc(1, u"initialize"_s, {{u"capabilities"_s, QJsonObject()}}), headers());
        QVERIFY(response);
        QCOMPARE(response->errorCode(), -32602);
        QVERIFY(response->header("mcp-session-id").isEmpty());
    }

    void batchesOnlyIn20250326()
    {
        startServer();
        const QByteArray session = openSession(u"2025-03-26"_s);
        // Four entries: a ping, a notification, a number that is no message, and a tool call
        // without arguments. The invalid entry must yield an error of its own and not spoil its
        // neighbours.
        const QByteArray batch = "[" + rpc(1, u"ping"_s) + "," +
            rpc(QJsonValue::Undefined, u"notifications/initialized"_s) + ",42," +
            rpc(u"two"_s, u"tools/call"_s, {{u"name"_s, u"echo"_s}}) + "]";
        std::optional<TestHttpResponse> response = post(batch, headers(session));
        QVERIFY(response);
        QCOMPARE(response->status, 200);
        const QJsonArray answers = QJsonDocument::fromJson(response->body).array();
        QCOMPARE(answers.size(), 3); // the notification has none
        // The answers are expected in the order of the entries. As the notification drops out,
        // index 1 belongs to the 42 and index 2 to the tool call, whose string id must come back
        // as a string.
        QCOMPARE(answers[0].toObject().value(u"id"_s), QJsonValue(1));
        QCOMPARE(answers[1].toObject().value(u"error"_s).toObject().value(u"code"_s).toInt(), -32600);
        QCOMPARE(answers[2].toObject().value(u"id"_s), QJsonValue(u"two"_s));
        QCOMPARE(answers[2].toObject().value(u"result"_s).toObject().value(u"isError"_s), QJsonValue(false));

        // initialize never travels in a batch.
        response = post("[" + initializeBody(u"2025-03-26"_s) + "]", headers(session));
        QVERIFY(response);
        QCOMPARE(QJsonDocument::fromJson(response->body)
                     .array()
                     .at(0)
                     .toObject()
                     .value(u"error"_s)
                     .toObject()
                     .value(u"code"_s)
                     .toInt(),
                 -32600);
    }

    // Ends one of two sessions and checks both: the deleted id is unknown afterwards, for a ping
    // as well as for a second DELETE, while the other session goes on. The DELETE requests share
    // one connection, which shows that ending a session does not close the connection it was asked
    // on.
    void deleteEndsSession()
    {
        startServer();
        const QByteArray session = openSession();
        const QByteArray other = openSession();
        TestHttpClient client(mPort);
        client.send(TestHttpClient::request("DELETE", "/mcp", headers(session)));
        std::optional<TestHttpResponse> response = client.next();
        QVERIFY(response);
        QCOMPARE(response->status, 200);
        QCOMPARE(post(rpc(1, u"ping"_s), headers(session))->status, 404);
        client.send(TestHttpClient::request("DELETE", "/mcp", headers(session)));
        response = client.next();
        QVERIFY(response);
        QCOMPARE(response->status, 404);
        QCOMPARE(post(rpc(1, u"ping"_s), headers(other))->status, 200);
    }

    // Walks through the list as a client would, passing nextCursor back until it is missing. Five
    // tools at two per page make pages of 2, 2 and 1. The names must come out in the order of
    // registration, with none lost or repeated at a page boundary.
    void toolsListPages()
    {
        startServer({}, 2);
        const QByteArray session = openSession();
        QStringList names;
        QString cursor;
        int pages = 0;
        do {
            QJsonObject params;
            // The first request carries no cursor at all, since an empty one would be a cursor
            // value too.
            if (!cursor.isEmpty())
                params.insert(u"cursor"_s, cursor);
            const std::optional<TestHttpResponse> response =
                post(rpc(pages, u"tools/list"_s, params), headers(session));
            QVERIFY(response);
            const QJsonObject result = response->object().value(u"result"_s).toObject();
            const QJsonArray tools = result.value(u"tools"_s).toArray();
            QVERIFY(tools.size() <= 2);
            for (const QJsonValue &tool : tools)
                names.append(tool.toObject().value(u"name"_s).toString());
            cursor = result.value(u"nextCursor"_s).toString();
            // Bounds the loop: a server that kept handing out cursors would otherwise make the
            // test run forever. The counter also served as the request id, so the ids are 0, 1 and
            // 2.
            QVERIFY(++pages <= 3);
        } while (!cursor.isEmpty());
        QCOMPARE(pages, 3);
        QCOMPARE(names, (QStringList{u"echo"_s, u"held"_s, u"error"_s, u"echo_2"_s, u"echo_3"_s}));

        // Cursors that no page handed out: an offset of 0, one past the end, not base64.
        for (const QByteArray &plain : {"tools:0"_ba, "tools:5"_ba, "tools:x"_ba, "other:2"_ba}) {
            // Encoding the texts makes them look like a real cursor, so it is their content that
            // has to be rejected. Beyond the two offsets, "tools:x" has no number and "other:2"
            // has a usable number behind the wrong prefix.
            const QString forged = QString::fromLatin1(plain.toBase64(QByteArray::Base64UrlEncoding));
            const std::optional<TestHttpResponse> response =
                post(rpc(9, u"tools/list"_s, {{u"cursor"_s, forged}}), headers(session));
            QVERIFY(response);
            QCOMPARE(response->errorCode(), -32602);
        }
    }

    void toolCallResults_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        // The expected text has a before b, because QJsonObject keeps its keys sorted whatever the
        // order of insertion.
        QTest::newRow("echo") << toolCall(1, u"echo"_s, QJsonObject{{u"b"_s, 2}, {u"a"_s, u"x"_s}})
                              << u"{\"a\":\"x\",\"b\":2}"_s << false;
        // Left-out and null arguments both count as an empty object, whereas the statuses() row
        // with an array is refused.
        QTest::newRow("echo without arguments") << toolCall(1, u"echo"_s, QJsonValue::Undefined) << u"{}"_s << false;
        QTest::newRow("echo with null arguments") << toolCall(1, u"echo"_s, QJsonValue::Null) << u"{}"_s << false;
        QTest::newRow("error") << toolCall(1, u"error"_s, QJsonObject{{u"message"_s, u"boom"_s}}) << u"boom"_s << true;
    }

    void toolCallResults()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(bool, isError);
        startServer();
        const std::optional<TestHttpResponse> response = post(body, headers(openSession()));
        QVERIFY(response);
        QCOMPARE(response->status, 200);
        // Answered at once, so as a plain JSON body.
        QCOMPARE(response->header("content-type"), "application/json"_ba);
        // A tool's own failure is still a JSON-RPC result: the error row is told apart by isError,
        // not by an error member.
        const QJsonObject result = response->object().value(u"result"_s).toObject();
        QCOMPARE(result.value(u"content"_s).toArray(),
                 (QJsonArray{QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, text}}}));
        QCOMPARE(result.value(u"isError"_s).toBool(), isError);
    }

    // With a stream delay far longer than the test, an answer that is not immediate but still
    // within the delay has to arrive as one JSON body. Compare lateAnswerStreams(), where the
    // delay passes first and the answer becomes an event stream.
    void answerWithinStreamDelayIsOneBody()
    {
        McpProtocolServerLimits limits;
        limits.streamDelay = std::chrono::seconds(60);
        startServer(limits);
        const QByteArray session = openSession();
        TestHttpClient client(mPort);
        client.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(4, u"held"_s)));
        // Waiting for the tool to receive its call matters: before that, the list is empty and
        // there is nothing to finish.
        QTRY_COMPARE(mHeld->calls.size(), 1);
        // Nothing of the answer goes out while the tool works.
        QVERIFY(!client.head(200));
        mHeld->calls.constFirst()->finishWithText(u"soon enough"_s, false);
        const std::optional<TestHttpResponse> response = client.next();
        QVERIFY(response);
        QCOMPARE(response->status, 200);
        QCOMPARE(response->header("content-type"), "application/json"_ba);
        QCOMPARE(response->object().value(u"id"_s), QJsonValue(4));
        QCOMPARE(response->object()
                     .value(u"result"_s)
                     .toObject()
                     .value(u"content"_s)
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(u"text"_s),
                 QJsonValue(u"soon enough"_s));
        // The delayed answer must leave the connection ready for another request.
        client.send(TestHttpClient::request("POST", "/mcp", headers(session), rpc(5, u"ping"_s)));
        QCOMPARE(client.next()->status, 200);
    }

    // Checks an order within the server: the signal for a request has to come before the tool gets
    // the call. The handler notes how many calls the tool had at that moment, so a signal sent
    // after the tool had run would record 1 instead of 0 for the first request.
    void requestArrivesBeforeItsTool()
    {
        startServer();
        const QByteArray session = openSession();
        // How many calls the tool had seen at each signal.
        QList<qsizetype> seen;
        // Connected after openSession(), so the initialize request does not appear in the list.
        connect(mManager, &McpProtocolServerProtocolManager::requestArrived, this,
                [&] { seen.append(mHeld->calls.size()); });
        TestHttpClient client(mPort);
        client.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(1, u"held"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 1);
        QCOMPARE(seen, QList<qsizetype>{0});
        mHeld->calls.constFirst()->finishWithText(u"done"_s, false);
        QVERIFY(client.next());
        client.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(2, u"held"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 2);
        // The second signal saw one call, the finished first one, which still has its place in the
        // list.
        QCOMPARE(seen, (QList<qsizetype>{0, 1}));
        mHeld->calls.at(1)->finishWithText(u"done"_s, false);
        QVERIFY(client.next());
    }

    // The signal marks the end of a burst of calls: it is due once no call is open and settleDelay
    // has passed. Two connections are used because requests on one connection are answered one
    // after the other, so the second call would not reach the tool while the first is open.
    void callsSettleAfterTheLastCall()
    {
        McpProtocolServerLimits limits;
        limits.settleDelay = std::chrono::milliseconds(50);
        startServer(limits);
        QSignalSpy settled(mManager, &McpProtocolServerProtocolManager::callsSettled);
        const QByteArray session = openSession();
        TestHttpClient first(mPort);
        TestHttpClient second(mPort);
        first.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(1, u"held"_s)));
        second.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(2, u"held"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 2);
        mHeld->calls.at(0)->finishWithText(u"one"_s, false);
        QVERIFY(first.next());
        // Another call is still at work: the burst goes on.
        QTest::qWait(300);
        QCOMPARE(settled.count(), 0);
        mHeld->calls.at(1)->finishWithText(u"two"_s, false);
        QVERIFY(second.next());
        QTRY_COMPARE(settled.count(), 1);
        // Waits well beyond the delay once more to show that the signal comes once per burst.
        QTest::qWait(200);
        QCOMPARE(settled.count(), 1);
    }

    // Follows a call that outlasts the stream delay: the head of an event stream goes out first,
    // the connection stays open while the tool works, and the answer arrives later as a single
    // event. The idle timeout of 150 ms is short on purpose, so that a server counting the wait as
    // idleness would close the connection during the test.
    void lateAnswerStreams()
    {
        McpProtocolServerLimits limits;
        limits.idleTimeout = std::chrono::milliseconds(150);
        limits.streamDelay = std::chrono::milliseconds(100);
        startServer(limits);
        const QByteArray session = openSession();
        TestHttpClient client(mPort);
        client.send(TestHttpClient::request(
            "POST", "/mcp", headers(session),
            toolCall(u"late"_s, u"held"_s, QJsonObject{{u"zeta"_s, 1}, {u"alpha"_s, true}, {u"mid"_s, u"m"_s}})));
        QTRY_COMPARE(mHeld->calls.size(), 1);
        // A QPointer, so that the end of the test can observe the deletion of the call.
        QPointer<McpProtocolServerToolCall> call = mHeld->calls.constFirst();
        QCOMPARE(call->name(), u"held"_s);
        QCOMPARE(call->arguments().keys(), (QStringList{u"alpha"_s, u"mid"_s, u"zeta"_s}));
        QVERIFY(call->arguments().value(u"absent"_s).isNull());

        // head() is used because next() would wait for a complete response, which does not exist
        // before the tool answers.
        const std::optional<TestHttpResponse> head = client.head();
        QVERIFY(head);
        QCOMPARE(head->status, 200);
        QCOMPARE(head->header("content-type"), "text/event-stream"_ba);
        // Waiting for the tool is not idleness: the connection outlives the idle bound.
        QVERIFY(!client.waitClosed(600));
        QVERIFY(head->events().isEmpty());
        QVERIFY(!client.head()->complete);

        // Finishing twice must not produce two events or replace the text. The first answer
        // stands, as the event count and the text below show.
        call->finishWithText(u"done late"_s, false);
        call->finishWithText(u"second answer"_s, true); // ignored
        const std::optional<TestHttpResponse> response = client.next();
        QVERIFY(response);
        QVERIFY(response->complete);
        const QList<QJsonObject> events = response->events();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.constFirst().value(u"id"_s), QJsonValue(u"late"_s));
        QCOMPARE(events.constFirst()
                     .value(u"result"_s)
                     .toObject()
                     .value(u"content"_s)
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(u"text"_s),
                 QJsonValue(u"done late"_s));
        QTRY_VERIFY(!call); // the library deletes the finished call

        // The connection carries the next request after the stream.
        client.send(TestHttpClient::request("POST", "/mcp", headers(session), rpc(3, u"ping"_s)));
        QCOMPARE(client.next()->status, 200);
    }

    void lateAnswerThroughQNetworkAccessManager()
    {
        // A second, independent HTTP client checks the framing of the stream.
        startServer();
        const QByteArray session = openSession();
        QNetworkAccessManager network;
        // Default limits are in force here, so the stream begins after the built-in delay and the
        // waits below have to last longer than that.
        QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/mcp"_s.arg(mPort)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        request.setRawHeader("Accept", "application/json, text/event-stream");
        request.setRawHeader("Mcp-Session-Id", session);
        request.setRawHeader("MCP-Protocol-Version", "2025-06-18");
        QNetworkReply *reply = network.post(request, toolCall(11, u"held"_s));
        QTRY_COMPARE(mHeld->calls.size(), 1);
        // A status code on a reply that is not finished means that the head was sent before the
        // tool answered, so the answer really is streamed.
        QTRY_VERIFY(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        QVERIFY(!reply->isFinished());
        mHeld->calls.constFirst()->finishWithText(u"through QNAM"_s, false);
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        // Only the body is filled in, since events() needs nothing else. The reply has already
        // removed the chunk framing.
        TestHttpResponse parsed;
        parsed.body = reply->readAll();
        QCOMPARE(parsed.events().size(), 1);
        QCOMPARE(parsed.events().constFirst().value(u"id"_s), QJsonValue(11));
        delete reply;
    }

    // Cancels a call through a notification, which comes over another connection, as the first one
    // is occupied by the call. The waiting request still gets a regular end of its HTTP response,
    // but without an event, and a later attempt by the tool to finish has no effect.
    void cancelledCallSendsNothing()
    {
        startServer();
        const QByteArray session = openSession();
        TestHttpClient client(mPort);
        client.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(7, u"held"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 1);
        QPointer<McpProtocolServerToolCall> call = mHeld->calls.constFirst();
        // The spies watch the call itself, so they are set up as soon as the tool has it and
        // before any cancellation is sent.
        QSignalSpy cancelledSpy(call.data(), &McpProtocolServerToolCall::cancelled);
        QSignalSpy finishedSpy(call.data(), &McpProtocolServerToolCall::finished);

        // A cancellation of another id (a string "7" is not the number 7) changes nothing.
        const QByteArray wrongId = rpc(QJsonValue::Undefined, u"notifications/cancelled"_s, {{u"requestId"_s, u"7"_s}});
        QCOMPARE(post(wrongId, headers(session))->status, 202);
        QCOMPARE(cancelledSpy.count(), 0);

        const QByteArray cancel = rpc(QJsonValue::Undefined, u"notifications/cancelled"_s,
                                      {{u"requestId"_s, 7}, {u"reason"_s, u"user aborted"_s}});
        QCOMPARE(post(cancel, headers(session))->status, 202);
        // No waiting macro is needed: the 202 arrived, and the cancellation is expected to have
        // been carried out before that answer.
        QCOMPARE(cancelledSpy.count(), 1);
        // The library may already have deleted the call, so a null pointer is as good as a
        // cancelled one. The same goes for the check before the late finish below.
        QVERIFY(!call || call->isCancelled());

        // The stream ends without any event: no response for a cancelled request.
        const std::optional<TestHttpResponse> response = client.next();
        QVERIFY(response);
        QCOMPARE(response->status, 200);
        QVERIFY(response->complete);
        QVERIFY(response->events().isEmpty());
        if (call)
            call->finishWithText(u"too late"_s, false);
        QCOMPARE(finishedSpy.count(), 0);
        QTRY_VERIFY(!call);

        // A repeated cancellation and the connection afterwards are fine.
        QCOMPARE(post(cancel, headers(session))->status, 202);
        // A repeat for an id that is no longer in flight got the same 202, and the stream that
        // ended without an event must not have upset the framing of its connection.
        client.send(TestHttpClient::request("POST", "/mcp", headers(session), rpc(8, u"ping"_s)));
        QCOMPARE(client.next()->status, 200);
    }

    // Ending a session takes its open calls with it. The DELETE comes from a second connection,
    // because the first still waits for its answer, and that waiting request ends like a cancelled
    // one: complete, without events.
    void sessionEndCancelsItsCalls()
    {
        startServer();
        const QByteArray session = openSession();
        TestHttpClient client(mPort);
        client.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(1, u"held"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 1);
        TestHttpClient deleter(mPort);
        deleter.send(TestHttpClient::request("DELETE", "/mcp", headers(session)));
        QCOMPARE(deleter.next()->status, 200);
        // Checked directly after the answer to the DELETE, so the cancellation has to happen
        // before that answer is sent, not some time later.
        QCOMPARE(mHeld->cancelled, 1);
        const std::optional<TestHttpResponse> response = client.next();
        QVERIFY(response && response->complete);
        QVERIFY(response->events().isEmpty());
    }

    // The two rows differ in what the server knows when the tool answers: in the first, no event
    // loop has run since the abort, so it may still take the connection for open; in the second, a
    // full request has passed in between.
    void clientGoneBeforeLateAnswer_data()
    {
        QTest::addColumn<bool>("roundTripFirst");
        QTest::newRow("answer at once") << false;
        QTest::newRow("answer after the server saw the disconnect") << true;
    }

    void clientGoneBeforeLateAnswer()
    {
        QFETCH(bool, roundTripFirst);
        startServer();
        const QByteArray session = openSession();
        {
            // The block ends the client's life before the tool answers; abort() drops the
            // connection at once instead of closing it in an orderly way.
            TestHttpClient client(mPort);
            client.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(1, u"held"_s)));
            // A second request on the same connection has to wait for the first, so the tool sees
            // one call here although two were sent.
            client.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(2, u"held"_s)));
            QTRY_COMPARE(mHeld->calls.size(), 1);
            // Waits until the stream has begun, so that the client leaves in the middle of a
            // response.
            QVERIFY(client.head());
            client.abort();
        }
        if (roundTripFirst)
            QCOMPARE(post(rpc(5, u"ping"_s), headers(session))->status, 200);
        // Going away is no cancellation; the answer just has nowhere to go.
        QCOMPARE(mHeld->cancelled, 0);
        QPointer<McpProtocolServerToolCall> call = mHeld->calls.constFirst();
        call->finishWithText(u"nobody listens"_s, false);
        // The answer goes nowhere, but the call must still be deleted rather than kept for a
        // client that is gone.
        QTRY_VERIFY(!call);
        // The second request was queued behind the first on a connection that the server
        // knows to be gone: it never starts.
        if (roundTripFirst)
            QCOMPARE(mHeld->calls.size(), 1);
        // The session and the server have to survive the lost connection.
        QCOMPARE(post(rpc(6, u"ping"_s), headers(session))->status, 200);
    }

    // Sends two requests in one write. The ping could be answered at once, but HTTP/1.1 demands
    // answers in the order of the requests, so it has to wait until the held call is finished.
    // That the first next() returns the call and the second the ping also shows that the two
    // responses are cleanly separated.
    void pipelinedRequestsAnswerInOrder()
    {
        startServer();
        const QByteArray session = openSession();
        TestHttpClient client(mPort);
        client.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(1, u"held"_s)) +
                    TestHttpClient::request("POST", "/mcp", headers(session), rpc(2, u"ping"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 1);
        QVERIFY(client.head());
        mHeld->calls.constFirst()->finishWithText(u"first"_s, false);
        const std::optional<TestHttpResponse> first = client.next();
        QVERIFY(first);
        QCOMPARE(first->events().value(0).value(u"id"_s), QJsonValue(1));
        const std::optional<TestHttpResponse> second = client.next();
        QVERIFY(second);
        QCOMPARE(second->object().value(u"id"_s), QJsonValue(2));
    }

    // Each is answered at once (well before the request deadline) and the connection closed.
    void refusedRequests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray host = "Host: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                "Accept: application/json, text/event-stream\r\n";
        // The limit set in refusedRequests() is 64 * 1024 = 65536, so this length is one byte too
        // many. No body follows: the announcement alone has to be refused.
        QTest::newRow("announced body over the limit") << "POST /mcp HTTP/1.1\r\n" + host +
                "Content-Length: 65537\r\n\r\n" << 413;
        QTest::newRow("announced body beyond any number")
            << "POST /mcp HTTP/1.1\r\n" + host + "Content-Length: 99999999999999999999999\r\n\r\n"
            << 413;
        const QByteArray chunkedHead = "POST /mcp HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n";
        // Forty chunks of 0x1000 = 4096 bytes make 163840 bytes; the limit of 65536 is passed with
        // the 17th. No single chunk is too large, so the server has to add up the sizes, and no
        // last chunk follows, so it cannot wait for the end.
        QByteArray chunked = chunkedHead;
        for (int i = 0; i < 40; ++i)
            chunked += "1000\r\n" + QByteArray(0x1000, ' ') + "\r\n";
        QTest::newRow("chunked body over the limit") << chunked << 413;
        // Hexadecimal 10001 is 65537, one over the limit, with a single byte of data sent. The
        // announced size has to be enough for the refusal.
        QTest::newRow("one chunk announced over the limit") << chunkedHead + "10001\r\n{" << 413;
        // General number parsers accept a sign, and the 0x prefix of a later row too, but a chunk
        // size consists of hex digits alone.
        QTest::newRow("chunk size -1") << chunkedHead + "-1\r\n{}" << 400;
        // The first chunk is valid, so the size check has to work for later chunks as well.
        QTest::newRow("chunk size not hex") << chunkedHead + "2\r\n{}\r\nzz\r\n" << 400;
        QTest::newRow("chunk size with 0x") << chunkedHead + "0x2\r\n{}\r\n0\r\n\r\n" << 400;
        // Forty hex digits are 160 bits, more than any integer type here holds; the size must not
        // wrap around to something small.
        QTest::newRow("chunk size beyond any number") << chunkedHead + QByteArray(40, 'f') + "\r\n" << 400;
        QTest::newRow("header block over the limit")
            << "POST /mcp HTTP/1.1\r\n" + host + "X-Filler: " + QByteArray(9000, 'x') + "\r\n\r\n"
            << 431;
        // Ends after the request line without a blank line, so the size has to be checked before
        // the head is complete. 9000 bytes exceed the 8192 allowed.
        QTest::newRow("request line over the limit") << "GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\n" << 431;
        QTest::newRow("garbage request line") << "\x16\x03\x01 hello\r\n\r\n"_ba << 400;
        // This row and the next send no blank line either: a bad request line is refused as soon
        // as it is there, not after a wait for the rest of the head.
        QTest::newRow("request line of one word") << "garbage\r\n"_ba << 400;
        QTest::newRow("HTTP/0.9 request") << "GET /mcp\r\n"_ba << 400;
        QTest::newRow("no version after the target") << "GET /mcp \r\n\r\n"_ba << 400;
        QTest::newRow("malformed version") << "GET /mcp HTTPX1.1\r\n\r\n"_ba << 400;
        QTest::newRow("extra word") << "GET /mcp HTTP/1.1 x\r\n\r\n"_ba << 400;
        // The line is well-formed but names a version that is not served, hence 505 instead of
        // 400.
        QTest::newRow("HTTP/2.0 in the request line") << "POST /mcp HTTP/2.0\r\n" + host + "\r\n" << 505;
    }

    // No session is opened, because these requests fail before one matters. The server closes the
    // connection after the refusal, since it cannot tell where in the bytes a next request would
    // begin; next() still finds the answer in the buffer if the close comes quickly.
    void refusedRequests()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        McpProtocolServerLimits limits;
        limits.maxBodySize = 64 * 1024;
        limits.maxHeaderSize = 8 * 1024;
        startServer(limits);
        TestHttpClient client(mPort);
        client.send(request);
        const std::optional<TestHttpResponse> response = client.next();
        QVERIFY(response);
        QCOMPARE(response->status, status);
        QVERIFY(client.waitClosed());
    }

    // The ping is 40 bytes long, so one chunk has the size 28 in hex. Cut after five bytes, it
    // becomes chunks of 5 and 35, the latter written as 23. The body ends with a chunk of size 0
    // and an empty line.
    void chunkedBodies_data()
    {
        QTest::addColumn<QByteArrayList>("chunks"); // the body as sent, framing included
        QTest::addColumn<bool>("byteByByte");
        const QByteArray ping = rpc(1, u"ping"_s);
        const QByteArray size = QByteArray::number(ping.size(), 16);
        QTest::newRow("one chunk") << QByteArrayList{size + "\r\n" + ping + "\r\n0\r\n\r\n"} << false;
        // What follows the semicolon is a chunk extension, which the server has to skip without
        // taking it for part of the size.
        QTest::newRow("upper-case size with an extension")
            << QByteArrayList{size.toUpper() + ";name=value\r\n" + ping + "\r\n0\r\n\r\n"} << false;
        QTest::newRow("two chunks, byte by byte")
            << QByteArrayList{"5\r\n" + ping.first(5) + "\r\n",
                              QByteArray::number(ping.size() - 5, 16) + "\r\n" + ping.mid(5) + "\r\n", "0\r\n\r\n"}
            << true;
    }

    void chunkedBodies()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(bool, byteByByte);
        startServer();
        const QByteArray session = openSession();
        // Written by hand, because TestHttpClient::request() would add a Content-Length to a POST,
        // and this body has to be framed by its chunks alone.
        QByteArray head = "POST /mcp HTTP/1.1\r\nTransfer-Encoding: chunked\r\n";
        for (const auto &[name, value] : headers(session))
            head += name + ": " + value + "\r\n";
        TestHttpClient client(mPort);
        client.send(head + "\r\n");
        for (const QByteArray &chunk : std::as_const(chunks)) {
            if (!byteByByte) {
                client.send(chunk);
                continue;
            }
            for (char c : chunk) {
                // The short wait runs the event loop between bytes, so the server gets to read
                // size lines, data and line ends in fragments and must resume in the middle of any
                // of them.
                client.send(QByteArray(1, c));
                QTest::qWait(1);
            }
        }
        const std::optional<TestHttpResponse> response = client.next();
        QVERIFY(response);
        QCOMPARE(response->status, 200);
        // The id is echoed only if the chunks were put together into the original JSON.
        QCOMPARE(response->object().value(u"id"_s), QJsonValue(1));
    }

    void headsInPieces_data()
    {
        // The request is the session's ping with the head's line ends, the framing
        // field(s) given and "|" marking where one write ends and the next begins.
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QByteArray>("framing"); // %1: the body's length
        QTest::addColumn<QByteArray>("layout"); // HEAD, BODY and | in order
        QTest::addColumn<int>("status");
        // The end of the head is spread over two reads: neither piece contains the whole blank
        // line, so a search restricted to the newest bytes would miss it.
        QTest::newRow("blank line split between CR and LF") << "\r\n"_ba
                                                            << "Content-Length: %1"_ba
                                                            << "HEAD\r|\nBODY"_ba << 200;
        QTest::newRow("blank line in its own write") << "\r\n"_ba
                                                     << "Content-Length: %1"_ba
                                                     << "HEAD|\r\n|BODY"_ba << 200;
        // Line feeds without carriage returns are accepted as line ends, also when the two that
        // end the head come in separate writes.
        QTest::newRow("bare line feeds, split after one") << "\n"_ba
                                                          << "Content-Length: %1"_ba
                                                          << "HEAD|\nBODY"_ba << 200;
        QTest::newRow("line ends mixed") << "\n"_ba
                                         << "Content-Length: %1"_ba
                                         << "HEAD\r\nBODY"_ba << 200;
        // Empty lines before the request line are skipped, and the line itself is cut in the
        // middle of the version. As the layout contains its own request line, headsInPieces() adds
        // none.
        QTest::newRow("request line in pieces, blank lines before it")
            << "\r\n"_ba
            << "Content-Length: %1"_ba
            << "\r\n\r\nPOST /mcp HT|TP/1.1\r\nHEAD|\r\nBODY"_ba << 200;
        QTest::newRow("length field in odd case, value padded") << "\r\n"_ba
                                                                << "cOnTeNt-LeNgTh:   %1 "_ba
                                                                << "HEAD\r\n|BODY"_ba << 200;
        // Field names and codings are compared without regard to case, and chunked counts when it
        // is the last coding in a list.
        QTest::newRow("chunked named in odd case") << "\r\n"_ba
                                                   << "TRANSFER-encoding: gzip, Chunked"_ba
                                                   << "HEAD|\r\n|CHUNKED"_ba << 200;
        // There is no BODY in this layout: the refusal has to follow from the header as soon as
        // the head is complete.
        QTest::newRow("announced length over the limit, odd case") << "\r\n"_ba
                                                                   << "CONTENT-LENGTH: 65537"_ba
                                                                   << "HEAD\r|\n"_ba << 413;
        // The filler is 3000 bytes, so three heads come to more than 9000 while each piece stays
        // below 8192. The limit therefore has to apply to the sum of what was received, not to a
        // single read.
        QTest::newRow("head over the limit in pieces each below it") << "\r\n"_ba
                                                                     << "X-Filler: %2"_ba
                                                                     << "HEAD|HEAD|HEAD\r\n"_ba << 431;
    }

    // Puts the request together from the row's layout and sends it piece by piece. The default
    // server limits are replaced by the same small ones as in refusedRequests(), on which the 413
    // and 431 rows depend.
    void headsInPieces()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(QByteArray, framing);
        QFETCH(QByteArray, layout);
        QFETCH(int, status);
        McpProtocolServerLimits limits;
        limits.maxBodySize = 64 * 1024;
        limits.maxHeaderSize = 8 * 1024;
        startServer(limits);
        const QByteArray session = openSession();
        QVERIFY(!session.isEmpty());
        const QByteArray body = rpc(1, u"ping"_s);
        // A row uses at most one of the two markers: %1 becomes the length of the body, %2 a
        // filler that makes the head large.
        framing.replace("%1", QByteArray::number(body.size())).replace("%2", QByteArray(3000, 'x'));
        QByteArray head;
        if (!layout.contains("POST"))
            head = "POST /mcp HTTP/1.1" + lineEnd;
        for (const auto &[name, value] : headers(session))
            head += name + ": " + value + lineEnd;
        // The head ends with the line end of its last field; the blank line that closes it comes
        // from the layout, so the rows decide where it is cut.
        head += framing + lineEnd;
        const QByteArray chunked = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
        // The placeholders are matched by case, so "Chunked" in a header is left alone. The
        // separators stay in the text until the loop below splits at them.
        const QByteArray request = layout.replace("HEAD", head).replace("CHUNKED", chunked).replace("BODY", body);

        TestHttpClient client(mPort);
        for (const QByteArray &piece : request.split('|')) {
            client.send(piece);
            // Apart, so that the server reads each piece on its own.
            QTest::qWait(20);
        }
        const std::optional<TestHttpResponse> response = client.next();
        QVERIFY(response);
        QCOMPARE(response->status, status);
        if (status == 200)
            QCOMPARE(response->object().value(u"id"_s), QJsonValue(1));
    }

    // Trailing spaces are valid after a JSON document, so they bring the 40-byte ping to exactly
    // 65536 bytes without changing its meaning. One more space gives 413, which pins the bound
    // down to the byte.
    void bodyAtTheLimitIsAccepted()
    {
        McpProtocolServerLimits limits;
        limits.maxBodySize = 64 * 1024;
        startServer(limits);
        const QByteArray session = openSession();
        QByteArray body = rpc(1, u"ping"_s);
        body += QByteArray(limits.maxBodySize - body.size(), ' ');
        QCOMPARE(post(body, headers(session))->status, 200);
        QCOMPARE(post(body + ' ', headers(session))->status, 413);
    }

    // A connection that never sent anything is closed silently, as there is no request to answer,
    // while one that began a request is told 408. The trickling rows keep sending, so only a
    // deadline for the whole request can end them.
    void slowAndIdleConnectionsClosed_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<bool>("trickle");
        QTest::addColumn<int>("status"); // 0: closed without a response
        QTest::newRow("silent connection") << QByteArray() << false << 0;
        QTest::newRow("half a request") << "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n"_ba << false << 408;
        QTest::newRow("header trickled byte by byte") << "POST /mcp HTTP/1.1\r\n"_ba << true << 408;
        QTest::newRow("body trickled byte by byte")
            << "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n"_ba << true << 408;
    }

    void slowAndIdleConnectionsClosed()
    {
        QFETCH(QByteArray, start);
        QFETCH(bool, trickle);
        QFETCH(int, status);
        McpProtocolServerLimits limits;
        limits.idleTimeout = std::chrono::milliseconds(300);
        limits.requestTimeout = std::chrono::milliseconds(300);
        startServer(limits);
        TestHttpClient client(mPort);
        // Called for the silent row as well: with nothing to write it still waits until the
        // connection is established.
        client.send(start);
        // Each byte would keep an idle timer alive; the request's deadline does not move.
        QTimer trickler;
        QObject::connect(&trickler, &QTimer::timeout, &client, [&client]() { client.send("X"); });
        // A byte every 50 ms is far more frequent than the idle timeout of 300 ms, so that timeout
        // would not strike.
        if (trickle)
            trickler.start(50);
        QVERIFY(client.waitClosed());
        if (status == 0) {
            QVERIFY(client.received().isEmpty());
        } else {
            // The connection is closed by now and nothing more can arrive, so the buffer is read
            // without waiting.
            const std::optional<TestHttpResponse> response = client.next(0);
            QVERIFY(response);
            QCOMPARE(response->status, status);
        }
    }

    // The idle bound applies between requests too: after a complete answer the connection stays
    // open for a next request, but not beyond the timeout.
    void idleKeepAliveConnectionClosed()
    {
        McpProtocolServerLimits limits;
        limits.idleTimeout = std::chrono::milliseconds(300);
        startServer(limits);
        const QByteArray session = openSession();
        TestHttpClient client(mPort);
        client.send(TestHttpClient::request("POST", "/mcp", headers(session), rpc(1, u"ping"_s)));
        QCOMPARE(client.next()->status, 200);
        QVERIFY(client.waitClosed());
    }

    void headHasItsOwnDeadline()
    {
        McpProtocolServerLimits limits;
        // The two deadlines are far apart, so the close can be attributed: within the test's
        // waits, only the header deadline can have ended the slow head.
        limits.headerTimeout = std::chrono::milliseconds(300);
        limits.requestTimeout = std::chrono::seconds(60);
        startServer(limits);
        const QByteArray session = openSession();
        TestHttpClient slowHead(mPort);
        slowHead.send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QVERIFY(slowHead.waitClosed());
        const std::optional<TestHttpResponse> refused = slowHead.next(0);
        QVERIFY(refused);
        QCOMPARE(refused->status, 408);
        // The message has to say that it was the header which took too long, as 408 alone would
        // also fit a slow body.
        QVERIFY(refused->object().value(u"error"_s)[u"message"_s].toString().contains(u"header"_s));

        // A body has the rest of the request's time, beyond the head's deadline.
        const QByteArray request = TestHttpClient::request("POST", "/mcp", headers(session), rpc(1, u"ping"_s));
        TestHttpClient slowBody(mPort);
        // Everything but the last five bytes: the head is complete and 35 of the 40 body bytes are
        // there. The pause of 600 ms is twice the header timeout, which must have stopped counting
        // once the head was in.
        slowBody.send(request.chopped(5));
        QTest::qWait(600);
        QVERIFY(slowBody.isConnected());
        slowBody.send(request.right(5));
        const std::optional<TestHttpResponse> answered = slowBody.next();
        QVERIFY(answered);
        QCOMPARE(answered->status, 200);
    }

    // With room for two connections, a newcomer takes the place of an idle one, but never that of
    // one with a call at work; if both are working, the newcomer is refused with 503.
    void connectionLimit()
    {
        McpProtocolServerLimits limits;
        limits.maxConnections = 2;
        startServer(limits);
        TestHttpClient idle(mPort);
        // Initialized on a connection that is kept, unlike with openSession(), so that it occupies
        // one of the two places while being idle.
        idle.send(TestHttpClient::request("POST", "/mcp", headers(), initializeBody(u"2025-06-18"_s)));
        const std::optional<TestHttpResponse> initialized = idle.next();
        QVERIFY(initialized);
        const QByteArray session = initialized->header("mcp-session-id");
        TestHttpClient working(mPort);
        working.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(1, u"held"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 1);

        // Full: the idle connection makes room.
        const QByteArray ping = TestHttpClient::request("POST", "/mcp", headers(session), rpc(2, u"ping"_s));
        TestHttpClient third(mPort);
        third.send(ping);
        QCOMPARE(third.next()->status, 200);
        QVERIFY(idle.waitClosed());

        // Full of connections at work: refused.
        third.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(3, u"held"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 2);
        TestHttpClient fourth(mPort);
        fourth.send(ping);
        const std::optional<TestHttpResponse> refused = fourth.next();
        QVERIFY(refused);
        QCOMPARE(refused->status, 503);
        QVERIFY(working.isConnected() && third.isConnected());
        // The call held through all of this still has its connection and can be answered on it.
        mHeld->calls.first()->finishWithText(u"done"_s, false);
        const std::optional<TestHttpResponse> done = working.next();
        QVERIFY(done);
        QCOMPARE(done->status, 200);
    }

    // Many held connections, idle or sending a head that never ends, leave a client that
    // comes later served; none of them is cut by a timeout here.
    void heldConnectionsLeaveRealClientServed_data()
    {
        QTest::addColumn<QByteArray>("held");
        QTest::newRow("idle") << QByteArray();
        QTest::newRow("endless heads") << "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "_ba;
    }

    void heldConnectionsLeaveRealClientServed()
    {
        QFETCH(QByteArray, held);
        McpProtocolServerLimits limits;
        // Five minutes is longer than the test should take, so holders disappear because room is
        // needed, not because time ran out.
        limits.idleTimeout = std::chrono::minutes(5);
        limits.headerTimeout = std::chrono::minutes(5);
        limits.requestTimeout = std::chrono::minutes(5);
        startServer(limits);
        const QByteArray session = openSession();
        // In batches below the kernel's queue of connections not yet accepted, so that the
        // server has taken every one of them before the client comes.
        std::vector<std::unique_ptr<TestHttpClient>> holders;
        // 8 batches of 25 make 200 connections, which have to exceed the default maxConnections
        // for the checks at the end to hold.
        for (int batch = 0; batch < 8; ++batch) {
            for (int i = 0; i < 25; ++i) {
                holders.push_back(std::make_unique<TestHttpClient>(mPort));
                // An idle holder never calls send(), so the wait below is what lets it finish
                // connecting; with data to send, send() already waits for the connection.
                if (!held.isEmpty())
                    holders.back()->send(held);
            }
            // Connected (the oldest may be closed again by now, to make room for newer ones).
            QTRY_VERIFY_WITH_TIMEOUT(std::none_of(holders.cbegin(), holders.cend(),
                                                  [](const auto &holder) { return holder->isConnecting(); }),
                                     90000);
        }
        TestHttpClient client(mPort);
        client.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(1, u"echo"_s)));
        const std::optional<TestHttpResponse> response = client.next();
        QVERIFY(response);
        QCOMPARE(response->status, 200);
        // The oldest holders made room; the limit still holds.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::count_if(holders.cbegin(), holders.cend(), [](const auto &holder) { return holder->isConnected(); }) <
                limits.maxConnections,
            90000);
        // The first holder is the oldest, so it has to be among those closed to make room.
        QVERIFY(!holders.front()->isConnected());
    }

    // The same rule as for connections, applied to sessions: at the limit, one without calls in
    // flight is given up for a new one, and if there is none, initialize is refused.
    void sessionLimit()
    {
        McpProtocolServerLimits limits;
        limits.maxSessions = 2;
        startServer(limits);
        // The busy session is the older one. It would be the wrong choice for a server that gave
        // up sessions by age alone.
        const QByteArray busy = openSession();
        const QByteArray idle = openSession();
        TestHttpClient caller(mPort);
        caller.send(TestHttpClient::request("POST", "/mcp", headers(busy), toolCall(1, u"held"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 1);
        // Full: the session without calls in flight makes room.
        const QByteArray third = openSession();
        QVERIFY(!third.isEmpty());
        // The session that made room is unknown from now on, so its client gets 404, while the
        // busy one still answers.
        QCOMPARE(post(rpc(1, u"ping"_s), headers(idle))->status, 404);
        QCOMPARE(post(rpc(1, u"ping"_s), headers(busy))->status, 200);
        // Full of sessions with calls in flight: refused.
        TestHttpClient thirdCaller(mPort);
        thirdCaller.send(TestHttpClient::request("POST", "/mcp", headers(third), toolCall(1, u"held"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 2);
        const std::optional<TestHttpResponse> refused = post(initializeBody(u"2025-06-18"_s), headers());
        QVERIFY(refused);
        QCOMPARE(refused->status, 503);
        // A refusal must not hand out an id that a client could take for a session.
        QVERIFY(refused->header("mcp-session-id").isEmpty());
    }

    // URLs on which the server cannot listen: a scheme it does not serve, no host, a name that
    // does not resolve, an address the machine does not have and a port in use. The %1 in the last
    // row is filled in with the port that startFailures() occupies.
    void startFailures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("ftp") << u"ftp://127.0.0.1:0/mcp"_s;
        QTest::newRow("https") << u"https://127.0.0.1:0/mcp"_s;
        QTest::newRow("no host") << u"http:///mcp"_s;
        QTest::newRow("host name") << u"http://no-such-host.invalid:0/mcp"_s;
        QTest::newRow("address not on this machine") << u"http://192.0.2.1:0/mcp"_s;
        QTest::newRow("port taken") << u"http://127.0.0.1:%1/mcp"_s;
    }

    // Whatever the reason, a failed start has to look the same: start() returns false, one error
    // with a text is reported, started is not emitted, and the manager neither listens nor has a
    // port.
    void startFailures()
    {
        QFETCH(QString, url);
        // Holds its port for the whole test, so that the last row finds it taken.
        QTcpServer occupant;
        QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
        McpProtocolServerProtocolManager manager(McpProtocolServerProtocolManager::TransportType::StreamableHttp);
        // Only the last row has a marker, and QString::arg() warns when it finds none to replace.
        manager.setServerUrl(QUrl(url.contains(u"%1"_s) ? url.arg(occupant.serverPort()) : url));
        QSignalSpy errors(&manager, &McpProtocolServerProtocolManager::errorOccurred);
        QSignalSpy started(&manager, &McpProtocolServerProtocolManager::started);
        // Announced beforehand, because Qt Test also fails the test if an ignored message does not
        // appear; the warning is thus part of what is checked.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"MCP server not started"_s));
        QVERIFY(!manager.start());
        QCOMPARE(errors.count(), 1);
        QVERIFY(!errors.constFirst().constFirst().toString().isEmpty());
        QCOMPARE(started.count(), 0);
        QVERIFY(!manager.isListening());
        QCOMPARE(manager.serverPort(), quint16(0));
    }

    // A restart at the same URL (a reload with unchanged or other settings) keeps the
    // sessions and lets a call in flight answer; one at another URL ends them and their calls.
    void restartKeepsSessionsOfTheSameUrl()
    {
        startServer();
        // Created after the first start, so started counts restarts only.
        QSignalSpy started(mManager, &McpProtocolServerProtocolManager::started);
        QSignalSpy stopped(mManager, &McpProtocolServerProtocolManager::stopped);
        const QByteArray session = openSession();
        TestHttpClient caller(mPort);
        caller.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(1, u"held"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 1);
        // The call's stream has begun before the server stops, so its answer has to find the same
        // connection again after the restart.
        QVERIFY(caller.head());
        TestHttpClient idle(mPort);
        idle.send(TestHttpClient::request("POST", "/mcp", headers(session), rpc(2, u"ping"_s)));
        QCOMPARE(idle.next()->status, 200);

        mManager->stop();
        QCOMPARE(stopped.count(), 1);
        QVERIFY(!mManager->isListening());
        // mPort keeps the old number after the manager has dropped its own, so the test can try
        // the port and later ask for it again.
        QCOMPARE(mManager->serverPort(), quint16(0));
        QTcpSocket newcomer;
        newcomer.connectToHost(QHostAddress::LocalHost, mPort);
        QTRY_COMPARE(newcomer.state(), QAbstractSocket::UnconnectedState); // refused
        // A connection opened before stays, and is told the server is stopped.
        idle.send(TestHttpClient::request("POST", "/mcp", headers(session), rpc(3, u"ping"_s)));
        QCOMPARE(idle.next()->status, 503);
        mManager->stop(); // stopping twice is harmless
        QCOMPARE(stopped.count(), 1);

        // The same URL, another allowed origin.
        McpProtocolSettings settings = mManager->settings();
        // Names the port that was chosen at the first start. With port 0 the system could choose
        // another one, and the idle client and the kept URL would no longer match.
        settings.setServerUrl(QUrl(u"http://127.0.0.1:%1/mcp"_s.arg(mPort)));
        settings.setAllowedOrigins({u"https://other.example"_s});
        mManager->setSettings(settings);
        QVERIFY(mManager->start());
        QCOMPARE(started.count(), 1);
        QCOMPARE(mManager->serverPort(), mPort);
        TestHeaders fromOther = headers(session);
        fromOther.append(std::pair("Origin"_ba, "https://other.example"_ba));
        // The session is the old one, but the new list of origins applies to it at once: the
        // origin just added passes and the one allowed before gets 403.
        QCOMPARE(post(rpc(4, u"ping"_s), fromOther)->status, 200);
        TestHeaders fromBefore = headers(session);
        fromBefore.append(std::pair("Origin"_ba, "https://app.example"_ba));
        QCOMPARE(post(rpc(5, u"ping"_s), fromBefore)->status, 403);
        idle.send(TestHttpClient::request("POST", "/mcp", headers(session), rpc(6, u"ping"_s)));
        QCOMPARE(idle.next()->status, 200);

        // The call begun before answers on its own connection.
        QCOMPARE(mHeld->cancelled, 0);
        // The answer is expected as an event, because the head of the stream went out before the
        // stop.
        mHeld->calls.constFirst()->finishWithText(u"late"_s, false);
        const std::optional<TestHttpResponse> answer = caller.next();
        QVERIFY(answer);
        const QJsonObject event = answer->events().value(0);
        QCOMPARE(event.value(u"id"_s), QJsonValue(1));
        QCOMPARE(event.value(u"result"_s).toObject().value(u"content"_s).toArray().at(0).toObject().value(u"text"_s),
                 QJsonValue(u"late"_s));

        // Another URL (another path on the same port): the old sessions end.
        TestHttpClient second(mPort);
        second.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(7, u"held"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 2);
        QPointer<McpProtocolServerToolCall> call = mHeld->calls.at(1);
        settings.setServerUrl(QUrl(u"http://127.0.0.1:%1/other"_s.arg(mPort)));
        mManager->setSettings(settings);
        // Started without a stop() in between, so start() on a running manager acts as a restart.
        QVERIFY(mManager->start());
        QCOMPARE(stopped.count(), 1); // a restart, not a stop
        QCOMPARE(mHeld->cancelled, 1);
        // The call is gone along with its session, and the connections opened under the old URL
        // are closed as well.
        QTRY_VERIFY(!call);
        QVERIFY(second.waitClosed());
        QVERIFY(idle.waitClosed());
        TestHttpClient late(mPort);
        late.send(TestHttpClient::request("POST", "/other", headers(session), rpc(8, u"ping"_s)));
        // The new path is right, so this 404 is about the session, as the successful initialize
        // below confirms.
        QCOMPARE(late.next()->status, 404);
        TestHttpClient fresh(mPort);
        fresh.send(TestHttpClient::request("POST", "/other", headers(), initializeBody(u"2025-06-18"_s)));
        QCOMPARE(fresh.next()->status, 200);
    }

    void destructionCancelsCallsInFlight()
    {
        startServer();
        const QByteArray session = openSession();
        TestHttpClient caller(mPort);
        caller.send(TestHttpClient::request("POST", "/mcp", headers(session), toolCall(1, u"held"_s)));
        QTRY_COMPARE(mHeld->calls.size(), 1);
        QVERIFY(caller.head());
        int cancelled = 0;
        QObject watcher;
        // The tool's own counter dies with the manager, so the test counts in a local variable.
        // The watcher is the context object, which ends the connection when the test function
        // returns.
        connect(mHeld->calls.constFirst(), &McpProtocolServerToolCall::cancelled, &watcher,
                [&cancelled]() { ++cancelled; });
        delete mManager;
        // Cleared because cleanup() deletes the pointer too.
        mManager = nullptr;
        QCOMPARE(cancelled, 1);
        QVERIFY(caller.waitClosed());
    }

    // A request without credentials gets the bare challenge, one with wrong credentials the
    // challenge with an error. The wrong ones differ as little as possible: by the case of the
    // last letter, by one character more, or by the scheme alone. The scheme itself is matched
    // without regard to case.
    void accessToken_data()
    {
        QTest::addColumn<QByteArrayList>("authorization"); // empty: none sent
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("challenge");
        QTest::newRow("none") << QByteArrayList() << 401 << "Bearer"_ba;
        QTest::newRow("right token") << QByteArrayList{"Bearer s3cr3t-T0ken"} << 200 << QByteArray();
        QTest::newRow("scheme in lower case") << QByteArrayList{"bearer s3cr3t-T0ken"} << 200 << QByteArray();
        QTest::newRow("wrong token") << QByteArrayList{"Bearer s3cr3t-T0keN"} << 401
                                     << "Bearer error=\"invalid_token\""_ba;
        QTest::newRow("token as prefix") << QByteArrayList{"Bearer s3cr3t-T0ken2"} << 401
                                         << "Bearer error=\"invalid_token\""_ba;
        QTest::newRow("other scheme") << QByteArrayList{"Basic s3cr3t-T0ken"} << 401
                                      << "Bearer error=\"invalid_token\""_ba;
        QTest::newRow("scheme alone") << QByteArrayList{"Bearer"} << 401 << "Bearer error=\"invalid_token\""_ba;
    }

    void accessToken()
    {
        QFETCH(QByteArrayList, authorization);
        QFETCH(int, status);
        QFETCH(QByteArray, challenge);
        // Nothing the server logs may show a token, right or wrong.
        static QStringList logged;
        logged.clear();
        // The handler has to be a plain function pointer, so the lambda captures nothing and
        // writes to the static list. The list is cleared first, because it lives on from row to
        // row.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { logged.append(message); });
        // Restores the previous handler also when a failing check leaves the function early.
        const auto restore = qScopeGuard([previous]() { qInstallMessageHandler(previous); });

        startServer({}, 50, u"s3cr3t-T0ken"_s);
        TestHeaders list = headers();
        for (const QByteArray &value : authorization)
            list.append({"Authorization", value});
        const std::optional<TestHttpResponse> response = post(initializeBody(u"2025-06-18"_s), list);
        QVERIFY(response);
        QCOMPARE(response->status, status);
        // For accepted requests the expected challenge is empty, so this also checks that the
        // header is absent there.
        QCOMPARE(response->header("www-authenticate"), challenge);
        if (status == 401) {
            QVERIFY(response->header("mcp-session-id").isEmpty());
        }
        // Part of the token is searched for without regard to case, which covers the right one and
        // the altered ones alike.
        for (const QString &message : std::as_const(logged))
            QVERIFY2(!message.contains(u"s3cr3t"_s, Qt::CaseInsensitive), qPrintable(message));
    }

    // Connects once as another user of the same machine and once as the current one. The other
    // user's connection is accepted by the system and then closed without an answer; the same
    // client run as the server's own user gets a normal one. Without this second run, a broken
    // script would look like a refusal.
    void otherUsersAreRefused()
    {
        if (geteuid() != 0)
            QSKIP("Needs root to run a client as another user");
        const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
        const QString bash = QStandardPaths::findExecutable(u"bash"_s);
        if (setpriv.isEmpty() || bash.isEmpty())
            QSKIP("Needs setpriv and bash");
        startServer();
        // A client of its own: it says when it is connected, sends an initialize and prints
        // whatever comes back until the server closes the connection.
        const QByteArray request = TestHttpClient::request(
            "POST", "/mcp", headers() + TestHeaders{{"Connection", "close"}}, initializeBody(u"2025-06-18"_s));
        // Bash opens the TCP connection itself as descriptor 3; exit code 9 tells a failed
        // connection from a refused client. The request comes from an environment variable, so its
        // line ends and quotes need no escaping. The Connection: close header makes the server end
        // the connection, which lets cat finish.
        const QString script = u"exec 3<>/dev/tcp/127.0.0.1/%1 || exit 9; echo connected; "
                               "printf '%s' \"$REQUEST\" >&3; cat <&3 2>/dev/null; exit 0"_s.arg(mPort);
        const auto run = [&](const QStringList &prefix) {
            QProcess client;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"REQUEST"_s, QString::fromLatin1(request));
            client.setProcessEnvironment(environment);
            // The server lives on this thread: the event loop has to run while the client waits.
            const QStringList arguments = prefix + QStringList{bash, u"-c"_s, script};
            client.start(arguments.first(), arguments.mid(1));
            // The macro leaves its function with a plain return, which would not compile in a
            // lambda that returns a pair, hence the inner lambda. A timeout therefore does not
            // leave the test function, which is why the callers ask currentTestFailed().
            [&]() { QTRY_VERIFY_WITH_TIMEOUT(client.state() == QProcess::NotRunning, 3 * TestProcess::TimeoutMs); }();
            return std::make_pair(client.exitCode(), client.readAllStandardOutput());
        };

        // Gives up user, group and supplementary groups, so nothing of the current user's identity
        // remains.
        const auto [otherStatus, otherOutput] =
            run({setpriv, u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(otherStatus, 0);
        // Connected, then closed without a byte of an answer.
        QCOMPARE(otherOutput, "connected\n"_ba);

        // With an empty prefix the first argument is bash itself, so the script runs as the
        // current user.
        const auto [ownStatus, ownOutput] = run({});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ownStatus, 0);
        QVERIFY2(ownOutput.startsWith("connected\nHTTP/1.1 200"), ownOutput.constData());
        QVERIFY(ownOutput.contains("\"protocolVersion\":\"2025-06-18\""));
    }

    // A server at localhost has to be reachable over IPv4 and IPv6 on the same port, since clients
    // may resolve the name to either.
    void localhostServesBothFamilies()
    {
        McpProtocolServerProtocolManager manager(McpProtocolServerProtocolManager::TransportType::StreamableHttp);
        manager.setServerUrl(QUrl(u"http://localhost:0/mcp"_s));
        QVERIFY(manager.start());
        for (const QHostAddress &address :
             {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
            QTcpSocket socket;
            socket.connectToHost(address, manager.serverPort());
            // Only the IPv6 attempt may fail without failing the test, as some machines have no
            // IPv6 loopback; the IPv4 address comes first and is always checked.
            if (address.protocol() == QAbstractSocket::IPv6Protocol && !socket.waitForConnected(2000))
                QSKIP("No IPv6 loopback on this machine");
            QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        }
    }
};

// Provides main() with a QCoreApplication, which sockets and timers need, and without a graphical
// one, so the test runs without a display.
QTEST_GUILESS_MAIN(McpProtocolHttpTest)
#include "tst_mcpprotocolhttp.moc"
