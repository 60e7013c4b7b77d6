#pragma once

#include "resourcekind.h"

namespace FileResources
{
// A vdir: a folder with one item per file, named with the kind's suffix. The folder's own
// files form the resource's top collection; each subfolder (one level down, not hidden)
// that holds such files, or a `displayname` file, is a collection of its own, named by the
// first line of that file or else by the folder's name. That is the layout of the common
// sync programs ("a folder of address books"), and a single address book is just a folder.
class VdirKind : public ResourceKind
{
public:
    QList<Corvel::FolderCollection> collections(const QString &rootPath, const QString &resourceName, bool readOnly,
                                                QStringList &problems) const override;
    QStringList itemFiles(const QString &rootPath, const QString &folderPath, QStringList &problems) const override;
    // Every subfolder too: one that a sync program has just made holds no files yet, and
    // becomes a collection when they arrive.
    QStringList watchedFolders(const QString &rootPath,
                               const QList<Corvel::FolderCollection> &collections) const override;
    std::shared_ptr<const Corvel::WriteBackHandler> writeBackHandler() const override;

    // The suffix of the item files, with its dot (".vcf").
    virtual QString suffix() const = 0;
    // The suffix of files of the other vdir kind, to tell a user who named the wrong kind.
    virtual QString otherSuffix() const = 0;
    // The file's bytes for an item (its payload as the store keeps it) and its UID.
    virtual QByteArray fileBytes(const Corvel::Item &item, QString &uid) const = 0;
    // Gives a record without a UID one (other programs skip such files).
    virtual void addMissingUid(Corvel::Item &item) const = 0;
};

class VdirContactsKind : public VdirKind
{
public:
    QString identifier() const override;
    QString typeName() const override;
    QStringList itemMimeTypes() const override;
    ReadResult read(const QString &name, const QByteArray &bytes) const override;
    QString suffix() const override;
    QString otherSuffix() const override;
    QByteArray fileBytes(const Corvel::Item &item, QString &uid) const override;
    void addMissingUid(Corvel::Item &item) const override;
};

class VdirCalendarKind : public VdirKind
{
public:
    QString identifier() const override;
    QString typeName() const override;
    QStringList itemMimeTypes() const override;
    ReadResult read(const QString &name, const QByteArray &bytes) const override;
    QString suffix() const override;
    QString otherSuffix() const override;
    QByteArray fileBytes(const Corvel::Item &item, QString &uid) const override;
    void addMissingUid(Corvel::Item &item) const override;
};
} // namespace FileResources
