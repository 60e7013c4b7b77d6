#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the HTTP endpoint accepts from a client, as pure functions of header values.
namespace McpProtocolHttpPolicy
{
// True when `host` is a loopback name or address: localhost, 127.0.0.0/8, ::1.
bool isLoopbackHost(const QString &host);

// Checks a Host header value ("name", "name:port", "[v6]:port") against the loopback
// names and `extraHost` (the host of the configured URL). The port is not compared: it
// does not protect against DNS rebinding, the name does.
bool isAllowedHost(const QByteArray &hostHeader, const QString &extraHost);

// "scheme://host[:port]" in lower case with the scheme's default port left out; empty when
// `origin` is no http(s) origin.
QString normalizeOrigin(const QString &origin);

// Checks an Origin header value: loopback origins and the normalized `allowedOrigins`.
bool isAllowedOrigin(const QByteArray &originHeader, const QStringList &allowedOrigins);

// Whether an Accept header admits `mediaType` ("type/subtype"), wildcards included.
bool accepts(const QByteArray &acceptHeader, QByteArrayView mediaType);

// The media type of a Content-Type value without its parameters, in lower case.
QByteArray mediaTypeEssence(const QByteArray &contentType);
} // namespace McpProtocolHttpPolicy
