#pragma once

#include "desktoppluginmetadata.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace Desktop
{
// A page of a settings application, loaded from a plug-in. The module owns its widget, on
// which the subclass builds its controls, and keeps a needs-saving state that the
// application shows (Apply enabled, a question before closing). The application calls
// load() when it shows the module and on Reset, save() on Apply, defaults() on Defaults.
class ConfigModule : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool needsSave READ needsSave WRITE setNeedsSave NOTIFY needsSaveChanged)
public:
    // The widget is made with parentWidget as parent; the module itself is a child of it.
    ConfigModule(QWidget *parentWidget, const PluginMetaData &metaData);
    ~ConfigModule() override;

    QWidget *widget() const;
    PluginMetaData metaData() const { return mMetaData; }

    bool needsSave() const { return mNeedsSave; }
    void setNeedsSave(bool needsSave);
    // For connections from the controls: the user changed something.
    void markAsChanged() { setNeedsSave(true); }

public Q_SLOTS:
    // The base class's operations clear the needs-saving state (load, save) or do nothing
    // (defaults); a subclass calls them when it has done its own work.
    virtual void load();
    virtual void save();
    virtual void defaults();

Q_SIGNALS:
    void needsSaveChanged(bool needsSave);

private:
    QPointer<QWidget> mWidget;
    PluginMetaData mMetaData;
    bool mNeedsSave = false;
};
} // namespace Desktop
