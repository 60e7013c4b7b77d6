#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Desktop
{
// What a plug-in says about itself: the JSON object embedded with Q_PLUGIN_METADATA(... FILE),
// read from the library file without loading it. Keys:
//   "Name", "Description"  shown to the user; "Name[de]" and the like give translations
//   "Icon"                 an icon theme name
//   "Hidden"               true for a plug-in that is not listed (it can still be opened by id)
//   "Weight"               sort order among the plug-ins listed together, lower first (default 0)
// A plug-in's id is its file name without directory and suffixes ("corvelmcpconfig").
class PluginMetaData
{
public:
    PluginMetaData() = default;
    // Reads the metadata of the library at fileName. Invalid unless the library is a plug-in
    // whose interface id is the one of our plug-in factories.
    explicit PluginMetaData(const QString &fileName);
    // Metadata given as it stands, for a plug-in that is not a file (tests).
    PluginMetaData(const QJsonObject &metaData, const QString &fileName);

    bool isValid() const { return mValid; }
    QString fileName() const { return mFileName; }
    QString pluginId() const;
    // In the language of the current locale when the metadata has it, else as written.
    QString name() const;
    QString description() const;
    QString iconName() const;
    bool isHidden() const;
    int weight() const;
    QJsonObject rawData() const { return mMetaData; }

    // Every valid plug-in in the directories, in directory order; of two plug-ins with the
    // same id the one found first is kept, so an earlier directory overrides a later one.
    static QList<PluginMetaData> findPlugins(const QStringList &directories);

private:
    QString localized(const QString &key) const;

    QJsonObject mMetaData;
    QString mFileName;
    bool mValid = false;
};
} // namespace Desktop
