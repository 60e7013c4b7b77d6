#include "desktopconfigmodule.h"

#include <QWidget>

namespace Desktop
{
ConfigModule::ConfigModule(QWidget *parentWidget, const PluginMetaData &metaData)
    : QObject(parentWidget)
    , mWidget(new QWidget(parentWidget))
    , mMetaData(metaData)
{ }

ConfigModule::~ConfigModule()
{
    // The application may have put the widget elsewhere; it goes with the module in any
    // case, unless its new parent has destroyed it already.
    delete mWidget.data();
}

QWidget *ConfigModule::widget() const
{
    return mWidget.data();
}

void ConfigModule::setNeedsSave(bool needsSave)
{
    if (mNeedsSave == needsSave) {
        return;
    }
    mNeedsSave = needsSave;
    Q_EMIT needsSaveChanged(needsSave);
}

void ConfigModule::load()
{
    setNeedsSave(false);
}

void ConfigModule::save()
{
    setNeedsSave(false);
}

void ConfigModule::defaults() { }
} // namespace Desktop
