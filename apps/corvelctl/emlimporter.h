#pragma once

#include "importer.h"

namespace CorvelCtl
{
// A single message in a .eml file into a mail folder. Any bytes make a message (broken
// headers, unknown charsets and a missing header block included); only an empty file is
// left out.
class EmlImporter : public Importer
{
public:
    QString formatName() const override;
    QStringList fileSuffixes() const override;
    QStringList contentMimeTypes() const override;
    ImportResult import(const QString &path, const Corvel::Collection &collection) override;
};
} // namespace CorvelCtl
