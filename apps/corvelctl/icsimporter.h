#pragma once

#include "importer.h"

namespace CorvelCtl
{
// .ics files (one or several VCALENDARs, or bare components) into calendars: one item per
// UID, holding the master with its overrides and the time zones they use. Events, to-dos
// and journal entries each go to the target collection when it takes their kind, else to
// the first calendar of the same resource that does. A component that does not read is
// reported with its line and left out; the rest of the file is still imported.
class IcsImporter : public Importer
{
public:
    QString formatName() const override;
    QStringList fileSuffixes() const override;
    QStringList contentMimeTypes() const override;
    ImportResult import(const QString &path, const Corvel::Collection &collection) override;
};
} // namespace CorvelCtl
