/*
 * Keeps the database rows of folder resources, their collections, and the file recorded for each
 * item. Each operation on the store passes a closure to runSync(), and finish() turns the
 * StoreOutcome into a bool and an error text; the writing ones run their statements inside
 * runWriteTransaction(). A resource has to be added before syncCollections() can find it. The ids
 * that call hands out are the collections recordedFiles() and apply() work on, and the states
 * recordedFiles() returns are what apply() compares as `previous` before it changes or removes an
 * item.
 */
#include "corvelfileindex.h"

#include "corvelindexer_p.h"
#include "corvelitemreader_p.h"
#include "corveljob.h"
#include "corvelrecorduid_p.h"
#include "corvelstoreengine_p.h"
#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"
#include "corvelsyncrun_p.h"

#include <QDateTime>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// As the item create job's bulk writes.
constexpr int BulkCacheKiB = -65536;
// SQLite's own default for wal_autocheckpoint, which apply() puts back after its batch.
constexpr int DefaultCheckpointPages = 1000;
// From this many changes in one call, apply() submits a checkpoint once the batch has succeeded:
// 255 changes submit none, 256 do.
constexpr qsizetype BulkChanges = 256;

// The text is assigned on success too, so it replaces what an earlier call left in the caller's
// string. A null errorText is allowed.
bool finish(const StoreOutcome &outcome, QString *errorText)
{
    if (errorText) {
        *errorText = outcome.errorText;
    }
    return outcome.isOk();
}

// A null QString would be bound as SQL NULL, while addResource() writes the top collection's
// remote id as ''. This keeps both spellings of "no remote id" the same in the column.
QVariant remoteIdValue(const QString &remoteId)
{
    return remoteId.isNull() ? QVariant(u""_s) : QVariant(remoteId);
}

// The join makes a resource without a resource_folders row count as not found, so removeResource()
// and syncCollections() cannot touch a resource of another sort. `id` is written only on success.
bool resourceRowId(StoreSession &session, const QString &identifier, qint64 &id, StoreOutcome &out)
{
    QSqlQuery query;
    if (!session.prepare(query,
                         u"SELECT r.id FROM resources r JOIN resource_folders f ON f.resource_id = r.id "
                         "WHERE r.identifier = ?"_s,
                         out)) {
        return false;
    }
    query.addBindValue(identifier);
    if (!session.exec(query, out)) {
        return false;
    }
    if (!query.next()) {
        out = StoreOutcome::failure(Job::NotFoundError, u"No folder resource \"%1\""_s.arg(identifier));
        return false;
    }
    id = query.value(0).toLongLong();
    return true;
}

// A null identifier lists every folder resource; any other value, the empty string included,
// filters by it. No match is not an error here, the result just stays empty.
bool readResources(StoreSession &session, const QString &identifier, QList<FolderResource> &result, StoreOutcome &out)
{
    QString sql = u"SELECT r.identifier, r.name, f.kind, f.path, f.read_only FROM resource_folders f "
                  "JOIN resources r ON r.id = f.resource_id"_s;
    if (!identifier.isNull()) {
        sql += u" WHERE r.identifier = ?"_s;
    }
    sql += u" ORDER BY r.identifier"_s;
    QSqlQuery query;
    if (!session.prepare(query, sql, out)) {
        return false;
    }
    if (!identifier.isNull()) {
        query.addBindValue(identifier);
    }
    if (!session.exec(query, out)) {
        return false;
    }
    while (query.next()) {
        result.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                       query.value(3).toString(), query.value(4).toBool()});
    }
    return true;
}

// The recorded file of an item, or a null state when there is none.
bool recordedState(StoreSession &session, QSqlQuery &query, Item::Id id, FileState &state, StoreOutcome &out)
{
    // Sets only the item id. The collection at position 1 must already be bound by the caller.
    query.bindValue(0, id);
    if (!session.exec(query, out)) {
        return false;
    }
    // Cleared first, so that an item without a matching row reads as null instead of keeping what
    // the caller passed in.
    state = {};
    if (query.next()) {
        state = {query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toLongLong(),
                 query.value(3).toByteArray()};
    }
    query.finish();
    return true;
}
} // namespace

