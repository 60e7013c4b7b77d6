#pragma once

#include "importer.h"

namespace CorvelCtl
{
// .vcf files with any number of cards (vCard 2.1, 3.0, 4.0) into an address book. All good
// cards of a file go to the store in one bulk job; a broken card is left out whole.
class VCardImporter : public Importer
{
public:
    QString formatName() const override;
    QStringList fileSuffixes() const override;
    QStringList contentMimeTypes() const override;
    ImportResult import(const QString &path, const Corvel::Collection &collection) override;
};
} // namespace CorvelCtl
