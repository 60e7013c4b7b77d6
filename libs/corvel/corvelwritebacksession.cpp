/*
 * Carries item changes from the database through to files, for collections whose resource has a
 * row in resource_folders. A process-wide registry maps a kind to its handler, and the session
 * looks that handler up for each change. load() has to run first, because the write calls take a
 * collection missing from mTargets as one without files and just return true. A create or modify
 * finds the target, gets its handler, lets it write the file and then stores the resulting
 * FileState in item_files. That stored state goes back to the handler at the next modify, move or
 * remove.
 */
#include "corvelwritebacksession_p.h"

#include "corvelindexer_p.h"
#include "corveljob.h"
#include "corvelrecorduid_p.h"
#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"

#include <QMutex>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// Guards the hash behind handlers(); registration and lookup both take it.
QMutex sHandlersMutex;

// A function-local static exists from the first call on, even one made during static
// initialisation. Hold sHandlersMutex for as long as the returned reference is in use.
QHash<QString, std::shared_ptr<const WriteBackHandler>> &handlers()
{
    static QHash<QString, std::shared_ptr<const WriteBackHandler>> sHandlers;
    return sHandlers;
}
} // namespace

WriteBackHandler::~WriteBackHandler() = default;

// The default leaves the item alone, so prepare() sees an unchanged payload and skips its database
// update.
void WriteBackHandler::prepareNew(Item &item) const
{
    Q_UNUSED(item)
}

// A null handler is ignored. A second handler for the same kind replaces the first, since
// QHash::insert() overwrites.
void registerWriteBackHandler(std::shared_ptr<const WriteBackHandler> handler)
{
    if (!handler) {
        return;
    }
    QMutexLocker lock(&sHandlersMutex);
    handlers().insert(handler->kind(), std::move(handler));
}

// Returns a copy of the shared pointer, so the handler outlives the lock even if another one
// replaces it meanwhile. An unregistered kind gives null, which handlerFor() turns into an error.
std::shared_ptr<const WriteBackHandler> writeBackHandler(const QString &kind)
{
    QMutexLocker lock(&sHandlersMutex);
    return handlers().value(kind);
}

// Keeps only a reference: the StoreSession has to outlive this object.
WriteBackSession::WriteBackSession(StoreSession &session)
    : mSession(session)
{ }

// The inner joins drop collections whose resource has no folder row, and that absence is what
// marks them as not file-backed. Old entries go first, so a failed query leaves the map empty; the
// caller must stop on false, or later writes would pass the files by.
bool WriteBackSession::load(StoreOutcome &out)
{
    mTargets.clear();
    QSqlQuery query;
    if (!mSession.prepare(query,
                          u"SELECT c.id, c.remote_id, r.identifier, f.kind, f.path, f.read_only FROM collections c "
                          "JOIN resource_folders f ON f.resource_id = c.resource_id "
                          "JOIN resources r ON r.id = c.resource_id"_s,
                          out) ||
        !mSession.exec(query, out)) {
        return false;
    }
    while (query.next()) {
        Target target;
        target.target.folder = query.value(1).toString();
        target.target.resource = query.value(2).toString();
        target.target.kind = query.value(3).toString();
        target.target.rootPath = query.value(4).toString();
        target.readOnly = query.value(5).toBool();
        mTargets.insert(query.value(0).toLongLong(), target);
    }
    return true;
}

bool WriteBackSession::handlerFor(const Target &target, std::shared_ptr<const WriteBackHandler> &handler,
                                  StoreOutcome &out) const
{
    // Tested before the lookup, so a read-only resource is reported as such even when its kind has
    // no handler.
    if (target.readOnly) {
        out = StoreOutcome::failure(Job::AccessDeniedError,
                                    u"Resource %1 reads the folder %2 only; it writes no files"_s.arg(
                                        target.target.resource, target.target.rootPath));
        return false;
    }
    handler = writeBackHandler(target.target.kind);
    if (!handler) {
        // Never change the index alone: the file would win at the next scan, silently.
        out = StoreOutcome::failure(Job::AccessDeniedError,
                                    u"This program cannot write the files of resource %1 (kind %2)"_s.arg(
                                        target.target.resource, target.target.kind));
        return false;
    }
    return true;
}

// Turns a handler's result into the bool that the callers chain with &&. A conflict keeps its own
// error code, so it can be told apart from a failed write.
bool WriteBackSession::check(const WriteBackResult &result, StoreOutcome &out) const
{
    switch (result.status) {
    case WriteBackResult::Status::Done:
        return true;
    case WriteBackResult::Status::Conflict:
        out = StoreOutcome::failure(Job::ConflictError, result.errorText);
        return false;
    case WriteBackResult::Status::Failed:
        out = StoreOutcome::failure(Job::DatabaseError, result.errorText);
        return false;
    }
    return false;
}

