#pragma once

#include "corvelitem.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Corvel
{
// What the store recorded of one file that holds an item of a folder resource: its name
// inside the collection's folder, its size, its modification time (nanoseconds since the
// epoch) and a hash of its bytes. A write-back compares it with the file on disk to see
// whether another program changed the file since the store read it.
struct FileState
{
    QString name;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    QByteArray hash;

    bool isNull() const { return name.isEmpty(); }
    bool operator==(const FileState &other) const = default;
};

// Where the items of one collection of a folder resource live on disk.
struct WriteBackTarget
{
    QString resource;
    // The resource's kind ("vdir-contacts", ...): which handler writes its files.
    QString kind;
    // The folder the resource was added with, absolute.
    QString rootPath;
    // The collection's folder relative to rootPath (its remote id); empty for the root itself.
    QString folder;

    QString folderPath() const { return folder.isEmpty() ? rootPath : rootPath + u'/' + folder; }
};

// How a write-back ended. A conflict is a file that another program changed (or removed)
// since the store read it: nothing is written and the store's job fails with ConflictError.
struct WriteBackResult
{
    enum class Status { Done, Conflict, Failed };
    Status status = Status::Done;
    QString errorText;

    bool isOk() const { return status == Status::Done; }
    static WriteBackResult failed(const QString &text) { return {Status::Failed, text}; }
    static WriteBackResult conflict(const QString &text) { return {Status::Conflict, text}; }
};

// Writes the changes of the store's item jobs to the files of one kind of folder resource.
// The jobs call it on their store thread inside their write transaction, after their own
// checks and before the commit: the file is written first, and a failed write rolls the
// whole change back. So a handler must not call back into the store (no jobs, no
// AgentManager), and must leave the file as it was when it fails.
class WriteBackHandler
{
public:
    virtual ~WriteBackHandler();

    virtual QString kind() const = 0;

    // Called before create() with the item that is to become a file of the resource (a new
    // item, or one moved in from elsewhere): may change its payload, which the store then
    // keeps as well (a card without a UID gets one, since other programs skip such files).
    // By default nothing changes.
    virtual void prepareNew(Item &item) const;

    // A new item of the target collection: writes its file and fills `written`.
    virtual WriteBackResult create(const WriteBackTarget &target, const Item &item, FileState &written) const = 0;
    // A changed item (its payload when payloadChanged, else its flags only), whose file the
    // store recorded as `recorded`. Fills `written` (also when nothing needed writing).
    virtual WriteBackResult modify(const WriteBackTarget &target, const Item &item, bool payloadChanged,
                                   const FileState &recorded, FileState &written) const = 0;
    virtual WriteBackResult remove(const WriteBackTarget &target, const FileState &recorded) const = 0;
    // A move between two collections of one resource. Fills `written` with the file in the
    // destination. Moves between resources are a create in one and a remove in the other.
    virtual WriteBackResult move(const WriteBackTarget &from, const WriteBackTarget &to, const Item &item,
                                 const FileState &recorded, FileState &written) const = 0;
};

// The handlers of this process, by kind. A program that writes to the store registers every
// kind it links (FileResources::registerKinds()); a write to a collection of a kind without
// a handler fails instead of leaving the file behind.
void registerWriteBackHandler(std::shared_ptr<const WriteBackHandler> handler);
std::shared_ptr<const WriteBackHandler> writeBackHandler(const QString &kind);
} // namespace Corvel
