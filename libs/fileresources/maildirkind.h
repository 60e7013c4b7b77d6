#pragma once

#include "resourcekind.h"

#include <corvel/corvelitem.h>

#include <mime/mimeenums.h>

namespace FileResources
{
// A Maildir tree (Maildir++ or nested folders, each with cur/, new/ and tmp/). The top
// Maildir is the inbox and the resource's top collection; each folder below it is a child
// collection of its name, and a folder that only holds folders is a collection of folders.
// A mail's flags live in its file name; a flag change is a rename, a move between folders is
// a rename, a new mail is delivered through tmp/, and a delete removes the file (a sync
// program then expunges it on the server, as a delete in a mail program would).
class MaildirKind : public ResourceKind
{
public:
    QString identifier() const override;
    QString typeName() const override;
    QStringList itemMimeTypes() const override;
    QList<Corvel::FolderCollection> collections(const QString &rootPath, const QString &resourceName, bool readOnly,
                                                QStringList &problems) const override;
    QStringList itemFiles(const QString &rootPath, const QString &folderPath, QStringList &problems) const override;
    QStringList watchedFolders(const QString &rootPath,
                               const QList<Corvel::FolderCollection> &collections) const override;
    QString fileKey(const QString &name) const override;
    qint64 maximumFileSize() const override;
    ReadResult read(const QString &name, const QByteArray &bytes) const override;
    std::shared_ptr<const Corvel::WriteBackHandler> writeBackHandler() const override;

    // The store's message flags for a Maildir name's standard letters, and back. Store flags
    // without a letter (keywords) have no place in the name.
    static Corvel::Item::Flags itemFlags(Mime::MaildirFlags flags);
    static Mime::MaildirFlags maildirFlags(const Corvel::Item::Flags &flags);
};
} // namespace FileResources