// Reads the file state stored at the last write. An item without a row is no error: state is then
// a default FileState and the call returns true, so callers test isNull().
bool WriteBackSession::recorded(Item::Id id, FileState &state, StoreOutcome &out)
{
    QSqlQuery query;
    if (!mSession.prepare(query, u"SELECT name, size, mtime, hash FROM item_files WHERE item_id = ?"_s, out)) {
        return false;
    }
    query.addBindValue(id);
    if (!mSession.exec(query, out)) {
        return false;
    }
    state = {};
    if (query.next()) {
        state = {query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toLongLong(),
                 query.value(3).toByteArray()};
    }
    return true;
}

// Makes item_files and items.remote_id agree on the file's name. Call it only after the handler
// succeeded, with the state that it filled in.
bool WriteBackSession::record(Item::Id id, const FileState &state, StoreOutcome &out)
{
    // An update, else an insert: neither needs a savepoint (see FileIndex::apply()).
    QSqlQuery update;
    if (!mSession.prepare(update, u"UPDATE item_files SET name = ?, size = ?, mtime = ?, hash = ? WHERE item_id = ?"_s,
                          out)) {
        return false;
    }
    update.addBindValue(state.name);
    update.addBindValue(state.size);
    update.addBindValue(state.mtimeNs);
    update.addBindValue(state.hash);
    update.addBindValue(id);
    if (!mSession.exec(update, out)) {
        return false;
    }
    // Zero rows means that the item had no file state yet, as after created(). SQLite counts
    // matched rows, so rewriting identical values still gives 1 and skips the insert.
    if (update.numRowsAffected() == 0) {
        QSqlQuery insert;
        if (!mSession.prepare(
                insert, u"INSERT OR IGNORE INTO item_files (item_id, name, size, mtime, hash) VALUES (?, ?, ?, ?, ?)"_s,
                out)) {
            return false;
        }
        insert.addBindValue(id);
        insert.addBindValue(state.name);
        insert.addBindValue(state.size);
        insert.addBindValue(state.mtimeNs);
        insert.addBindValue(state.hash);
        if (!mSession.exec(insert, out)) {
            return false;
        }
    }
    QSqlQuery remoteId;
    if (!mSession.prepare(remoteId, u"UPDATE items SET remote_id = ? WHERE id = ?"_s, out)) {
        return false;
    }
    remoteId.addBindValue(state.name);
    remoteId.addBindValue(id);
    return mSession.exec(remoteId, out);
}

bool WriteBackSession::forget(Item::Id id, StoreOutcome &out)
{
    QSqlQuery query;
    if (!mSession.prepare(query, u"DELETE FROM item_files WHERE item_id = ?"_s, out)) {
        return false;
    }
    query.addBindValue(id);
    return mSession.exec(query, out);
}

// Rebuilds the item from its row, for callers whose own item may lack the payload. Only id, MIME
// type, flags and payload are filled in; a missing row fails with itemNotFound().
bool WriteBackSession::readStored(Item::Id id, Item &item, StoreOutcome &out)
{
    QSqlQuery query;
    if (!mSession.prepare(query, u"SELECT mime_type, flags, payload FROM items WHERE id = ?"_s, out)) {
        return false;
    }
    query.addBindValue(id);
    if (!mSession.exec(query, out)) {
        return false;
    }
    if (!query.next()) {
        out = itemNotFound(id);
        return false;
    }
    item = Item(query.value(0).toString());
    item.setId(id);
    item.setFlags(ItemRows::decodeFlags(query.value(1).toString()));
    item.setPayloadData(query.value(2).toByteArray());
    return true;
}

// Runs before create(), so that the row and the new file hold the same payload. Only a changed
// payload is detected and stored; other edits by the handler reach the file step through item, but
// not the row.
bool WriteBackSession::prepare(const WriteBackHandler &handler, Item &item, StoreOutcome &out)
{
    const QByteArray before = item.payloadData();
    handler.prepareNew(item);
    if (item.payloadData() == before) {
        return true;
    }
    QSqlQuery update;
    if (!mSession.prepare(update, u"UPDATE items SET payload = ?, size = ?, uid = ? WHERE id = ?"_s, out)) {
        return false;
    }
    update.addBindValue(item.payloadData());
    update.addBindValue(item.payloadData().size());
    // The uid is worked out again, as it is derived from the item whose payload just changed.
    update.addBindValue(recordUidValue(recordUid(item)));
    update.addBindValue(item.id());
    if (!mSession.exec(update, out)) {
        return false;
    }
    // The rows of the old payload go before those of the new one are added.
    IndexUpdater index(mSession);
    return index.remove(item.id(), item.mimeType(), out) && index.add(item.id(), item, out);
}

