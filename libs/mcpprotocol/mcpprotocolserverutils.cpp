#include "mcpprotocolserverutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>

#include <array>

using namespace Qt::StringLiterals;

namespace
{
// The library keeps its keys in a group of its own so that they never meet the keys of the
// program that shares the file.
const QString sGroup = u"McpServer"_s;
const QString sServerUrlKey = u"McpServer/ServerUrl"_s;
const QString sAllowedOriginsKey = u"McpServer/AllowedOrigins"_s;
const QString sAccessTokenKey = u"McpServer/AccessToken"_s;

// The first file of the cascade that has the key decides, even when its value is empty:
// an emptied list in the user's file must win over the defaults.
QSettings *firstWith(const QList<QSettings *> &configuration, const QString &key)
{
    for (QSettings *settings : configuration) {
        if (settings && settings->contains(key))
            return settings;
    }
    return nullptr;
}
} // namespace

McpProtocolSettings McpProtocolServerUtils::readSettings(const QList<QSettings *> &configuration)
{
    McpProtocolSettings settings;
    if (QSettings *source = firstWith(configuration, sServerUrlKey)) {
        const QString text = source->value(sServerUrlKey).toString().trimmed();
        if (!text.isEmpty())
            settings.setServerUrl(QUrl(text, QUrl::TolerantMode));
    }
    if (QSettings *source = firstWith(configuration, sAllowedOriginsKey)) {
        QStringList origins;
        const QStringList stored = source->value(sAllowedOriginsKey).toStringList();
        for (const QString &origin : stored) {
            const QString trimmed = origin.trimmed();
            if (!trimmed.isEmpty())
                origins.append(trimmed);
        }
        settings.setAllowedOrigins(origins);
    }
    if (QSettings *source = firstWith(configuration, sAccessTokenKey))
        settings.setAccessToken(source->value(sAccessTokenKey).toString().trimmed());
    return settings;
}

void McpProtocolServerUtils::loadSettings(const QList<QSettings *> &configuration, QObject *context,
                                          const std::function<void(const McpProtocolSettings &)> &callback)
{
    if (!callback)
        return;
    // Read now: the caller's QSettings objects may be gone by the time the event loop runs.
    const McpProtocolSettings settings = readSettings(configuration);
    QObject *receiver = context ? context : QCoreApplication::instance();
    if (!receiver)
        return;
    // Queued, so that the callback never runs inside the caller's own call; the receiver
    // as context drops the call when it is destroyed first.
    QMetaObject::invokeMethod(
        receiver, [callback, settings]() { callback(settings); }, Qt::QueuedConnection);
}

void McpProtocolServerUtils::saveSettings(QSettings &configuration, const McpProtocolSettings &settings)
{
    configuration.beginGroup(sGroup);
    configuration.setValue(u"ServerUrl"_s, settings.serverUrl().toString());
    configuration.setValue(u"AllowedOrigins"_s, settings.allowedOrigins());
    configuration.endGroup();
    saveAccessToken(configuration, settings.accessToken());
}

void McpProtocolServerUtils::saveAccessToken(QSettings &configuration, const QString &token)
{
    if (!token.isEmpty() && configuration.format() != QSettings::NativeFormat) {
        // The token must not be readable by others for a moment either: the file is made
        // private before it gets the token (the settings' atomic save keeps the mode).
        const QString fileName = configuration.fileName();
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        QFile file(fileName);
        if (!file.exists())
            file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Stored empty rather than removed: an emptied token in the user's file must win over
    // one in the defaults.
    configuration.setValue(sAccessTokenKey, token);
    configuration.sync();
}

QString McpProtocolServerUtils::generateAccessToken()
{
    std::array<quint32, 8> words;
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
