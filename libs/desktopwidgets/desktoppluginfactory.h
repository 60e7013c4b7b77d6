#pragma once

#include "desktoppluginmetadata.h"

#include <QList>
#include <QObject>

// The interface id in the metadata of our plug-ins: Q_PLUGIN_METADATA(IID
// CORVEL_DESKTOP_PLUGIN_FACTORY_IID FILE "....json") in the plug-in's factory class. Plug-ins
// with any other id are not ours and are never listed or loaded.
#define CORVEL_DESKTOP_PLUGIN_FACTORY_IID "org.veltra.corvel.PluginFactory/1.0"

namespace Desktop
{
// The root object of a plug-in: it knows the classes the plug-in offers and creates them on
// request. A plug-in subclasses it, registers its classes in the constructor and declares
// Q_PLUGIN_METADATA in the subclass; Qt's plug-in entry point then hands out one factory per
// process, made at the first request and made again if it was destroyed.
class PluginFactory : public QObject
{
    Q_OBJECT
public:
    // Makes an object of a registered class, given the parent object and the plug-in metadata.
    using CreateFunction = QObject *(*)(QObject *parent, const PluginMetaData &metaData);

    explicit PluginFactory(QObject *parent = nullptr);
    ~PluginFactory() override;

    // An object of the first registered class that is a T, or nullptr when there is none.
    template<typename T> T *create(QObject *parent, const PluginMetaData &metaData)
    {
        return qobject_cast<T *>(create(&T::staticMetaObject, parent, metaData));
    }

    // Loads the plug-in of the metadata and asks its factory for a T. On failure returns
    // nullptr and, when errorString is given, says why.
    template<typename T>
    static T *instantiate(const PluginMetaData &metaData, QObject *parent, QString *errorString = nullptr)
    {
        PluginFactory *factory = loadFactory(metaData, errorString);
        if (!factory) {
            return nullptr;
        }
        T *object = factory->create<T>(parent, metaData);
        if (!object && errorString) {
            *errorString = noSuchClassMessage(metaData, T::staticMetaObject.className());
        }
        return object;
    }

    // The factory of the plug-in of the metadata, loading the library if needed.
    static PluginFactory *loadFactory(const PluginMetaData &metaData, QString *errorString = nullptr);

protected:
    // Registers class T, which has a constructor T(QObject *parent, const PluginMetaData &).
    template<typename T> void registerPlugin()
    {
        registerPlugin(&T::staticMetaObject, [](QObject *parent, const PluginMetaData &metaData) -> QObject * {
            return new T(parent, metaData);
        });
    }
    void registerPlugin(const QMetaObject *metaObject, CreateFunction create);

private:
    QObject *create(const QMetaObject *wanted, QObject *parent, const PluginMetaData &metaData);
    static QString noSuchClassMessage(const PluginMetaData &metaData, const char *className);

    struct Registration
    {
        const QMetaObject *metaObject = nullptr;
        CreateFunction create = nullptr;
    };
    QList<Registration> mRegistrations;
};
} // namespace Desktop
