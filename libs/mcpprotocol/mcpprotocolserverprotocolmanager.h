#pragma once

#include "mcpprotocolimplementation.h"
#include "mcpprotocolsettings.h"

#include <QObject>

#include <memory>
#include <vector>

class McpProtocolServerTool;
class McpProtocolServer;

// The MCP server: protocol, tool registry and transport. Creating it does not listen;
// start() does, with the last settings given. start() and stop() may be repeated.
class McpProtocolServerProtocolManager : public QObject
{
    Q_OBJECT
public:
    enum class TransportType {
        None = 0,
        Stdio = 1,
        Sse = 2,
        StreamableHttp = 3, // the only transport implemented
    };
    Q_ENUM(TransportType)

    explicit McpProtocolServerProtocolManager(TransportType transportType, QObject *parent = nullptr);
    ~McpProtocolServerProtocolManager() override;

    void setServerInfo(const McpProtocolImplementation &info);
    McpProtocolImplementation serverInfo() const;

    void setInstructions(const QString &instructions);
    QString instructions() const;

    // Number of tools on one `tools/list` page.
    void setToolsPageSize(int size);
    int toolsPageSize() const;

    // Takes ownership; tools are listed in the order they were added.
    void addTool(std::unique_ptr<McpProtocolServerTool> tool);
    const std::vector<std::unique_ptr<McpProtocolServerTool>> &tools() const;

    void setSettings(const McpProtocolSettings &settings);
    McpProtocolSettings settings() const;
    void setServerUrl(const QUrl &url);

    // Listens at settings().serverUrl(). Returns false (and emits errorOccurred) when the URL
    // is unusable or the address cannot be bound. Calls in flight of an earlier run are
    // dropped on stop().
    bool start();
    void stop();
    bool isListening() const;
    // The port actually bound (useful with port 0 in tests); 0 when not listening.
    quint16 serverPort() const;

Q_SIGNALS:
    void started(const QUrl &url);
    void stopped();
    void errorOccurred(const QString &message);

private:
    TransportType mTransportType;
    McpProtocolImplementation mServerInfo;
    QString mInstructions;
    int mToolsPageSize = 50;
    McpProtocolSettings mSettings;
    std::vector<std::unique_ptr<McpProtocolServerTool>> mTools;
    std::unique_ptr<McpProtocolServer> mServer;
};
