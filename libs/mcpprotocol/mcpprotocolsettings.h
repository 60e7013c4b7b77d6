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

    // When not empty, every request must carry "Authorization: Bearer <token>".
    QString accessToken() const { return mAccessToken; }
    void setAccessToken(const QString &token) { mAccessToken = token; }
    // Whether the token can be sent in an Authorization header as it is: the characters of
    // an OAuth bearer token (letters, digits and - . _ ~ + /, then '=' only at the end).
    static bool isValidAccessToken(const QString &token);

    static QUrl defaultServerUrl();
    static constexpr quint16 DefaultPort = 6281;

    bool operator==(const McpProtocolSettings &other) const = default;

private:
    QUrl mServerUrl;
    QStringList mAllowedOrigins;
    QString mAccessToken;
};