// Writes the resource, its folder row and its top collection in one transaction, the later two
// keyed by the row id of the first. The folder row is what resourceRowId() and readResources()
// join on, so a resource without it would not be found again.
bool FileIndex::addResource(const FolderResource &resource, const QString &typeName, const QStringList &mimeTypes,
                            QString *errorText)
{
    const StoreOutcome outcome = runSync([&](StoreSession &session) {
        return runWriteTransaction(session, [&](StoreOutcome &out) {
            QSqlQuery insert;
            if (!session.prepare(insert,
                                 u"INSERT INTO resources (identifier, name, type, type_name, capabilities, mime_types) "
                                 "VALUES (?, ?, ?, ?, 'Resource', ?)"_s,
                                 out)) {
                return false;
            }
            insert.addBindValue(resource.identifier);
            insert.addBindValue(notNull(resource.name));
            insert.addBindValue(resource.kind);
            insert.addBindValue(notNull(typeName));
            insert.addBindValue(mimeTypes.join(u','));
            if (!session.exec(insert, out)) {
                return false;
            }
            // Taken before the next insert: SQLite keeps the last row id per connection, not per
            // statement.
            const qint64 resourceId = insert.lastInsertId().toLongLong();
            QSqlQuery folder;
            if (!session.prepare(folder,
                                 u"INSERT INTO resource_folders (resource_id, kind, path, read_only) "
                                 "VALUES (?, ?, ?, ?)"_s,
                                 out)) {
                return false;
            }
            folder.addBindValue(resourceId);
            folder.addBindValue(resource.kind);
            folder.addBindValue(resource.path);
            folder.addBindValue(resource.readOnly);
            if (!session.exec(folder, out)) {
                return false;
            }
            // The top collection stands for the folder itself until a scan knows better.
            QSqlQuery top;
            // The NULL parent and the '' remote id mark this row as the top collection;
            // syncCollections() looks it up under the empty key and hangs other collections below
            // it. Its rights are 0 until a sync brings others.
            if (!session.prepare(top,
                                 u"INSERT INTO collections (parent_id, resource_id, name, content_mime_types, rights, "
                                 "remote_id) VALUES (NULL, ?, ?, ?, 0, '')"_s,
                                 out)) {
                return false;
            }
            top.addBindValue(resourceId);
            top.addBindValue(notNull(resource.name));
            top.addBindValue(mimeTypes.join(u','));
            return session.exec(top, out);
        });
    });
    return finish(outcome, errorText);
}

// The row is looked up first, so an unknown identifier fails with NotFoundError; the DELETE alone
// would match nothing and report success.
bool FileIndex::removeResource(const QString &identifier, QString *errorText)
{
    const StoreOutcome outcome = runSync([&](StoreSession &session) {
        return runWriteTransaction(session, [&](StoreOutcome &out) {
            qint64 id = -1;
            if (!resourceRowId(session, identifier, id, out)) {
                return false;
            }
            // Collections, items and their index rows follow (foreign keys and triggers).
            QSqlQuery remove;
            if (!session.prepare(remove, u"DELETE FROM resources WHERE id = ?"_s, out)) {
                return false;
            }
            remove.addBindValue(id);
            return session.exec(remove, out);
        });
    });
    return finish(outcome, errorText);
}

// An empty list can mean that there are no resources or that reading failed; only errorText tells
// the two apart.
QList<FolderResource> FileIndex::resources(QString *errorText)
{
    QList<FolderResource> result;
    finish(runSync([&](StoreSession &session) {
               StoreOutcome out;
               readResources(session, QString(), result, out);
               return out;
           }),
           errorText);
    return result;
}

// Gives nullopt for an unknown identifier as well as for a failed read. The unknown one is not
// reported as an error, unlike in removeResource().
std::optional<FolderResource> FileIndex::resource(const QString &identifier, QString *errorText)
{
    QList<FolderResource> result;
    const bool ok = finish(runSync([&](StoreSession &session) {
                               StoreOutcome out;
                               // A null identifier would make readResources() list everything, and
                               // the first resource of all would come back as the one asked for.
                               readResources(session, notNull(identifier), result, out);
                               return out;
                           }),
                           errorText);
    if (!ok || result.isEmpty()) {
        return std::nullopt;
    }
    return result.constFirst();
}