bool WriteBackSession::created(Collection::Id collection, const Item &item, StoreOutcome &out)
{
    const auto it = mTargets.constFind(collection);
    if (it == mTargets.cend()) {
        return true;
    }
    std::shared_ptr<const WriteBackHandler> handler;
    FileState written;
    // The handler may rewrite the payload, so it gets a copy; the caller's item keeps the old one.
    Item prepared = item;
    // The order matters: handlerFor() sets the pointer that the next steps dereference, and
    // record() needs the state that create() fills in. The first failure ends the chain.
    return handlerFor(*it, handler, out) && prepare(*handler, prepared, out) &&
        check(handler->create(it->target, prepared, written), out) && record(item.id(), written, out);
}

// With a recorded file this is a modify(), which gets the old state as well as the new item;
// without one it becomes a create().
bool WriteBackSession::modified(Collection::Id collection, const Item &item, bool payloadChanged, StoreOutcome &out)
{
    const auto it = mTargets.constFind(collection);
    if (it == mTargets.cend()) {
        return true;
    }
    std::shared_ptr<const WriteBackHandler> handler;
    FileState before;
    if (!handlerFor(*it, handler, out) || !recorded(item.id(), before, out)) {
        return false;
    }
    FileState written;
    if (before.isNull()) {
        // An item the store holds without a file of its own (the folder's file was left out,
        // say): the change gives it one.
        Item whole = item;
        // A change of flags alone need not bring the payload along, yet a new file needs all of
        // it, so it is read from the row.
        if (!payloadChanged && !readStored(item.id(), whole, out)) {
            return false;
        }
        // readStored() has replaced the whole item, flags included; the caller's flags are put
        // back on top.
        whole.setFlags(item.flags());
        return prepare(*handler, whole, out) && check(handler->create(it->target, whole, written), out) &&
            record(item.id(), written, out);
    }
    return check(handler->modify(it->target, item, payloadChanged, before, written), out) &&
        record(item.id(), written, out);
}

// Needs the item_files row to find the file, hence the call before the item is deleted. An item
// without a recorded file passes, but only once handlerFor() has accepted the resource.
bool WriteBackSession::removing(Collection::Id collection, Item::Id id, StoreOutcome &out)
{
    const auto it = mTargets.constFind(collection);
    if (it == mTargets.cend()) {
        return true;
    }
    std::shared_ptr<const WriteBackHandler> handler;
    FileState before;
    if (!handlerFor(*it, handler, out) || !recorded(id, before, out)) {
        return false;
    }
    return before.isNull() || check(handler->remove(it->target, before), out);
}

// Either end may lack files. Two folders of one resource use the handler's move(); otherwise the
// move is a create() at the destination, a remove() at the source, or both.
bool WriteBackSession::moved(Collection::Id from, Collection::Id to, const Item &item, StoreOutcome &out)
{
    const auto source = mTargets.constFind(from);
    const auto destination = mTargets.constFind(to);
    if (source == mTargets.cend() && destination == mTargets.cend()) {
        return true;
    }
    FileState before;
    if (!recorded(item.id(), before, out)) {
        return false;
    }
    std::shared_ptr<const WriteBackHandler> sourceHandler;
    std::shared_ptr<const WriteBackHandler> destinationHandler;
    // Both ends are checked before any file is touched, so a read-only source refuses the move
    // before a copy appears at the destination. An end without files leaves its handler null,
    // which the steps below test.
    if ((source != mTargets.cend() && !handlerFor(*source, sourceHandler, out)) ||
        (destination != mTargets.cend() && !handlerFor(*destination, destinationHandler, out))) {
        return false;
    }
    Item whole;
    if (!readStored(item.id(), whole, out)) {
        return false;
    }
    FileState written;
    // Without a recorded file there is nothing to move, so even within one resource that case goes
    // on to create() below.
    if (source != mTargets.cend() && destination != mTargets.cend() &&
        source->target.resource == destination->target.resource && !before.isNull()) {
        return check(sourceHandler->move(source->target, destination->target, whole, before, written), out) &&
            record(item.id(), written, out);
    }
    // Between resources: the new file first, so that a failure leaves the old one.
    if (destinationHandler) {
        if (!prepare(*destinationHandler, whole, out) ||
            !check(destinationHandler->create(destination->target, whole, written), out) ||
            !record(item.id(), written, out)) {
            return false;
        }
    }
    if (sourceHandler && !before.isNull()) {
        const WriteBackResult removed = sourceHandler->remove(source->target, before);
        if (!removed.isOk()) {
            // The old file is still there, so the new one is taken away again to avoid two files
            // for one item. The error reported is that of the first removal. Rows already changed
            // by record() are left to the caller's transaction.
            if (destinationHandler) {
                destinationHandler->remove(destination->target, written);
            }
            return check(removed, out);
        }
    }
    // With a file-backed destination, record() has already overwritten the state. Without one, say
    // on a move from a folder resource to a plain collection, the item has no file any more and
    // its row is deleted.
    return destinationHandler || forget(item.id(), out);
}
} // namespace Corvel
