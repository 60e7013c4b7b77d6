#include "formatregistry.h"

#include "emlimporter.h"
#include "icsexporter.h"
#include "icsimporter.h"
#include "maildirimporter.h"
#include "mboxexporter.h"
#include "mboximporter.h"
#include "vcardexporter.h"
#include "vcardimporter.h"

namespace CorvelCtl
{
std::vector<std::unique_ptr<Importer>> createImporters()
{
    std::vector<std::unique_ptr<Importer>> importers;
    importers.push_back(std::make_unique<VCardImporter>());
    // A .eml file is one message even when it starts with a "From " line, so the .eml
    // importer comes before the mbox one, which also takes files by their first line.
    importers.push_back(std::make_unique<EmlImporter>());
    importers.push_back(std::make_unique<MboxImporter>());
    importers.push_back(std::make_unique<MaildirImporter>());
    importers.push_back(std::make_unique<IcsImporter>());
    return importers;
}

std::vector<std::unique_ptr<Exporter>> createExporters()
{
    std::vector<std::unique_ptr<Exporter>> exporters;
    exporters.push_back(std::make_unique<VCardExporter>());
    exporters.push_back(std::make_unique<IcsExporter>());
    exporters.push_back(std::make_unique<MboxExporter>());
    return exporters;
}
} // namespace CorvelCtl
