#pragma once

#include <QStringList>
#include <QUrl>

// Settings of the MCP server. Stored by McpProtocolServerUtils::saveSettings.
class McpProtocolSettings
{
public:
    McpProtocolSettings();

    // Where the server listens: scheme http, a host, a port and the endpoint path.
    QUrl serverUrl() const { return mServerUrl; }
    void setServerUrl(const QUrl &url) { mServerUrl = url; }

    // Origins (scheme://host[:port]) accepted besides the loopback ones.
    QStringList allowedOrigins() const { return mAllowedOrigins; }
    void setAllowedOrigins(const QStringList &origins) { mAllowedOrigins = origins; }

    static QUrl defaultServerUrl();
    static constexpr quint16 DefaultPort = 6281;

    bool operator==(const McpProtocolSettings &other) const = default;

private:
    QUrl mServerUrl;
    QStringList mAllowedOrigins;
};
