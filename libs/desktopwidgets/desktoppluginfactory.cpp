#include "desktoppluginfactory.h"

#include <QPluginLoader>

using namespace Qt::StringLiterals;

namespace Desktop
{
PluginFactory::PluginFactory(QObject *parent)
    : QObject(parent)
{ }

PluginFactory::~PluginFactory() = default;

void PluginFactory::registerPlugin(const QMetaObject *metaObject, CreateFunction create)
{
    mRegistrations.append({metaObject, create});
}

QObject *PluginFactory::create(const QMetaObject *wanted, QObject *parent, const PluginMetaData &metaData)
{
    for (const Registration &registration : std::as_const(mRegistrations)) {
        // inherits() compares meta-objects, which is why this library is shared: the
        // plug-in and its host must know one meta-object of the base classes.
        if (registration.metaObject->inherits(wanted)) {
            return registration.create(parent, metaData);
        }
    }
    return nullptr;
}

PluginFactory *PluginFactory::loadFactory(const PluginMetaData &metaData, QString *errorString)
{
    const auto fail = [&](const QString &reason) -> PluginFactory * {
        if (errorString) {
            *errorString = reason;
        }
        return nullptr;
    };
    if (!metaData.isValid()) {
        return fail(tr("%1 is not a plug-in of this desktop").arg(metaData.fileName()));
    }
    // The loader leaves the library loaded when it goes: the objects made from it live on.
    QPluginLoader loader(metaData.fileName());
    QObject *root = loader.instance();
    if (!root) {
        return fail(loader.errorString());
    }
    auto *factory = qobject_cast<PluginFactory *>(root);
    if (!factory) {
        return fail(tr("%1 has no plug-in factory").arg(metaData.fileName()));
    }
    return factory;
}

QString PluginFactory::noSuchClassMessage(const PluginMetaData &metaData, const char *className)
{
    return tr("%1 offers no %2").arg(metaData.fileName(), QString::fromLatin1(className));
}
} // namespace Desktop
