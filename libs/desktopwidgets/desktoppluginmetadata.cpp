/*
 * Reads the JSON that plug-in libraries carry and lists the libraries that belong to this program.
 * The file constructor copies the embedded JSON and marks the object valid only when the interface
 * id matches. The getters look their keys up in that copy at each call, so a missing key gives an
 * empty string, false or 0. findPlugins() builds one object per library file; its list still holds
 * hidden plug-ins and is not sorted by weight.
 */
#include "desktoppluginmetadata.h"

#include "desktoppluginfactory.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QLibrary>
#include <QLocale>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QSet>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcDesktopPlugins, "corvel.desktop.plugins", QtInfoMsg)

namespace Desktop
{
PluginMetaData::PluginMetaData(const QString &fileName)
    : mFileName(fileName)
{
    // QPluginLoader reads the metadata section of the file; the library is not loaded.
    const QPluginLoader loader(fileName);
    const QJsonObject data = loader.metaData();
    // A file without plug-in metadata gives an empty object, so its id reads as an empty string
    // and it ends here too: the file name is kept, but the object stays invalid.
    if (data.value(u"IID"_s).toString() != QLatin1StringView(CORVEL_DESKTOP_PLUGIN_FACTORY_IID)) {
        return;
    }
    mMetaData = data.value(u"MetaData"_s).toObject();
    mValid = true;
}

PluginMetaData::PluginMetaData(const QJsonObject &metaData, const QString &fileName)
    : mMetaData(metaData)
    , mFileName(fileName)
    , mValid(true)
{ }

QString PluginMetaData::pluginId() const
{
    // baseName() stops at the first dot: "/a/notes.so.1" gives "notes".
    return QFileInfo(mFileName).baseName();
}

QString PluginMetaData::name() const
{
    return localized(u"Name"_s);
}

QString PluginMetaData::description() const
{
    return localized(u"Description"_s);
}

QString PluginMetaData::iconName() const
{
    return mMetaData.value(u"Icon"_s).toString();
}

bool PluginMetaData::isHidden() const
{
    return mMetaData.value(u"Hidden"_s).toBool(false);
}

int PluginMetaData::weight() const
{
    return mMetaData.value(u"Weight"_s).toInt(0);
}

QString PluginMetaData::localized(const QString &key) const
{
    // uiLanguages() names the languages as BCP 47 tags ("de-DE"), most wanted first; the
    // metadata keys use the underscore form ("Name[de_DE]") or the bare language ("Name[de]").
    const QStringList languages = QLocale().uiLanguages();
    for (const QString &language : languages) {
        QString tag = language;
        tag.replace(u'-', u'_');
        // Drops one subtag per round: "zh_Hans_CN" tries "Name[zh_Hans_CN]", "Name[zh_Hans]" and
        // "Name[zh]" before the next language has its turn.
        for (;;) {
            const QJsonValue value = mMetaData.value(key + u'[' + tag + u']');
            if (value.isString()) {
                return value.toString();
            }
            const qsizetype cut = tag.lastIndexOf(u'_');
            if (cut < 0) {
                break;
            }
            tag.truncate(cut);
        }
    }
    return mMetaData.value(key).toString();
}

QList<PluginMetaData> PluginMetaData::findPlugins(const QStringList &directories)
{
    QList<PluginMetaData> plugins;
    QSet<QString> ids;
    for (const QString &directory : directories) {
        const QDir dir(directory);
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &file : files) {
            if (!QLibrary::isLibrary(file.fileName())) {
                continue;
            }
            PluginMetaData data(file.absoluteFilePath());
            if (!data.isValid()) {
                qCDebug(lcDesktopPlugins) << "Not one of our plug-ins:" << file.absoluteFilePath();
                continue;
            }
            if (ids.contains(data.pluginId())) {
                qCDebug(lcDesktopPlugins) << "Skipping" << file.absoluteFilePath() << "found earlier elsewhere";
                continue;
            }
            // Ids are recorded for valid plug-ins only, so an unrelated library in an earlier
            // directory does not hide a plug-in of the same base name later on.
            ids.insert(data.pluginId());
            plugins.append(data);
        }
    }
    return plugins;
}
} // namespace Desktop
