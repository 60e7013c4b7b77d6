#pragma once

#include "mcpprotocoljsonrpc_p.h"
#include "mcpprotocolserverlimits.h"
#include "mcpprotocolsessionstore_p.h"
#include "mcpprotocolsettings.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QPointer>

#include <optional>

class McpProtocolHttpReply;
class McpProtocolHttpTransport;
class McpProtocolServerProtocolManager;
class McpProtocolServerTool;
class McpProtocolServerToolCall;
class McpProtocolSession;

// The protocol object: reads JSON-RPC messages, dispatches them through a table of
// methods, keeps the tool calls in flight by session and request id, and routes each
// call's result (or its cancellation) back to the HTTP reply it belongs to. The tools and
// the server's identity come from the manager; HTTP stays in the transport.
class McpProtocolServer : public QObject
{
    Q_OBJECT
public:
    explicit McpProtocolServer(const McpProtocolServerProtocolManager *manager, QObject *parent = nullptr);
    ~McpProtocolServer() override;

    // Listens at settings.serverUrl(); on failure returns false with the reason.
    bool start(const McpProtocolSettings &settings, const McpProtocolServerLimits &limits, QString *errorMessage,
               QUrl *boundUrl);
    // Closes every connection, ends every session and cancels the calls in flight.
    void stop();
    bool isListening() const;
    quint16 serverPort() const;

    // The messages of one POST (a single message or a batch). `session` is null only for
    // initialize.
    void handleMessages(McpProtocolSession *session, const QJsonValue &payload, McpProtocolHttpReply *reply);

private:
    struct Context
    {
        McpProtocolSession *session = nullptr;
        McpProtocolHttpReply *reply = nullptr;
        bool batch = false;
    };
    // A handler returns the response, or nothing when the response comes later.
    using RequestHandler = std::optional<QJsonObject> (McpProtocolServer::*)(Context &,
                                                                             const McpProtocolJsonRpc::Message &);
    using NotificationHandler = void (McpProtocolServer::*)(Context &, const McpProtocolJsonRpc::Message &);

    struct PendingCall
    {
        QPointer<McpProtocolServerToolCall> call;
        QPointer<McpProtocolHttpReply> reply;
        QPointer<McpProtocolSession> session;
        QJsonValue id;
    };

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

    const McpProtocolServerProtocolManager *mManager;
    McpProtocolServerLimits mLimits;
    McpProtocolSessionStore mSessions;
    McpProtocolHttpTransport *mTransport = nullptr;
    QHash<QString, RequestHandler> mRequestHandlers;
    QHash<QString, NotificationHandler> mNotificationHandlers;
    QHash<QString, PendingCall> mPendingCalls;
    QHash<QString, McpProtocolServerTool *> mToolsByName;
    qsizetype mIndexedTools = 0;
};