// Brings the collection rows in line with the list: present rows are read into a hash by remote
// id, listed collections are inserted or updated, and rows the list does not name are deleted,
// except the top one. On success `ids` is replaced by the ids of the listed collections and of the
// top one when it has a row; on failure it is left alone.
bool FileIndex::syncCollections(const QString &identifier, const QList<FolderCollection> &collections,
                                QHash<QString, Collection::Id> *ids, QString *errorText)
{
    QHash<QString, Collection::Id> found;
    const StoreOutcome outcome = runSync([&](StoreSession &session) {
        return runWriteTransaction(session, [&](StoreOutcome &out) {
            qint64 resourceId = -1;
            if (!resourceRowId(session, identifier, resourceId, out)) {
                return false;
            }
            struct Row
            {
                Collection::Id id;
                QVariant parent;
                QString name;
                QString types;
                int rights;
            };
            QHash<QString, Row> existing;
            QSqlQuery read;
            if (!session.prepare(read,
                                 u"SELECT id, remote_id, parent_id, name, content_mime_types, rights FROM collections "
                                 "WHERE resource_id = ?"_s,
                                 out)) {
                return false;
            }
            read.addBindValue(resourceId);
            if (!session.exec(read, out)) {
                return false;
            }
            while (read.next()) {
                // Keyed by remote id, with the top collection under the empty string. A NULL
                // remote id lands on the same key, since a null QString equals an empty one.
                existing.insert(read.value(1).toString(),
                                {read.value(0).toLongLong(), read.value(2), read.value(3).toString(),
                                 read.value(4).toString(), read.value(5).toInt()});
            }
            read.finish();

            QSqlQuery insert;
            QSqlQuery update;
            if (!session.prepare(insert,
                                 u"INSERT INTO collections (parent_id, resource_id, name, content_mime_types, rights, "
                                 "remote_id) VALUES (?, ?, ?, ?, ?, ?)"_s,
                                 out) ||
                !session.prepare(update,
                                 u"UPDATE collections SET parent_id = ?, name = ?, content_mime_types = ?, rights = ? "
                                 "WHERE id = ?"_s,
                                 out)) {
                return false;
            }
            // Parents before their children: the root first, then by depth.
            QList<FolderCollection> ordered = collections;
            // The depth is the number of slashes: the top collection sorts as -1, "work" as 0,
            // "work/old" as 1. A child finds its parent's id in `found` only when the parent has
            // been through the loop before it. The stable sort keeps the caller's order within one
            // depth.
            std::stable_sort(ordered.begin(), ordered.end(), [](const FolderCollection &a, const FolderCollection &b) {
                return (a.remoteId.isEmpty() ? -1 : a.remoteId.count(u'/')) <
                    (b.remoteId.isEmpty() ? -1 : b.remoteId.count(u'/'));
            });
            for (const FolderCollection &collection : std::as_const(ordered)) {
                // The top collection has no parent. Any other takes the id its parent got earlier
                // in this loop, and when the parent has not come by, the id of the top row read
                // from the database.
                const QVariant parent = collection.remoteId.isEmpty()
                    ? QVariant()
                    : QVariant(found.value(collection.parentRemoteId, existing.value(u""_s).id));
                const QString types = collection.contentMimeTypes.join(u',');
                const auto it = existing.constFind(collection.remoteId);
                if (it == existing.cend()) {
                    insert.bindValue(0, parent);
                    insert.bindValue(1, resourceId);
                    insert.bindValue(2, notNull(collection.name));
                    insert.bindValue(3, types);
                    insert.bindValue(4, int(collection.rights));
                    insert.bindValue(5, remoteIdValue(collection.remoteId));
                    if (!session.exec(insert, out)) {
                        return false;
                    }
                    found.insert(collection.remoteId, insert.lastInsertId().toLongLong());
                    continue;
                }
                // Entered before the comparison, because unchanged rows must be in `found` too:
                // the deletion below takes every row missing from it for a folder that went away.
                found.insert(collection.remoteId, it->id);
                // NULL is checked apart from the numbers, since toLongLong() turns it into 0 and
                // would hide the difference between no parent and an id.
                const bool sameParent = parent.isNull()
                    ? it->parent.isNull()
                    : (!it->parent.isNull() && it->parent.toLongLong() == parent.toLongLong());
                // Nothing is written for an unchanged row, so a sync that finds the same folders
                // as last time runs no update at all.
                if (sameParent && it->name == collection.name && it->types == types &&
                    it->rights == int(collection.rights)) {
                    continue;
                }
                update.bindValue(0, parent);
                update.bindValue(1, notNull(collection.name));
                update.bindValue(2, types);
                update.bindValue(3, int(collection.rights));
                update.bindValue(4, it->id);
                if (!session.exec(update, out)) {
                    return false;
                }
            }
            // Folders that went away take their items out of the index; the top collection
            // stays whatever the scan found.
            QSqlQuery remove;
            if (!session.prepare(remove, u"DELETE FROM collections WHERE id = ?"_s, out)) {
                return false;
            }
            // The hash gives the rows in no particular order, so a child may come after its
            // parent. Deleting an id that is already gone matches no row and is not an error.
            for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
                if (it.key().isEmpty() || found.contains(it.key())) {
                    continue;
                }
                remove.bindValue(0, it->id);
                if (!session.exec(remove, out)) {
                    return false;
                }
            }
            // The list need not name the top collection; the caller still gets its id, under the
            // empty remote id.
            if (!found.contains(u""_s) && existing.contains(u""_s)) {
                found.insert(u""_s, existing.value(u""_s).id);
            }
            return true;
        });
    });
    if (outcome.isOk() && ids) {
        *ids = found;
    }
    return finish(outcome, errorText);
}

