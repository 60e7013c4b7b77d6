#pragma once

#include <mcpprotocol/mcpprotocolserverprotocolmanager.h>

// The program's MCP server: its identity, its tools, and the D-Bus method that makes it
// re-read its configuration.
class CorvelMcpProtocolManager : public McpProtocolServerProtocolManager
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.veltra.corvelmcpprotocol")
public:
    explicit CorvelMcpProtocolManager(QObject *parent = nullptr);
    ~CorvelMcpProtocolManager() override;

    // Starts serving at url when it is not empty (the configuration is then ignored for
    // good), else from the configuration when it says Enabled. False when disabled. With a
    // url, whether it is served is known on return (isListening()); from the configuration,
    // a failure is logged and the server waits for a reload.
    bool startServer(const QString &url);

    // Loads the server settings from the configuration file and starts once they arrive.
    void loadSettingsAndStart();

public Q_SLOTS:
    Q_SCRIPTABLE void reload();

private:
    bool mUrlFromCommandLine = false;
};
