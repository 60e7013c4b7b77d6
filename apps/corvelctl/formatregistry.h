#pragma once

#include <memory>
#include <vector>

namespace CorvelCtl
{
class Exporter;
class Importer;

// Every file format corvelctl reads, in the order they are tried for a path. A new format
// adds its importer (and exporter) class in files of its own and one line here.
std::vector<std::unique_ptr<Importer>> createImporters();
std::vector<std::unique_ptr<Exporter>> createExporters();
} // namespace CorvelCtl
