#pragma once

#include "importer.h"

#include <corvel/corvelcollection.h>

namespace CorvelCtl
{
// A Maildir folder into a mail folder: the messages of cur/ and new/ (tmp/ holds deliveries
// in progress and is left alone), with the flags of a name's ":2," part (S seen, F flagged,
// R answered, P forwarded, D draft, T deleted). Its sub-folders, the ".Name" folders of
// Maildir++ (".A.B" is B inside A) and Maildirs nested in it, become child collections of
// the same names, reused when the collection already has a child of that name.
class MaildirImporter : public Importer
{
public:
    QString formatName() const override;
    QStringList fileSuffixes() const override;
    bool acceptsFolder(const QFileInfo &folder) const override;
    QStringList contentMimeTypes() const override;
    ImportResult import(const QString &path, const Corvel::Collection &collection) override;

private:
    void importFolder(const QString &path, const Corvel::Collection &collection, int depth, ImportResult &result);
    void importMessages(const QString &path, const Corvel::Collection &collection, ImportResult &result);
};
} // namespace CorvelCtl
