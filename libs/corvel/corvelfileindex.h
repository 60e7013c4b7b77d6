#pragma once

#include "corvelcollection.h"
#include "corvelitem.h"
#include "corvelwriteback.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Corvel
{
struct IndexRows;

// A resource whose data lives in files of a folder (a vdir address book, a Maildir tree):
// the folder, its kind and whether clients may write to it.
struct FolderResource
{
    QString identifier;
    QString name;
    QString kind;
    QString path;
    bool readOnly = false;
};

// One collection that a scan found in a folder resource. remoteId is its folder relative to
// the resource's root (empty: the root itself); parentRemoteId the folder of its parent
// collection (empty: the root). The root's collection is the resource's top collection.
struct FolderCollection
{
    QString remoteId;
    QString parentRemoteId;
    QString name;
    QStringList contentMimeTypes;
    Collection::Rights rights;
};

// An item the store holds from a file, with what it recorded of the file.
struct RecordedFile
{
    Item::Id id = -1;
    QString uid;
    FileState state;
};

// One change a scan found, to be applied to the index.
struct FileIndexChange
{
    enum class Kind { Add, Update, Remove };
    Kind kind = Kind::Add;
    Collection::Id collection = -1;
    // Update and Remove: the stored item.
    Item::Id id = -1;
    // Add and Update: the item as read from the file (MIME type, payload, flags).
    Item item;
    // Add and Update: the record's own identifier when the reader knows it already (a UID, a
    // Message-ID; empty: none), which spares the store a parse; null: the store reads it.
    QString uid;
    // Add and Update: the file as read. Update and Remove: `previous` is what the scan saw
    // recorded; the change is skipped when the store recorded something else meanwhile (a
    // write-back of this or another program came first).
    FileState state;
    FileState previous;
    // Add and Update: the item's search index rows when the caller worked them out already
    // (FileIndex::indexRows(), on its own threads); null: the store works them out.
    std::shared_ptr<const IndexRows> indexRows;
};

// The store side of folder resources: their configuration, their collections and the files
// recorded for their items. Synchronous, like AgentManager: each call runs on a store thread
// and waits for it. None of these write any file.
class FileIndex
{
public:
    // Adds the resource (an agent instance with the "Resource" capability, status Idle) and
    // its top collection, empty until the first scan.
    static bool addResource(const FolderResource &resource, const QString &typeName, const QStringList &mimeTypes,
                            QString *errorText);
    // Removes the resource with its collections and their items from the store.
    static bool removeResource(const QString &identifier, QString *errorText);
    static QList<FolderResource> resources(QString *errorText = nullptr);
    static std::optional<FolderResource> resource(const QString &identifier, QString *errorText = nullptr);

    // Makes the resource's collections those of `collections` (by remote id): adds new ones,
    // updates names, types and rights, removes those no longer found (with their items).
    // Fills `ids` with the collection id of each remote id.
    static bool syncCollections(const QString &identifier, const QList<FolderCollection> &collections,
                                QHash<QString, Collection::Id> *ids, QString *errorText);
    // The items of a collection that came from files, with their recorded files.
    static std::optional<QList<RecordedFile>> recordedFiles(Collection::Id collection, QString *errorText);
    // Applies the changes in one write transaction. `skipped` (optional) counts changes left
    // out because the store recorded something else meanwhile.
    static bool apply(const QList<FileIndexChange> &changes, QString *errorText, int *skipped = nullptr);
    // The search index rows of an item as read from a file, for FileIndexChange::indexRows:
    // safe on any thread and without the store, so that a scan parses its files for the
    // indexes while it reads them, ahead of the writing. Null when the item's index works
    // from the item itself.
    static std::shared_ptr<const IndexRows> indexRows(const Item &item);
};
} // namespace Corvel
