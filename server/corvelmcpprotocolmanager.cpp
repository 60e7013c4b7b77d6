#include "corvelmcpprotocolmanager.h"

#include "corvelmcpprotocol_debug.h"
#include "corvelmcpprotocolconfig.h"
#include "toolbase.h"
#include "tooltable.h"

#include <corvel/corvelstore.h>
#include <desktop/desktopconfig.h>
#include <mcpprotocol/mcpprotocolservertool.h>
#include <mcpprotocol/mcpprotocolserverutils.h>

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace
{
Desktop::ConfigPtr openConfig()
{
    return Desktop::Config::openConfig(CorvelMcpProtocolConfig::fileName());
}

bool isEnabled(const Desktop::ConfigPtr &config)
{
    return config->group(CorvelMcpProtocolConfig::generalGroup())
        .readEntry(CorvelMcpProtocolConfig::enabledKey(), CorvelMcpProtocolConfig::enabledDefault);
}
} // namespace

CorvelMcpProtocolManager::CorvelMcpProtocolManager(QObject *parent)
    : McpProtocolServerProtocolManager(TransportType::StreamableHttp, parent)
{
    McpProtocolImplementation info;
    info.setName(u"corvel_mcp_protocol"_s);
    info.setVersion(u"1.0"_s);
    setServerInfo(info);

    setInstructions(tr("Manage information from Corvel"));
    setToolsPageSize(50);

    for (auto &tool : ToolTable::createTools()) {
        addTool(std::move(tool));
    }
    // The store's connections stay warm while calls come, and close once a burst is over:
    // a connection costs about 2 ms to open again, and a model's calls come in bursts with
    // seconds of its own work or the user's in between.
    connect(this, &McpProtocolServerProtocolManager::callsSettled, this, [] { Corvel::Store::releaseMemory(); });
    // Most requests are tool calls that read the store: a store thread wakes while the
    // request is parsed, instead of after.
    connect(this, &McpProtocolServerProtocolManager::requestArrived, this, [] { Corvel::Store::expectWork(); });
}

CorvelMcpProtocolManager::~CorvelMcpProtocolManager() = default;

bool CorvelMcpProtocolManager::startServer(const QString &url)
{
    if (!url.isEmpty()) {
        mUrlFromCommandLine = true;
        McpProtocolSettings settings;
        settings.setServerUrl(QUrl(url, QUrl::TolerantMode));
        // The URL replaces the configured one; an access token the user asked for still holds.
        const Desktop::ConfigPtr config = openConfig();
        settings.setAccessToken(McpProtocolServerUtils::readSettings(config->cascade()).accessToken());
        setSettings(settings);
        if (!start()) {
            // Nothing can mend it: a reload leaves a URL from the command line alone.
            qCCritical(CORVELMCPPROTOCOL_LOG).noquote()
                << "Cannot serve at" << settings.serverUrl().toString() << "given by --url:" << errorString();
        }
        return true;
    }
    if (!isEnabled(openConfig())) {
        return false;
    }
    loadSettingsAndStart();
    return true;
}

void CorvelMcpProtocolManager::loadSettingsAndStart()
{
    const Desktop::ConfigPtr config = openConfig();
    // The configuration object must stay alive until the settings have been read.
    McpProtocolServerUtils::loadSettings(config->cascade(), this, [this, config](const McpProtocolSettings &settings) {
        setSettings(settings);
        if (!start()) {
            qCWarning(CORVELMCPPROTOCOL_LOG).noquote()
                << "Cannot serve at" << settings.serverUrl().toString() << ":" << errorString()
                << "- waiting for a reload with settings that can be served";
        }
    });
}

void CorvelMcpProtocolManager::reload()
{
    if (mUrlFromCommandLine) {
        return;
    }
    const Desktop::ConfigPtr config = openConfig();
    config->reparseConfiguration();
    stop();
    if (isEnabled(config)) {
        loadSettingsAndStart();
    } else {
        QCoreApplication::quit();
    }
}
