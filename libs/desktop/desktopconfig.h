#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

namespace Desktop
{
class Config;
using ConfigPtr = std::shared_ptr<Config>;

class ConfigGroup;

// A configuration file in the user's configuration directory (XDG_CONFIG_HOME), cascaded
// over read-only defaults of the same name in XDG_CONFIG_DIRS. Reads see the user's value
// when there is one, else the first default, else the caller's default. Writes go to the
// user's file only.
class Config
{
public:
    static ConfigPtr openConfig(const QString &fileName);
    ~Config();
    Q_DISABLE_COPY_MOVE(Config)

    QString fileName() const;
    // Full path of the user's file.
    QString userFilePath() const;

    ConfigGroup group(const QString &name);

    // Drops what was read and reads the files from disk again, so that changes written by
    // another process are seen.
    void reparseConfiguration();
    // Writes pending changes to disk.
    void sync();

    // The cascade as QSettings objects, the user's file first (for libraries that take
    // QSettings, such as the MCP settings).
    QList<QSettings *> cascade() const;
    QSettings &userSettings() const;

private:
    explicit Config(const QString &fileName);
    friend class ConfigGroup;
    QString mFileName;
    std::vector<std::unique_ptr<QSettings>> mSettings;
};

// A group of keys. The group "General" maps to the INI section [General] of the file.
// A group refers to its Config: keep the ConfigPtr alive while using the group.
class ConfigGroup
{
public:
    QString name() const;

    QVariant readEntry(const QString &key, const QVariant &defaultValue) const;
    // A value that is no boolean (true/false, 1/0, yes/no, on/off) reads as the default.
    bool readEntry(const QString &key, bool defaultValue) const;
    int readEntry(const QString &key, int defaultValue) const;
    QString readEntry(const QString &key, const QString &defaultValue) const;
    // A string literal would silently pick the bool overload.
    bool readEntry(const QString &key, const char *defaultValue) const = delete;
    bool hasKey(const QString &key) const;

    void writeEntry(const QString &key, const QVariant &value);
    void deleteEntry(const QString &key);

private:
    friend class Config;
    ConfigGroup(Config *config, const QString &name);
    QString settingsKey(const QString &key) const;
    Config *mConfig;
    QString mName;
};
} // namespace Desktop
