#pragma once

#include "mcpprotocolexchange_p.h"
#include "mcpprotocoljsonrpc_p.h"
#include "mcpprotocolserverlimits.h"
#include "mcpprotocolsessionstore_p.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class McpProtocolServerProtocolManager;
class McpProtocolServerTool;
class McpProtocolServerToolCall;
class McpProtocolSession;

// The protocol object: owns the sessions, applies the rules of each protocol version
// (which requests need a session, where batches are allowed), reads JSON-RPC messages,
// dispatches them through a table of methods, keeps the tool calls in flight by session
// and request id, and routes each call's result (or its cancellation) back to the
// exchange it belongs to. The tools and the server's identity come from the manager; it
// knows no transport: requests come in as McpProtocolRequest, answers go out through
// McpProtocolExchange.
class McpProtocolServer : public QObject, public McpProtocolRequestHandler
{
    Q_OBJECT
public:
    using Error = McpProtocolExchange::Error;
    using ErrorKind = McpProtocolExchange::ErrorKind;

    explicit McpProtocolServer(const McpProtocolServerProtocolManager *manager, QObject *parent = nullptr);
    // Ends every session.
    ~McpProtocolServer() override;

    // Session and call bounds; taken by the sessions and calls that come next.
    void setLimits(const McpProtocolServerLimits &limits);

    void handleRequest(const McpProtocolRequest &request, McpProtocolExchange *exchange) override;
    std::optional<Error> endSession(const McpProtocolRequest &request) override;
    // Ends every session; their calls in flight are cancelled.
    void endSessions();
    int sessionCount() const { return mSessions.count(); }

Q_SIGNALS:
    // No tool call has been in flight for the settle delay after some were.
    void callsSettled();

private:
    struct Context
    {
        McpProtocolSession *session = nullptr;
        McpProtocolExchange *exchange = nullptr;
        bool batch = false;
    };
    // A handler returns the response, or nothing when the response comes later.
    using RequestHandler = std::optional<QJsonObject> (McpProtocolServer::*)(Context &,
                                                                             const McpProtocolJsonRpc::Message &);
    using NotificationHandler = void (McpProtocolServer::*)(Context &, const McpProtocolJsonRpc::Message &);

    struct PendingCall
    {
        QPointer<McpProtocolServerToolCall> call;
        QPointer<McpProtocolExchange> exchange;
        QPointer<McpProtocolSession> session;
        QJsonValue id;
    };

    // The live session a request names, in a protocol version spoken here; else null and
    // the reason why not.
    McpProtocolSession *findSession(const McpProtocolRequest &request, Error *error) const;
    void handleMessages(Context &context, const QJsonValue &payload);
    void handleMessage(Context &context, const QJsonValue &value);

    std::optional<QJsonObject> initialize(Context &context, const McpProtocolJsonRpc::Message &message);
    std::optional<QJsonObject> ping(Context &context, const McpProtocolJsonRpc::Message &message);
    std::optional<QJsonObject> listTools(Context &context, const McpProtocolJsonRpc::Message &message);
    std::optional<QJsonObject> callTool(Context &context, const McpProtocolJsonRpc::Message &message);
    void initialized(Context &context, const McpProtocolJsonRpc::Message &message);
    void cancelled(Context &context, const McpProtocolJsonRpc::Message &message);

    McpProtocolServerTool *findTool(const QString &name);
    static QString callKey(const McpProtocolSession *session, const QJsonValue &id);
    void finishCall(const QString &key, const QString &text, bool isError);
    void cancelCall(const QString &key);
    void forgetCall(const QString &key);
    void dropCallsOf(McpProtocolSession *session);
    // After the last call in flight ended.
    void callEnded();
    void settle();

    const McpProtocolServerProtocolManager *mManager;
    McpProtocolServerLimits mLimits;
    McpProtocolSessionStore mSessions;
    QHash<QString, RequestHandler> mRequestHandlers;
    QHash<QString, NotificationHandler> mNotificationHandlers;
    QHash<QString, PendingCall> mPendingCalls;
    QHash<QString, McpProtocolServerTool *> mToolsByName;
    qsizetype mIndexedTools = 0;
    // Gives freed memory back to the system once a large answer and what built it are gone.
    QTimer mTrimTimer;
    // Runs out when a burst of calls is over.
    QTimer mSettleTimer;
};
