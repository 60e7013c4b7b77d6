#include "mcpprotocolserverprotocolmanager.h"

#include "mcpprotocolhttptransport_p.h"
#include "mcpprotocollogging_p.h"
#include "mcpprotocolserver_p.h"
#include "mcpprotocolservertool.h"

using namespace Qt::StringLiterals;

namespace
{
// The URL as it is served: with its port, which the transport sets to the one bound.
QUrl endpointUrl(QUrl url)
{
    if (url.port() == -1)
        url.setPort(80);
    return url;
}
} // namespace

McpProtocolServerProtocolManager::McpProtocolServerProtocolManager(TransportType transportType, QObject *parent)
    : QObject(parent)
    , mTransportType(transportType)
    , mServer(std::make_unique<McpProtocolServer>(this))
{
    connect(mServer.get(), &McpProtocolServer::callsSettled, this, &McpProtocolServerProtocolManager::callsSettled);
}

McpProtocolServerProtocolManager::~McpProtocolServerProtocolManager()
{
    // Calls in flight are cancelled while their tools and the connections they answer on
    // still exist; then the transports go, before the protocol object they hand requests to.
    mServer->endSessions();
    const QList<McpProtocolHttpTransport *> transports =
        findChildren<McpProtocolHttpTransport *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(transports);
}

void McpProtocolServerProtocolManager::setServerInfo(const McpProtocolImplementation &info)
{
    mServerInfo = info;
}

McpProtocolImplementation McpProtocolServerProtocolManager::serverInfo() const
{
    return mServerInfo;
}

void McpProtocolServerProtocolManager::setInstructions(const QString &instructions)
{
    mInstructions = instructions;
}

QString McpProtocolServerProtocolManager::instructions() const
{
    return mInstructions;
}

void McpProtocolServerProtocolManager::setToolsPageSize(int size)
{
    mToolsPageSize = size;
}

int McpProtocolServerProtocolManager::toolsPageSize() const
{
    return mToolsPageSize;
}

void McpProtocolServerProtocolManager::addTool(std::unique_ptr<McpProtocolServerTool> tool)
{
    if (tool)
        mTools.push_back(std::move(tool));
}

const std::vector<std::unique_ptr<McpProtocolServerTool>> &McpProtocolServerProtocolManager::tools() const
{
    return mTools;
}

void McpProtocolServerProtocolManager::setSettings(const McpProtocolSettings &settings)
{
    mSettings = settings;
}

McpProtocolSettings McpProtocolServerProtocolManager::settings() const
{
    return mSettings;
}

void McpProtocolServerProtocolManager::setServerUrl(const QUrl &url)
{
    mSettings.setServerUrl(url);
}

void McpProtocolServerProtocolManager::setLimits(const McpProtocolServerLimits &limits)
{
    mLimits = limits;
}

McpProtocolServerLimits McpProtocolServerProtocolManager::limits() const
{
    return mLimits;
}

bool McpProtocolServerProtocolManager::start()
{
    const bool wasListening = isListening();
    if (mTransport)
        mTransport->pause();
    mServer->setLimits(mLimits);

    QString error = u"Only the Streamable HTTP transport is implemented"_s;
    bool ok = false;
    if (mTransportType == TransportType::StreamableHttp) {
        // At the same URL the transport listens again, and the clients' open connections
        // go on; a URL that asks for any port (0) is never the same.
        const QUrl wanted = endpointUrl(mSettings.serverUrl());
        if (mTransport && mTransport->url() == wanted && mTransport->limits() == mLimits)
            ok = mTransport->resume(mSettings.allowedOrigins(), mSettings.accessToken(), &error);
        if (!ok) {
            retireTransport();
            auto *transport = new McpProtocolHttpTransport(mServer.get(), mLimits, mSettings.allowedOrigins(),
                                                           mSettings.accessToken(), this);
            ok = transport->listen(mSettings.serverUrl(), &error);
            if (ok) {
                mTransport = transport;
                connect(transport, &McpProtocolHttpTransport::requestArrived, this,
                        &McpProtocolServerProtocolManager::requestArrived);
            } else {
                delete transport;
            }
        }
    } else {
        retireTransport();
    }

    // The sessions belong to the URL they were opened at; clients of another URL cannot
    // reach them.
    const QUrl url = ok ? mTransport->url() : endpointUrl(mSettings.serverUrl());
    if (url != mSessionsUrl) {
        if (mServer->sessionCount() > 0)
            qCInfo(lcMcpProtocol) << "Ending the sessions of" << mSessionsUrl.toDisplayString();
        mServer->endSessions();
        mSessionsUrl = ok ? url : QUrl();
    }

    mErrorString = ok ? QString() : error;
    if (!ok) {
        if (wasListening)
            Q_EMIT stopped();
        qCWarning(lcMcpProtocol).noquote() << "MCP server not started:" << error;
        Q_EMIT errorOccurred(error);
        return false;
    }
    Q_EMIT started(url);
    return true;
}

void McpProtocolServerProtocolManager::stop()
{
    if (!isListening())
        return;
    mTransport->pause();
    qCInfo(lcMcpProtocol) << "MCP server stopped";
    Q_EMIT stopped();
}

void McpProtocolServerProtocolManager::retireTransport()
{
    McpProtocolHttpTransport *transport = mTransport;
    if (!transport)
        return;
    mTransport = nullptr;
    // Later: stop() may run inside one of the transport's own handlers.
    connect(transport, &McpProtocolHttpTransport::drained, transport, &QObject::deleteLater);
    transport->shutdown();
}

bool McpProtocolServerProtocolManager::isListening() const
{
    return mTransport && mTransport->isListening();
}

quint16 McpProtocolServerProtocolManager::serverPort() const
{
    return isListening() ? mTransport->port() : 0;
}
