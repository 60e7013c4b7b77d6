#include "corvelmcpserverconfigurationmodulefactory.h"

#include "corvelmcpserverconfigurationmodule.h"

#include <desktop/desktoptranslation.h>

using namespace Qt::StringLiterals;

CorvelMCPServerConfigurationModuleFactory::CorvelMCPServerConfigurationModuleFactory()
{
    // The settings application knows nothing of our catalogue; the module's texts need it.
    Desktop::installTranslationCatalogue(u"corvelmcpprotocol"_s);
    registerPlugin<CorvelMCPServerConfigurationModule>();
}

CorvelMCPServerConfigurationModuleFactory::~CorvelMCPServerConfigurationModuleFactory() = default;
