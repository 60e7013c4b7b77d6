#include "mcpprotocolserverprotocolmanager.h"

#include "mcpprotocolhttptransport_p.h"
#include "mcpprotocollogging_p.h"
#include "mcpprotocolserver_p.h"
#include "mcpprotocolservertool.h"

using namespace Qt::StringLiterals;

McpProtocolServerProtocolManager::McpProtocolServerProtocolManager(TransportType transportType, QObject *parent)
    : QObject(parent)
    , mTransportType(transportType)
    , mServer(std::make_unique<McpProtocolServer>(this))
{ }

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
    retireTransport();
    mServer->setLimits(mLimits);

    QString error = u"Only the Streamable HTTP transport is implemented"_s;
    QUrl servedUrl;
    if (mTransportType == TransportType::StreamableHttp) {
        auto *transport = new McpProtocolHttpTransport(mServer.get(), mLimits, mSettings.allowedOrigins(), this);
        if (transport->listen(mSettings.serverUrl(), &error)) {
            mTransport = transport;
            servedUrl = transport->url();
        } else {
            delete transport;
        }
    }

    // The sessions were opened at the URL served before; clients of another URL cannot
    // reach them. A URL that asks for any port (0) is never the one served before.
    QUrl wantedUrl = servedUrl;
    if (!mTransport) {
        wantedUrl = mSettings.serverUrl();
        if (wantedUrl.port() == -1)
            wantedUrl.setPort(80);
    }
    if (wantedUrl != mSessionsUrl) {
        if (mServer->sessionCount() > 0)
            qCInfo(lcMcpProtocol) << "Ending the sessions of" << mSessionsUrl.toDisplayString();
        mServer->endSessions();
        mSessionsUrl = servedUrl;
    }

    mErrorString = mTransport ? QString() : error;
    if (!mTransport) {
        if (wasListening)
            Q_EMIT stopped();
        qCWarning(lcMcpProtocol).noquote() << "MCP server not started:" << error;
        Q_EMIT errorOccurred(error);
        return false;
    }
    Q_EMIT started(servedUrl);
    return true;
}

void McpProtocolServerProtocolManager::stop()
{
    if (!mTransport)
        return;
    retireTransport();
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
    return mTransport != nullptr;
}

quint16 McpProtocolServerProtocolManager::serverPort() const
{
    return mTransport ? mTransport->port() : 0;
}
