#include "desktopconfig.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcDesktopConfig, "corvel.desktop.config", QtInfoMsg)

namespace Desktop
{
namespace
{
// QSettings keeps keys outside any group in the INI section [General] and writes a group
// that is really called "General" as [%General]. Our files are shared with hand edits and
// with the settings module, which both mean the literal [General] section, so that group
// is addressed as the top level of QSettings.
const QString sGeneralGroup = u"General"_s;

std::optional<bool> parseBool(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Bool) {
        return value.toBool();
    }
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true" || text == u"1" || text == u"yes" || text == u"on") {
        return true;
    }
    if (text == u"false" || text == u"0" || text == u"no" || text == u"off") {
        return false;
    }
    return std::nullopt;
}
} // namespace

Config::Config(const QString &fileName)
    : mFileName(fileName)
{
    if (QDir::isAbsolutePath(fileName)) {
        // An explicit path is one file without defaults (tests, tools given a file).
        mSettings.push_back(std::make_unique<QSettings>(fileName, QSettings::IniFormat));
        return;
    }

    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    mSettings.push_back(std::make_unique<QSettings>(userDir + u'/' + fileName, QSettings::IniFormat));

    // standardLocations lists the user's directory first and then XDG_CONFIG_DIRS (or
    // /etc/xdg), most important first, which is the order the cascade reads them in.
    QStringList seen{QDir::cleanPath(userDir)};
    const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString &dir : dirs) {
        const QString clean = QDir::cleanPath(dir);
        if (seen.contains(clean)) {
            continue;
        }
        seen.append(clean);
        mSettings.push_back(std::make_unique<QSettings>(clean + u'/' + fileName, QSettings::IniFormat));
    }
}

ConfigPtr Config::openConfig(const QString &fileName)
{
    return ConfigPtr(new Config(fileName));
}

Config::~Config()
{
    sync();
}

QString Config::fileName() const
{
    return mFileName;
}

QString Config::userFilePath() const
{
    return mSettings.front()->fileName();
}

ConfigGroup Config::group(const QString &name)
{
    return ConfigGroup(this, name);
}

void Config::reparseConfiguration()
{
    // QSettings::sync() writes what is pending and reloads a file that changed on disk.
    for (const auto &settings : mSettings) {
        settings->sync();
    }
}

void Config::sync()
{
    QSettings &user = userSettings();
    user.sync();
    if (user.status() != QSettings::NoError) {
        qCWarning(lcDesktopConfig) << "Could not write" << user.fileName() << user.status();
    }
}

QList<QSettings *> Config::cascade() const
{
    QList<QSettings *> list;
    list.reserve(qsizetype(mSettings.size()));
    for (const auto &settings : mSettings) {
        list.append(settings.get());
    }
    return list;
}

QSettings &Config::userSettings() const
{
    return *mSettings.front();
}

ConfigGroup::ConfigGroup(Config *config, const QString &name)
    : mConfig(config)
    , mName(name)
{ }

QString ConfigGroup::name() const
{
    return mName;
}

QString ConfigGroup::settingsKey(const QString &key) const
{
    if (mName.isEmpty() || mName == sGeneralGroup) {
        return key;
    }
    return mName + u'/' + key;
}

QVariant ConfigGroup::readEntry(const QString &key, const QVariant &defaultValue) const
{
    if (defaultValue.metaType().id() == QMetaType::Bool) {
        return readEntry(key, defaultValue.toBool());
    }
    const QString fullKey = settingsKey(key);
    for (const auto &settings : mConfig->mSettings) {
        if (!settings->contains(fullKey)) {
            continue;
        }
        QVariant value = settings->value(fullKey);
        // INI files hold text; hand the caller the type it asked for when the text fits.
        if (defaultValue.isValid() && value.metaType() != defaultValue.metaType() &&
            value.canConvert(defaultValue.metaType())) {
            QVariant converted = value;
            if (converted.convert(defaultValue.metaType())) {
                return converted;
            }
        }
        return value;
    }
    return defaultValue;
}

bool ConfigGroup::readEntry(const QString &key, bool defaultValue) const
{
    const QString fullKey = settingsKey(key);
    for (const auto &settings : mConfig->mSettings) {
        if (!settings->contains(fullKey)) {
            continue;
        }
        // QVariant would read any unknown word as true; a value we cannot read as a
        // boolean falls back to the default instead of switching something on.
        if (const auto parsed = parseBool(settings->value(fullKey))) {
            return *parsed;
        }
        qCWarning(lcDesktopConfig) << "Ignoring non-boolean value of" << fullKey << "in" << settings->fileName();
        return defaultValue;
    }
    return defaultValue;
}

int ConfigGroup::readEntry(const QString &key, int defaultValue) const
{
    bool ok = false;
    const int value = readEntry(key, QVariant()).toString().trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

QString ConfigGroup::readEntry(const QString &key, const QString &defaultValue) const
{
    return readEntry(key, QVariant(defaultValue)).toString();
}

bool ConfigGroup::hasKey(const QString &key) const
{
    const QString fullKey = settingsKey(key);
    for (const auto &settings : mConfig->mSettings) {
        if (settings->contains(fullKey)) {
            return true;
        }
    }
    return false;
}

void ConfigGroup::writeEntry(const QString &key, const QVariant &value)
{
    // QSettings writes a bool QVariant as the words true and false.
    mConfig->userSettings().setValue(settingsKey(key), value);
}

void ConfigGroup::deleteEntry(const QString &key)
{
    mConfig->userSettings().remove(settingsKey(key));
}
} // namespace Desktop
