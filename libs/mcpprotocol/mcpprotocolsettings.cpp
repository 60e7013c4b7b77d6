#include "mcpprotocolsettings.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

McpProtocolSettings::McpProtocolSettings()
    : mServerUrl(defaultServerUrl())
{ }

bool McpProtocolSettings::isValidAccessToken(const QString &token)
{
    static const QRegularExpression b64token(u"\\A[A-Za-z0-9._~+/-]+=*\\z"_s);
    return b64token.match(token).hasMatch();
}

QUrl McpProtocolSettings::defaultServerUrl()
{
    // Loopback only: the server hands out personal data, so nothing outside this machine
    // may reach it unless the user says so.
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(DefaultPort);
    url.setPath(u"/mcp"_s);
    return url;
}
