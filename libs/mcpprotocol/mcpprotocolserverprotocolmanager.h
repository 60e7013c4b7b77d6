#pragma once

#include "mcpprotocolimplementation.h"
#include "mcpprotocolserverlimits.h"
#include "mcpprotocolsettings.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <vector>

class McpProtocolHttpTransport;
class McpProtocolServerTool;
class McpProtocolServer;

// The MCP server: protocol, tool registry and transport. Creating it does not listen;
// start() does, with the last settings given. start() and stop() may be repeated.
//
// Sessions (and their calls in flight) belong to the server, not to the listening socket:
// they outlive stop() and a start() at the same URL, so that clients go on as they were
// after a restart with unchanged or other settings. They end when the server starts at
// another URL, when a client ends them, and when the server is destroyed.
class McpProtocolServerProtocolManager : public QObject
{
    Q_OBJECT
public:
    enum class TransportType {
        None = 0,
        StreamableHttp = 3,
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
    // or the address cannot be bound. When the URL is not the one served before, the
    // sessions of before end and their calls in flight are cancelled.
    //
    // Protocol: MCP Streamable HTTP, revisions 2025-11-25, 2025-06-18 and 2025-03-26.
    // Requests are answered as application/json, tool calls too when their tools answer
    // within the stream delay (see McpProtocolServerLimits); a tools/call that takes longer
    // is answered as an SSE stream, so that the client sees the answer's head in good time
    // and a call the client cancels can end without a response (the stream just ends).
    // GET is answered 405.
    bool start();
    // Stops listening. Sessions stay, and so do open connections: an answer under way (a
    // tool call still running) goes on; other requests on them are answered 503 until a
    // start() at the same URL serves them again. A start() at another URL closes them
    // once they are idle; an idle connection also closes after the idle time.
    void stop();
    bool isListening() const;
    // Why the last start() failed; empty after one that succeeded.
    QString errorString() const { return mErrorString; }
    // The port actually bound (useful with port 0 in tests); 0 when not listening.
    quint16 serverPort() const;

Q_SIGNALS:
    void started(const QUrl &url);
    void stopped();
    void errorOccurred(const QString &message);
    // A burst of tool calls is over: none has been in flight for the settle delay (see
    // McpProtocolServerLimits). The time to give back memory kept for the calls; the
    // heap's free memory goes back to the system right after the listeners return.
    void callsSettled();
    // A request that may call a tool came in and is being read (its JSON not parsed yet):
    // the time to get ready what its tool will need, so that this overlaps the parse.
    void requestArrived();

private:
    // Stops listening for good; the transport goes once its connections are closed.
    void retireTransport();

    TransportType mTransportType;
    McpProtocolImplementation mServerInfo;
    QString mInstructions;
    int mToolsPageSize = 50;
    McpProtocolSettings mSettings;
    McpProtocolServerLimits mLimits;
    std::vector<std::unique_ptr<McpProtocolServerTool>> mTools;
    std::unique_ptr<McpProtocolServer> mServer;
    // The transport at the current URL, listening or stopped; others are on their way out.
    QPointer<McpProtocolHttpTransport> mTransport;
    // The URL the live sessions were opened at (with the port bound).
    QUrl mSessionsUrl;
    QString mErrorString;
};