// Reads the UIDs into a hash by item id first, then the files, and joins the two in memory. An
// item without a UID gets a null string. An empty list means that the collection has no recorded
// files, nullopt that reading them failed.
std::optional<QList<RecordedFile>> FileIndex::recordedFiles(Collection::Id collection, QString *errorText)
{
    QList<RecordedFile> result;
    const StoreOutcome outcome = runSync([&](StoreSession &session) {
        StoreOutcome out;
        // The UIDs come from their own index: an item's uid column lies behind its payload in
        // the row, so reading it with the files would read every payload of the collection,
        // which is most of the time of a rescan that finds nothing changed.
        QSqlQuery uids;
        if (!session.prepare(uids, u"SELECT id, uid FROM items WHERE collection_id = ? AND uid IS NOT NULL"_s, out)) {
            return out;
        }
        uids.addBindValue(collection);
        if (!session.exec(uids, out)) {
            return out;
        }
        QHash<Item::Id, QString> uidOf;
        while (uids.next()) {
            uidOf.insert(uids.value(0).toLongLong(), uids.value(1).toString());
        }
        QSqlQuery query;
        if (!session.prepare(query,
                             u"SELECT f.item_id, f.name, f.size, f.mtime, f.hash FROM items i "
                             "JOIN item_files f ON f.item_id = i.id WHERE i.collection_id = ?"_s,
                             out)) {
            return out;
        }
        query.addBindValue(collection);
        if (!session.exec(query, out)) {
            return out;
        }
        while (query.next()) {
            const Item::Id id = query.value(0).toLongLong();
            result.append({id,
                           uidOf.value(id),
                           {query.value(1).toString(), query.value(2).toLongLong(), query.value(3).toLongLong(),
                            query.value(4).toByteArray()}});
        }
        return out;
    });
    if (!finish(outcome, errorText)) {
        return std::nullopt;
    }
    return result;
}

// The result can be handed to apply() as the indexRows of a change, which then does not parse that
// item again.
std::shared_ptr<const IndexRows> FileIndex::indexRows(const Item &item)
{
    return extractIndexRows(item);
}

