#include "mcpprotocolserverprotocolmanager.h"

#include "mcpprotocollogging_p.h"
#include "mcpprotocolserver_p.h"
#include "mcpprotocolservertool.h"

using namespace Qt::StringLiterals;

McpProtocolServerProtocolManager::McpProtocolServerProtocolManager(TransportType transportType, QObject *parent)
    : QObject(parent)
    , mTransportType(transportType)
    , mServer(std::make_unique<McpProtocolServer>(this))
{ }

// mServer goes first (it is declared last), so calls in flight are cancelled while their
// tools still exist.
McpProtocolServerProtocolManager::~McpProtocolServerProtocolManager() = default;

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
    QString error;
    QUrl boundUrl;
    const bool wasListening = mServer->isListening();
    bool ok = false;
    if (mTransportType != TransportType::StreamableHttp) {
        mServer->stop();
        error = u"Only the Streamable HTTP transport is implemented"_s;
    } else {
        ok = mServer->start(mSettings, mLimits, &error, &boundUrl);
    }
    if (wasListening && !ok)
        Q_EMIT stopped();
    if (!ok) {
        qCWarning(lcMcpProtocol).noquote() << "MCP server not started:" << error;
        Q_EMIT errorOccurred(error);
        return false;
    }
    Q_EMIT started(boundUrl);
    return true;
}

void McpProtocolServerProtocolManager::stop()
{
    if (!mServer->isListening())
        return;
    mServer->stop();
    qCInfo(lcMcpProtocol) << "MCP server stopped";
    Q_EMIT stopped();
}

bool McpProtocolServerProtocolManager::isListening() const
{
    return mServer->isListening();
}

quint16 McpProtocolServerProtocolManager::serverPort() const
{
    return mServer->serverPort();
}
