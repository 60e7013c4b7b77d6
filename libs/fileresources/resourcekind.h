#pragma once

#include <corvel/corvelfileindex.h>
#include <corvel/corvelitem.h>
#include <corvel/corvelwriteback.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace FileResources
{
// What a kind read from one item file: the item (MIME type, payload, flags), or a problem
// that keeps the file out of the index (named in the resource's status message).
struct ReadResult
{
    Corvel::Item item;
    // The record's identifier (UID, Message-ID); empty when it has none.
    QString uid;
    QString problem;

    bool isOk() const { return problem.isEmpty(); }
};

// One kind of folder resource (a vdir address book, a Maildir tree). The scanner and the
// watcher drive it; it says how the folder is laid out, how a file reads, and which
// write-back handler writes the store's changes to the files. Its calls may run on any
// thread, several at once.
class ResourceKind
{
public:
    virtual ~ResourceKind();

    // The name in `corvelctl resource add KIND` and in the store ("vdir-contacts").
    virtual QString identifier() const = 0;
    // The resource type's name that listings show.
    virtual QString typeName() const = 0;
    // The MIME types of the items it holds.
    virtual QStringList itemMimeTypes() const = 0;

    // The collections found under rootPath, the root's own first (remote id empty, the name
    // resourceName). Problems of the layout go to `problems` for the status message.
    virtual QList<Corvel::FolderCollection> collections(const QString &rootPath, const QString &resourceName,
                                                        bool readOnly, QStringList &problems) const = 0;
    // The item files of one collection's folder, as names relative to it; files it leaves
    // out for a reason the user should know of go to `problems`.
    virtual QStringList itemFiles(const QString &rootPath, const QString &folderPath, QStringList &problems) const = 0;
    // The folders whose entries the watcher follows (absolute paths): by default the root
    // and the folder of each collection.
    virtual QStringList watchedFolders(const QString &rootPath,
                                       const QList<Corvel::FolderCollection> &collections) const;
    // What identifies an item's file when other programs rename it (a Maildir name changes
    // with its flags); by default the name itself.
    virtual QString fileKey(const QString &name) const;
    // Files larger than this are left out unread.
    virtual qint64 maximumFileSize() const;
    // Reads one file's bytes (never empty: the scanner reports empty files itself).
    virtual ReadResult read(const QString &name, const QByteArray &bytes) const = 0;

    virtual std::shared_ptr<const Corvel::WriteBackHandler> writeBackHandler() const = 0;
};

// The kinds this program knows.
class KindRegistry
{
public:
    static void add(std::shared_ptr<const ResourceKind> kind);
    static std::shared_ptr<const ResourceKind> find(const QString &identifier);
    static QStringList identifiers();
};

// Registers the kinds of this library and their write-back handlers with the store. Every
// program that writes to the store calls it once at start.
void registerKinds();
} // namespace FileResources
