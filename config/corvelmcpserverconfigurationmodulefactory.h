#pragma once

#include <desktopwidgets/desktoppluginfactory.h>

// The root object of the plug-in corvelmcpconfig; offers CorvelMCPServerConfigurationModule.
class CorvelMCPServerConfigurationModuleFactory : public Desktop::PluginFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CORVEL_DESKTOP_PLUGIN_FACTORY_IID FILE "corvelmcpconfig.json")
public:
    CorvelMCPServerConfigurationModuleFactory();
    ~CorvelMCPServerConfigurationModuleFactory() override;
};