// Works through the changes in one write transaction. An Add is passed over when its collection
// already has a file of that name; an update or a removal goes through only while the recorded
// file still equals the change's `previous`, so a change worked out from an older scan does not
// overwrite what was written since. Changes passed over are counted in `skipped` and are not
// errors.
bool FileIndex::apply(const QList<FileIndexChange> &changes, QString *errorText, int *skipped)
{
    int skippedCount = 0;
    const StoreOutcome outcome = runSync([&](StoreSession &session) {
        // Parsing for the indexes runs ahead of the writing, on every core.
        Item::List items;
        items.reserve(changes.size());
        // Each change gets an entry, because extractor.rows(i) is later asked by the position of
        // the change. When change 1 of 0, 1, 2 brought its own rows, an empty Item holds its place
        // and rows(2) still belongs to change 2.
        for (const FileIndexChange &change : changes) {
            // Rows the caller brought need no second parse.
            items.append(change.indexRows ? Item() : change.item);
        }
        IndexExtractor extractor(items);
        // A scan's batches follow each other: a cache that holds a batch's pages, and the
        // write-ahead log copied back once at the end (checkpoint()) rather than after
        // every few batches.
        StoreOutcome ignored;
        // SQLite reads a negative cache size as KiB, so this one is 64 MiB. These settings only
        // affect speed, so their outcome is kept apart from the batch's.
        session.run(u"PRAGMA cache_size = %1"_s.arg(BulkCacheKiB), ignored);
        session.run(u"PRAGMA wal_autocheckpoint = 0"_s, ignored);
        // The settings stay with the connection after this call, so they are put back on every way
        // out. The guard runs once the return value is there, which is after the transaction has
        // ended.
        const auto restore = qScopeGuard([&] {
            session.run(u"PRAGMA cache_size = %1"_s.arg(StoreSession::CacheSize), ignored);
            session.run(u"PRAGMA wal_autocheckpoint = %1"_s.arg(DefaultCheckpointPages), ignored);
        });
        return runWriteTransaction(session, [&](StoreOutcome &out) {
            QSqlQuery byName;
            QSqlQuery state;
            QSqlQuery insert;
            QSqlQuery update;
            QSqlQuery oldType;
            QSqlQuery remove;
            QSqlQuery record;
            QSqlQuery rerecord;
            // A name identifies a file only within its collection: files called "a.vcf" in two
            // folders are two items, so byName asks for both values.
            if (!session.prepare(byName,
                                 u"SELECT f.item_id FROM item_files f JOIN items i ON i.id = f.item_id "
                                 "WHERE f.name = ? AND i.collection_id = ?"_s,
                                 out) ||
                // The item's file as recorded, while the item is still in the collection the scan
                // saw it in: a move keeps the file's name, size and time, so those alone would
                // let a scan of the old folder remove the item that was just moved out of it.
                !session.prepare(state,
                                 u"SELECT f.name, f.size, f.mtime, f.hash FROM item_files f "
                                 "JOIN items i ON i.id = f.item_id WHERE f.item_id = ? AND i.collection_id = ?"_s,
                                 out) ||
                !session.prepare(
                    insert,
                    u"INSERT INTO items (collection_id, mime_type, remote_id, revision, flags, mtime, size, "
                    "payload, uid) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?)"_s,
                    out) ||
                !session.prepare(update,
                                 u"UPDATE items SET mime_type = ?, remote_id = ?, revision = revision + 1, flags = ?, "
                                 "mtime = ?, size = ?, payload = ?, uid = ? WHERE id = ?"_s,
                                 out) ||
                !session.prepare(oldType, u"SELECT mime_type FROM items WHERE id = ?"_s, out) ||
                !session.prepare(remove, u"DELETE FROM items WHERE id IN (SELECT value FROM json_each(?))"_s, out) ||
                // Neither may need to undo part of itself (no REPLACE, no possible conflict): such a
                // statement opens a savepoint, at which the full-text indexes write out their
                // pending rows, which made a scan three times slower.
                !session.prepare(record,
                                 u"INSERT OR IGNORE INTO item_files (item_id, name, size, mtime, hash) "
                                 "VALUES (?, ?, ?, ?, ?)"_s,
                                 out) ||
                !session.prepare(rerecord,
                                 u"UPDATE item_files SET name = ?, size = ?, mtime = ?, hash = ? WHERE item_id = ?"_s,
                                 out)) {
                return false;
            }
            IndexUpdater index(session);
            // One time for the whole batch. It says when the item was written to the store; the
            // file's own time goes into item_files.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // Removed in one statement: the index rows go with them through triggers, and each
            // statement with triggers makes the full-text indexes write out their pending rows.
            QList<qint64> removed;
            // For an item inserted just now. A conflicting row would be passed over without an
            // error, so an item that already has its file recorded must go through rerecordFile().
            auto recordFile = [&](Item::Id id, const FileState &file) {
                record.bindValue(0, id);
                record.bindValue(1, file.name);
                record.bindValue(2, file.size);
                record.bindValue(3, file.mtimeNs);
                record.bindValue(4, file.hash);
                return session.exec(record, out);
            };
            // Needs an existing row, which recordedState() has found by then; without one the
            // update would change nothing and still succeed.
            auto rerecordFile = [&](Item::Id id, const FileState &file) {
                rerecord.bindValue(0, file.name);
                rerecord.bindValue(1, file.size);
                rerecord.bindValue(2, file.mtimeNs);
                rerecord.bindValue(3, file.hash);
                rerecord.bindValue(4, id);
                return session.exec(rerecord, out);
            };
            for (qsizetype i = 0; i < changes.size(); ++i) {
                const FileIndexChange &change = changes[i];
                // A copy, since the caller's list is const and the item takes its database id
                // before it is indexed.
                Item item = change.item;
                if (change.kind == FileIndexChange::Kind::Add) {
                    byName.bindValue(0, change.state.name);
                    byName.bindValue(1, change.collection);
                    if (!session.exec(byName, out)) {
                        return false;
                    }
                    // Rows written earlier in this transaction count as well, so of two Adds with
                    // the same name and collection in one batch the second is skipped.
                    const bool known = byName.next();
                    byName.finish();
                    if (known) {
                        ++skippedCount;
                        continue;
                    }
                    const IndexRows *rows = change.indexRows ? change.indexRows.get() : extractor.rows(i);
                    insert.bindValue(0, change.collection);
                    insert.bindValue(1, item.mimeType());
                    // The remote id of an item is the name of its file; the update below writes it
                    // anew, so it follows a renamed file.
                    insert.bindValue(2, change.state.name);
                    insert.bindValue(3, ItemRows::encodeFlags(item.flags()));
                    insert.bindValue(4, now);
                    insert.bindValue(5, item.payloadData().size());
                    insert.bindValue(6, item.payloadData());
                    // A UID the caller gives wins, even an empty one. Only a null one is worked
                    // out from the item and its index rows.
                    insert.bindValue(7, recordUidValue(change.uid.isNull() ? recordUid(item, rows) : change.uid));
                    if (!session.exec(insert, out)) {
                        return false;
                    }
                    // Read before index.add(), whose own inserts on this connection could change
                    // the last row id.
                    const Item::Id id = insert.lastInsertId().toLongLong();
                    item.setId(id);
                    if (!index.add(id, item, out, rows) || !recordFile(id, change.state)) {
                        return false;
                    }
                    continue;
                }
                FileState current;
                state.bindValue(1, change.collection);
                if (!recordedState(session, state, change.id, current, out)) {
                    return false;
                }
                // A null state means that the item is gone, has no recorded file or now lies in
                // another collection. Otherwise the record must be the one the scan started from:
                // with a size of 120 in `previous` and 140 recorded, the item was written in
                // between and this change is out of date.
                if (current.isNull() || current != change.previous) {
                    ++skippedCount;
                    continue;
                }
                if (change.kind == FileIndexChange::Kind::Remove) {
                    // The row stays until the loop is done, so an Add of the same name and
                    // collection in this batch still finds it and is skipped, whichever of the two
                    // comes first.
                    removed.append(change.id);
                    continue;
                }
                // Read before the update overwrites it: the old index rows have to be removed
                // under the type they were made for, which may differ from the item's type now.
                oldType.bindValue(0, change.id);
                if (!session.exec(oldType, out)) {
                    return false;
                }
                const QString previousType = oldType.next() ? oldType.value(0).toString() : QString();
                oldType.finish();
                const IndexRows *rows = change.indexRows ? change.indexRows.get() : extractor.rows(i);
                item.setId(change.id);
                update.bindValue(0, item.mimeType());
                update.bindValue(1, change.state.name);
                update.bindValue(2, ItemRows::encodeFlags(item.flags()));
                update.bindValue(3, now);
                update.bindValue(4, item.payloadData().size());
                update.bindValue(5, item.payloadData());
                update.bindValue(6, recordUidValue(change.uid.isNull() ? recordUid(item, rows) : change.uid));
                update.bindValue(7, change.id);
                // The old index rows go before the new ones are added under the same id. The first
                // step that fails ends the batch, with its error in `out`.
                if (!session.exec(update, out) || !index.remove(change.id, previousType, out) ||
                    !index.add(change.id, item, out, rows) || !rerecordFile(change.id, change.state)) {
                    return false;
                }
            }
            if (!removed.isEmpty()) {
                // The ids are bound as a single value that json_each() takes apart, so one
                // prepared statement serves any number of them.
                remove.bindValue(0, idArray(removed));
                if (!session.exec(remove, out)) {
                    return false;
                }
            }
            // What the indexes gathered over the batch (the mail words) goes in with it.
            return index.finish(out);
        });
    });
    // Counts the changes handed in, skipped ones included.
    if (outcome.isOk() && changes.size() >= BulkChanges) {
        // The write-ahead log goes back into the database beside the next batch, as after
        // a bulk import; passive, it never waits for a writer.
        StoreEngine::instance().submit([] {
            // The task captures nothing, as it may run after apply() has returned. Its outcome is
            // dropped: the batch is committed by then, and a checkpoint that does not get through
            // leaves the pages in the log, where they remain readable.
            StoreSession &checkpointer = StoreSession::current();
            StoreOutcome out;
            if (checkpointer.ensureOpen(out)) {
                checkpointer.run(u"PRAGMA wal_checkpoint(PASSIVE)"_s, out);
            }
        });
    }
    if (skipped) {
        *skipped = skippedCount;
    }
    return finish(outcome, errorText);
}
} // namespace Corvel
