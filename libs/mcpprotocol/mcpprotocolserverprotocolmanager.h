#pragma once

#include "mcpprotocolimplementation.h"
#include "mcpprotocolserverlimits.h"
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

    // Size, time and count bounds of the HTTP endpoint (see McpProtocolServerLimits); taken
    // by the next start().
    void setLimits(const McpProtocolServerLimits &limits);
    McpProtocolServerLimits limits() const;

    // Listens at settings().serverUrl(): scheme http, an IP address or "localhost" (both
    // loopback families) as host, the endpoint's path. Starting while listening restarts.
    // Returns false (and emits errorOccurred, and logs a warning) when the URL is unusable
    // or the address cannot be bound. Calls in flight of an earlier run are cancelled and
    // dropped on stop(), and their sessions end.
    //
    // Protocol: MCP Streamable HTTP, revisions 2025-11-25, 2025-06-18 and 2025-03-26.
    // A tools/call whose tool does not answer at once is answered as an SSE stream, so that
    // a call the client cancels can end without a response (the stream just ends); other
    // requests are answered as application/json. GET is answered 405.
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
    McpProtocolServerLimits mLimits;
    std::vector<std::unique_ptr<McpProtocolServerTool>> mTools;
    std::unique_ptr<McpProtocolServer> mServer;
};
