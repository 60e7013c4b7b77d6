/*
 * Answers MCP requests by checking the session and protocol version, splitting the payload into
 * JSON-RPC messages and looking each method up in a table of member functions. Most requests are
 * answered on the spot; a tool call is entered in mPendingCalls and answered later, when its
 * finished signal arrives. A pending call leaves that table by finishing, by being cancelled or by
 * being destroyed, and whichever comes first removes the entry, so the later ones find nothing to
 * do. When the table runs empty a timer starts, and if no new call comes before it runs out,
 * callsSettled is emitted and free heap is returned.
 */
#include "mcpprotocolserver_p.h"

#include "mcpprotocollogging_p.h"
#include "mcpprotocolserverprotocolmanager.h"
#include "mcpprotocolservertool.h"
#include "mcpprotocolservertoolarguments.h"
#include "mcpprotocolservertoolcall.h"
#include "mcpprotocolsession_p.h"
#include "mcpprotocolversion_p.h"

#include <QJsonArray>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;
namespace JsonRpc = McpProtocolJsonRpc;
using JsonRpc::Kind;
using JsonRpc::Message;

namespace
{
// Lets decodeCursor() turn away valid Base64 that does not have the form encodeCursor() gives it.
const QByteArray sCursorPrefix = "tools:";

// Cursors are opaque to clients; inside they are the offset of the page's first tool.
QString encodeCursor(qsizetype offset)
{
    // Offset 50 becomes "tools:50" and goes out as "dG9vbHM6NTA", without the trailing '='.
    const QByteArray plain = sCursorPrefix + QByteArray::number(offset);
    return QString::fromLatin1(plain.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Checks the form only: zero or negative numbers pass, and listTools() compares the offset with
// the number of tools.
std::optional<qsizetype> decodeCursor(const QString &cursor)
{
    // Without the abort flag the decoder would skip characters outside the alphabet and could
    // accept a damaged cursor.
    const auto decoded = QByteArray::fromBase64Encoding(
        cursor.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !decoded.decoded.startsWith(sCursorPrefix))
        return std::nullopt;
    bool ok = false;
    const qsizetype offset = decoded.decoded.mid(sCursorPrefix.size()).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return offset;
}

// An answer of this many characters or more is followed by a trim of the heap.
constexpr qsizetype sLargeAnswer = 1024 * 1024;
// After the tool's own objects, whose deletion is deferred, are gone; calls that come in a
// row are trimmed after once.
constexpr std::chrono::milliseconds sTrimDelay{250};

// Does nothing where the C library is not glibc. Both timers lead here: mTrimTimer directly,
// mSettleTimer through settle().
void trimHeap()
{
#if defined(__GLIBC__)
    // Calls leave freed heap behind (the tools' data, the texts, their JSON and HTTP forms;
    // hundreds of megabytes after a large answer), and the allocator keeps it for reuse
    // unless asked to give it back. A desktop service that mostly idles should not hold on
    // to it.
    malloc_trim(0);
#endif
}
} // namespace

McpProtocolServer::McpProtocolServer(const McpProtocolServerProtocolManager *manager, QObject *parent)
    : QObject(parent)
    , mManager(manager)
{
    // Starting a running timer sets it back to the full delay, so several large answers in a row
    // lead to one trim after the last.
    mTrimTimer.setSingleShot(true);
    mTrimTimer.setInterval(sTrimDelay);
    connect(&mTrimTimer, &QTimer::timeout, this, &trimHeap);
    mSettleTimer.setSingleShot(true);
    mSettleTimer.setInterval(mLimits.settleDelay);
    connect(&mSettleTimer, &QTimer::timeout, this, &McpProtocolServer::settle);
    // A method that is not in these tables yields a null member pointer, which handleMessage()
    // tests for before calling.
    mRequestHandlers = {
        {u"initialize"_s, &McpProtocolServer::initialize},
        {u"ping"_s, &McpProtocolServer::ping},
        {u"tools/list"_s, &McpProtocolServer::listTools},
        {u"tools/call"_s, &McpProtocolServer::callTool},
    };
    mNotificationHandlers = {
        {u"notifications/initialized"_s, &McpProtocolServer::initialized},
        {u"notifications/cancelled"_s, &McpProtocolServer::cancelled},
    };
    // A session may also end inside the store, without this object asking for it; its calls must
    // then be cancelled here.
    connect(&mSessions, &McpProtocolSessionStore::sessionEnding, this, &McpProtocolServer::dropCallsOf);
}

McpProtocolServer::~McpProtocolServer()
{
    // Must run while the members are still alive, since cancelling touches the pending table, the
    // sessions and the settle timer.
    endSessions();
    // Calls are children and go with this object; do not wait for the event loop, which
    // may not run again.
    mSessions.disconnect(this);
}

// A lowered call limit cancels nothing already in flight; callTool() compares against it when the
// next call comes.
void McpProtocolServer::setLimits(const McpProtocolServerLimits &limits)
{
    mLimits = limits;
    mSessions.setLimits(limits);
    mSettleTimer.setInterval(limits.settleDelay);
}

void McpProtocolServer::endSessions()
{
    // A copy of the keys, because cancelCall() removes entries from the table during the loop.
    const QStringList keys = mPendingCalls.keys();
    for (const QString &key : keys)
        cancelCall(key);
    mSessions.clear();
}

// Writes `error` only when it returns null. An empty protocol version passes, as handleRequest()
// then falls back on the one agreed for the session.
McpProtocolSession *McpProtocolServer::findSession(const McpProtocolRequest &request, Error *error) const
{
    if (request.sessionId.isEmpty()) {
        *error = {ErrorKind::MissingSession, JsonRpc::ServerError, u"Missing Mcp-Session-Id header"_s};
        return nullptr;
    }
    McpProtocolSession *session = mSessions.find(request.sessionId);
    if (!session) {
        *error = {ErrorKind::UnknownSession, JsonRpc::ServerError, u"Unknown or ended session"_s};
        return nullptr;
    }
    if (!request.protocolVersion.isEmpty() && !McpProtocolVersion::isSupported(request.protocolVersion)) {
        *error = {ErrorKind::UnsupportedVersion, JsonRpc::ServerError,
                  u"Unsupported MCP-Protocol-Version: %1"_s.arg(request.protocolVersion)};
        return nullptr;
    }
    return session;
}

void McpProtocolServer::handleRequest(const McpProtocolRequest &request, McpProtocolExchange *exchange)
{
    // An initialize inside an array does not count here: the batch needs a session like any other
    // request, and handleMessage() refuses that one element.
    const QJsonValue &payload = request.payload;
    // Only initialize comes without a session; it opens one.
    const bool initialize = payload.isObject() && payload.toObject().value(u"method"_s) == QJsonValue(u"initialize"_s);
    McpProtocolSession *session = nullptr;
    QString version;
    if (!initialize) {
        Error error;
        session = findSession(request, &error);
        if (!session) {
            exchange->fail(error);
            return;
        }
        session->touch();
        // Without a version named, the version agreed at initialize tells which rules apply.
        version = request.protocolVersion.isEmpty() ? session->protocolVersion() : request.protocolVersion;
    }

    // The version is still empty for initialize, but that payload is an object and does not get
    // into this branch.
    if (payload.isArray()) {
        if (!McpProtocolVersion::allowsBatches(version)) {
            exchange->fail({ErrorKind::InvalidMessage, JsonRpc::InvalidRequest,
                            u"Batches are not part of protocol version %1"_s.arg(version)});
            return;
        }
        if (payload.toArray().isEmpty()) {
            exchange->fail({ErrorKind::InvalidMessage, JsonRpc::InvalidRequest, u"Empty batch"_s});
            return;
        }
    }
    // The context holds plain pointers and lives only for this dispatch; what must outlast it is
    // kept as guarded pointers in PendingCall.
    Context context{session, exchange, payload.isArray()};
    handleMessages(context, payload);
}

std::optional<McpProtocolServer::Error> McpProtocolServer::endSession(const McpProtocolRequest &request)
{
    Error error;
    McpProtocolSession *session = findSession(request, &error);
    if (!session)
        return error;
    mSessions.end(session);
    return std::nullopt;
}

void McpProtocolServer::handleMessages(Context &context, const QJsonValue &payload)
{
    McpProtocolExchange *exchange = context.exchange;
    // Set before any message is handled, because a handler or a quick tool may answer during the
    // dispatch.
    exchange->setBatch(context.batch);
    if (!context.batch) {
        const Message message = JsonRpc::classify(payload);
        // A single invalid message fails the whole exchange, while an invalid element of a batch
        // gets an error response of its own and the others are still handled.
        if (message.kind == Kind::Invalid) {
            exchange->fail(
                {ErrorKind::InvalidMessage, JsonRpc::InvalidRequest, u"Invalid Request: %1"_s.arg(message.problem)});
            return;
        }
        handleMessage(context, payload);
    } else {
        const QJsonArray messages = payload.toArray();
        for (const QJsonValue &value : messages)
            handleMessage(context, value);
    }
    // The exchange may have been finished by a handler (initialize refused for lack of room).
    if (!exchange->isFinished())
        exchange->endDispatch();
}

void McpProtocolServer::handleMessage(Context &context, const QJsonValue &value)
{
    const Message message = JsonRpc::classify(value);
    switch (message.kind) {
    case Kind::Invalid:
        // The id is null because an invalid message has no id that can be relied on.
        context.exchange->expectResponse();
        context.exchange->respond(
            JsonRpc::error(QJsonValue::Null, JsonRpc::InvalidRequest, u"Invalid Request: %1"_s.arg(message.problem)));
        return;
    case Kind::Response:
        // The server sends no requests, so there is nothing to match a response to.
        qCDebug(lcMcpProtocol) << "Ignoring a response from the client";
        return;
    case Kind::Notification:
        if (const NotificationHandler handler = mNotificationHandlers.value(message.method))
            (this->*handler)(context, message);
        else
            qCDebug(lcMcpProtocol) << "Ignoring notification" << message.method;
        return;
    case Kind::Request:
        break;
    }

    // Announced before the handler runs, since the answer may come from inside it. Each expected
    // response is later settled by a respond, a drop or the failure of the exchange.
    context.exchange->expectResponse();
    std::optional<QJsonObject> response;
    const RequestHandler handler = mRequestHandlers.value(message.method);
    if (!handler) {
        response = JsonRpc::error(message.id, JsonRpc::MethodNotFound, u"Method not found: %1"_s.arg(message.method));
    } else if (message.method == u"initialize"_s && (context.batch || context.session)) {
        response = JsonRpc::error(message.id, JsonRpc::InvalidRequest, u"initialize must be sent on its own"_s);
    } else if (message.method != u"initialize"_s && !context.session) {
        // Past this check, handlers other than initialize() can use context.session without
        // testing it, as callTool() does.
        response = JsonRpc::error(message.id, JsonRpc::InvalidRequest, u"The session is not initialized"_s);
    } else if (message.params.isArray()) {
        // JSON-RPC also permits positional parameters, but the handlers read theirs by name.
        // Absent params pass and read as an empty object.
        response = JsonRpc::error(message.id, JsonRpc::InvalidParams, u"params must be an object"_s);
    } else {
        response = (this->*handler)(context, message);
    }
    if (response)
        context.exchange->respond(*response);
}

std::optional<QJsonObject> McpProtocolServer::initialize(Context &context, const Message &message)
{
    const QJsonValue requested = message.params.toObject().value(u"protocolVersion"_s);
    if (!requested.isString())
        return JsonRpc::error(message.id, JsonRpc::InvalidParams, u"protocolVersion must be a string"_s);
    const QString version = McpProtocolVersion::negotiate(requested.toString());
    // Null when there is no room. The exchange is then failed as a whole, and returning nothing
    // keeps handleMessage() from responding on top of that.
    McpProtocolSession *session = mSessions.create(version);
    if (!session) {
        context.exchange->fail({ErrorKind::Unavailable, JsonRpc::ServerError, u"Too many sessions at work"_s});
        return std::nullopt;
    }
    // Has to be set before the result is returned, because handleMessage() responds right after;
    // the client needs the id for its next requests.
    context.exchange->setSessionId(session->id());
    const QJsonObject clientInfo = message.params.toObject().value(u"clientInfo"_s).toObject();
    qCInfo(lcMcpProtocol) << "New session for" << clientInfo.value(u"name"_s).toString() << "speaking" << version;

    QJsonObject result{
        {u"protocolVersion"_s, version},
        {u"capabilities"_s, QJsonObject{{u"tools"_s, QJsonObject{{u"listChanged"_s, false}}}}},
        {u"serverInfo"_s, mManager->serverInfo().toJson()},
    };
    if (!mManager->instructions().isEmpty())
        result.insert(u"instructions"_s, mManager->instructions());
    return JsonRpc::result(message.id, result);
}

std::optional<QJsonObject> McpProtocolServer::ping(Context &, const Message &message)
{
    return JsonRpc::result(message.id, QJsonObject());
}

std::optional<QJsonObject> McpProtocolServer::listTools(Context &, const Message &message)
{
    const auto &tools = mManager->tools();
    const qsizetype count = qsizetype(tools.size());
    qsizetype offset = 0;
    const QJsonValue cursor = message.params.toObject().value(u"cursor"_s);
    if (McpProtocolServerToolArguments::isProvided(cursor)) {
        const std::optional<qsizetype> decoded = cursor.isString() ? decodeCursor(cursor.toString()) : std::nullopt;
        // Only offsets that a previous page handed out are valid; tools are never removed.
        if (!decoded || *decoded <= 0 || *decoded >= count)
            return JsonRpc::error(message.id, JsonRpc::InvalidParams, u"Invalid cursor"_s);
        offset = *decoded;
    }
    const int pageSize = mManager->toolsPageSize();
    // With 120 tools and a page size of 50, the pages cover 0-49, 50-99 and 100-119; the first two
    // carry cursors for 50 and 100, the last none. A page size of zero or less puts everything on
    // one page.
    const qsizetype end = pageSize > 0 ? qMin(count, offset + pageSize) : count;

    QJsonArray list;
    for (qsizetype i = offset; i < end; ++i)
        list.append(tools[size_t(i)]->definition().toJson());
    QJsonObject result{{u"tools"_s, list}};
    if (end < count)
        result.insert(u"nextCursor"_s, encodeCursor(end));
    return JsonRpc::result(message.id, result);
}

// Returns a response only to refuse the call. Once a call is registered the result is nothing,
// even if the tool has already answered through finishCall().
std::optional<QJsonObject> McpProtocolServer::callTool(Context &context, const Message &message)
{
    const QJsonObject params = message.params.toObject();
    const QJsonValue name = params.value(u"name"_s);
    if (!name.isString())
        return JsonRpc::error(message.id, JsonRpc::InvalidParams, u"The tool name must be a string"_s);
    McpProtocolServerTool *tool = findTool(name.toString());
    if (!tool)
        return JsonRpc::error(message.id, JsonRpc::InvalidParams, u"Unknown tool: %1"_s.arg(name.toString()));
    const QJsonValue arguments = params.value(u"arguments"_s);
    if (McpProtocolServerToolArguments::isProvided(arguments) && !arguments.isObject())
        return JsonRpc::error(message.id, JsonRpc::InvalidParams, u"The arguments must be an object"_s);

    McpProtocolSession *session = context.session;
    const QString key = callKey(session, message.id);
    // Inserting under a key in use would overwrite the earlier entry, and that call could no
    // longer be answered. An id is free again once its call has ended.
    if (mPendingCalls.contains(key))
        return JsonRpc::error(message.id, JsonRpc::InvalidRequest, u"The request id is already in use"_s);
    // With the default limit of 32, the 33rd call in flight is refused; calls of other sessions do
    // not count.
    if (session->pendingCalls() >= mLimits.maxPendingCallsPerSession)
        return JsonRpc::error(message.id, JsonRpc::ServerError, u"Too many tool calls in flight"_s);

    McpProtocolServerToolCall::Arguments map;
    const QJsonObject object = arguments.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        map.insert(it.key(), it.value());

    // A burst of calls goes on.
    mSettleTimer.stop();
    auto *call = new McpProtocolServerToolCall(name.toString(), map, this);
    // Raises the session's count together with the entry; whoever takes the entry out must call
    // callEnded() on the session once.
    mPendingCalls.insert(key, PendingCall{call, context.exchange, session, message.id});
    session->callStarted();
    connect(call, &McpProtocolServerToolCall::finished, this,
            [this, key](const QString &text, bool isError) { finishCall(key, text, isError); });
    // Should anything else delete the call, its response will never come.
    connect(call, &QObject::destroyed, this, [this, key]() { forgetCall(key); });
    // Registered first: a tool may answer before handleCall() returns.
    tool->handleCall(call);
    return std::nullopt;
}

void McpProtocolServer::initialized(Context &, const Message &)
{
    // Only logged: requests are served whether or not this notification has come.
    qCDebug(lcMcpProtocol) << "Client finished initialization";
}

void McpProtocolServer::cancelled(Context &context, const Message &message)
{
    // Malformed or late cancellations are ignored: the call may have finished meanwhile.
    const QJsonObject params = message.params.toObject();
    const QJsonValue requestId = params.value(u"requestId"_s);
    if (!JsonRpc::isValidId(requestId) || !context.session)
        return;
    // The key is built from the sender's own session, so a client cannot cancel a call of another
    // session by naming its id.
    const QString key = callKey(context.session, requestId);
    if (!mPendingCalls.contains(key))
        return;
    qCInfo(lcMcpProtocol) << "Client cancelled call" << requestId.toVariant().toString()
                          << params.value(u"reason"_s).toString();
    cancelCall(key);
}

McpProtocolServerTool *McpProtocolServer::findTool(const QString &name)
{
    const auto &tools = mManager->tools();
    // Tools are only ever added, so the index is brought up to date by the newcomers.
    for (; mIndexedTools < qsizetype(tools.size()); ++mIndexedTools) {
        // With three tools indexed and five present, only tools[3] and tools[4] are visited. The
        // name is read once, here, so a later change of it would not be noticed.
        McpProtocolServerTool *tool = tools[size_t(mIndexedTools)].get();
        const QString toolName = tool->definition().name();
        if (mToolsByName.contains(toolName))
            qCWarning(lcMcpProtocol) << "Two tools are named" << toolName << "; calls go to the first";
        else
            mToolsByName.insert(toolName, tool);
    }
    return mToolsByName.value(name, nullptr);
}

QString McpProtocolServer::callKey(const McpProtocolSession *session, const QJsonValue &id)
{
    // Clients pick their own ids, so two sessions may both use id 1; the session id in front keeps
    // their calls apart.
    return QString::fromLatin1(session ? session->id() : QByteArray()) + u'/' + JsonRpc::idKey(id);
}

void McpProtocolServer::finishCall(const QString &key, const QString &text, bool isError)
{
    // Taking the entry out first makes the answer final: a second finished signal gets an empty
    // entry and returns, and forgetCall() does nothing when the call is deleted.
    const PendingCall pending = mPendingCalls.take(key);
    if (!pending.call)
        return;
    // The session and the exchange may each be gone by now, so they are tested separately.
    if (pending.session)
        pending.session->callEnded();
    if (pending.exchange)
        pending.exchange->respondSerialized(JsonRpc::serializeTextResult(pending.id, text, isError));
    // This runs inside the call's own signal, so deleting it at once would pull it away from under
    // the emitter.
    pending.call->deleteLater();
    if (text.size() >= sLargeAnswer)
        mTrimTimer.start();
    callEnded();
}

void McpProtocolServer::cancelCall(const QString &key)
{
    // Removed before cancel() is called, so that a tool finishing the call in reaction to it sends
    // no answer.
    const PendingCall pending = mPendingCalls.take(key);
    if (pending.session)
        pending.session->callEnded();
    // The exchange still counts on an answer for this request and has to be told that none will
    // come.
    if (pending.exchange)
        pending.exchange->dropResponse();
    if (pending.call) {
        pending.call->cancel();
        // Tools keep guarded pointers to the call; its destruction is their signal to let go.
        pending.call->deleteLater();
    }
    callEnded();
}

void McpProtocolServer::forgetCall(const QString &key)
{
    // The usual case: finishCall() or cancelCall() took the entry and the deferred deletion
    // follows. An entry still present means the call was deleted by someone else.
    if (!mPendingCalls.contains(key))
        return;
    const PendingCall pending = mPendingCalls.take(key);
    if (pending.session)
        pending.session->callEnded();
    if (pending.exchange)
        pending.exchange->dropResponse();
    callEnded();
}

void McpProtocolServer::dropCallsOf(McpProtocolSession *session)
{
    // Works on a copied key list, as cancelCall() changes the table. An entry that vanished
    // meanwhile yields a null session, which does not match.
    const QStringList keys = mPendingCalls.keys();
    for (const QString &key : keys) {
        if (mPendingCalls.value(key).session == session)
            cancelCall(key);
    }
}

// With the default delay of two seconds, calls ending at 0 s and 1 s settle at 3 s. If another
// call is still in flight, the timer is not started at all.
void McpProtocolServer::callEnded()
{
    if (mPendingCalls.isEmpty())
        mSettleTimer.start();
}

// Reached after cancelled calls as well as finished ones, and whatever the size of the answers,
// unlike the trim that finishCall() starts.
void McpProtocolServer::settle()
{
    Q_EMIT callsSettled();
    // After the listeners of callsSettled let go of what they kept.
    trimHeap();
}
