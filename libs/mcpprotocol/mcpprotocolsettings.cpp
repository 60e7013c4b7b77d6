#include "mcpprotocolsettings.h"

using namespace Qt::StringLiterals;

McpProtocolSettings::McpProtocolSettings()
    : mServerUrl(defaultServerUrl())
{ }

QUrl McpProtocolSettings::defaultServerUrl()
{
    // Loopback only: the server hands out personal data and has no authentication of its
    // own, so nothing outside this machine may reach it unless the user says so.
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(DefaultPort);
    url.setPath(u"/mcp"_s);
    return url;
}
