#pragma once

#include "mcpprotocolsettings.h"

#include <QList>

#include <functional>

class QObject;
class QSettings;

namespace McpProtocolServerUtils
{
// Reads the server settings from a configuration cascade (the user's file first, then
// defaults) and hands them to the callback from the event loop, unless the context
// object is gone by then. Keys live in a group of the library's own.
void loadSettings(const QList<QSettings *> &configuration, QObject *context,
                  const std::function<void(const McpProtocolSettings &)> &callback);

// Synchronous variant of loadSettings, for widgets and tests.
McpProtocolSettings readSettings(const QList<QSettings *> &configuration);

// Writes the settings so that loadSettings finds them again, and syncs the file. A file
// that holds an access token is made readable by its owner only.
void saveSettings(QSettings &configuration, const McpProtocolSettings &settings);

// Writes the access token alone (empty: none), like saveSettings.
void saveAccessToken(QSettings &configuration, const QString &token);

// A new access token: 256 bits from the operating system's cryptographic source, as
// unpadded base64url.
QString generateAccessToken();
} // namespace McpProtocolServerUtils
