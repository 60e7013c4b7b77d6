#include "formatregistry.h"

#include "vcardexporter.h"
#include "vcardimporter.h"

namespace CorvelCtl
{
std::vector<std::unique_ptr<Importer>> createImporters()
{
    std::vector<std::unique_ptr<Importer>> importers;
    importers.push_back(std::make_unique<VCardImporter>());
    return importers;
}

std::vector<std::unique_ptr<Exporter>> createExporters()
{
    std::vector<std::unique_ptr<Exporter>> exporters;
    exporters.push_back(std::make_unique<VCardExporter>());
    return exporters;
}
} // namespace CorvelCtl
