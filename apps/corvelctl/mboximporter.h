#pragma once

#include "importer.h"

namespace CorvelCtl
{
// The messages of an mbox file into a mail folder: a file named .mbox or .mbx, or any other
// file that starts with a "From " line. Messages are split as Mime::MboxReader splits them,
// so a "From " line in a body does not cut a message in two. A last message cut off in its
// header block or multipart body is left out and reported at its line; one whose last line
// merely lacks its line end is stored as it is, with a warning at its line (mailcutoff.h, the
// rule for .eml files too). The others are stored.
class MboxImporter : public Importer
{
public:
    QString formatName() const override;
    QStringList fileSuffixes() const override;
    bool acceptsFile(const QFileInfo &file) const override;
    QStringList contentMimeTypes() const override;
    ImportResult import(const QString &path, const Corvel::Collection &collection) override;
};
} // namespace CorvelCtl
