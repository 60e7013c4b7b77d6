#include "importer.h"

#include <QFileInfo>

namespace CorvelCtl
{
Importer::~Importer() = default;

bool Importer::acceptsFile(const QFileInfo &file) const
{
    return fileSuffixes().contains(file.suffix().toLower());
}

bool Importer::acceptsFolder(const QFileInfo &) const
{
    return false;
}
} // namespace CorvelCtl
