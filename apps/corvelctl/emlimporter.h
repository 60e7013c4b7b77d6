#pragma once

#include "importer.h"

namespace CorvelCtl
{
// A single message in a .eml file into a mail folder. Any bytes make a message (broken
// headers, unknown charsets and a missing header block included); an empty file is left out,
// and so is a file cut off inside the message's header block or multipart body, by the rule
// that judges the last message of an mbox file (mailcutoff.h).
class EmlImporter : public Importer
{
public:
    QString formatName() const override;
    QStringList fileSuffixes() const override;
    QStringList contentMimeTypes() const override;
    ImportResult import(const QString &path, const Corvel::Collection &collection) override;
};
} // namespace CorvelCtl
