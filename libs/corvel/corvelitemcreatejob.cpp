#include "corvelitemcreatejob.h"

#include "corvelindexer_p.h"
#include "corvelrecorduid_p.h"
#include "corvelsqlitestatement_p.h"
#include "corvelstoreengine_p.h"
#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"
#include "corvelwritebacksession_p.h"
#include "corvelwritechecks_p.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// How often a long import looks whether its job was killed.
constexpr qsizetype CancelCheckInterval = 512;
// Writes of this many items count as bulk; their cache, in KiB (negative: SQLite's unit).
constexpr qsizetype BulkItems = 256;
constexpr int BulkCacheKiB = -65536;
constexpr int DefaultCheckpointPages = 1000;
} // namespace

ItemCreateJob::ItemCreateJob(const Item &item, const Collection &collection, QObject *parent)
    : ItemCreateJob(Item::List{item}, collection, parent)
{ }

ItemCreateJob::ItemCreateJob(const Item::List &items, const Collection &collection, QObject *parent)
    : Job(parent)
    , mItems(items)
    , mCollection(collection)
    , mOutcomes(items.size(), Outcome::Created)
{
    startLater();
}

ItemCreateJob::~ItemCreateJob() = default;

Item ItemCreateJob::item() const
{
    return mItems.value(0);
}

void ItemCreateJob::doStart()
{
    auto stored = std::make_shared<Item::List>(mItems);
    auto outcomes = std::make_shared<QList<Outcome>>(mItems.size(), Outcome::Created);
    runInStore(
        [stored, outcomes, collectionId = mCollection.id(), ignoreRights = mIgnoreRights,
         duplicates = mDuplicates](StoreSession &session) {
            StoreOutcome out;
            CollectionTree tree;
            if (!loadCollectionTree(session, tree, out)) {
                return out;
            }
            QSet<QString> checkedTypes;
            for (const Item &item : std::as_const(*stored)) {
                QString badFlag;
                if (!ItemRows::validFlags(item.flags(), badFlag)) {
                    return StoreOutcome::failure(
                        Job::InvalidRequestError,
                        u"Invalid flag \"%1\": a flag is a word without spaces"_s.arg(badFlag));
                }
                if (!checkedTypes.contains(item.mimeType())) {
                    if (!mayHoldNewItem(tree, collectionId, item.mimeType(), ignoreRights, out)) {
                        return out;
                    }
                    checkedTypes.insert(item.mimeType());
                }
            }
            if (stored->isEmpty()) {
                // Still report a collection that cannot take items at all.
                return tree.contains(collectionId) && collectionId > 0 ? out : collectionNotFound(collectionId);
            }

            const Collection parent = tree.collection(collectionId);
            // Parsing for the indexes starts now, on every core, and runs ahead of the writing.
            IndexExtractor extractor(*stored);
            const QDateTime now = QDateTime::currentDateTimeUtc();
            // A bulk write touches more pages than the default cache holds: SQLite would write
            // pages out to the journal mid-way and again at the commit. And its commit would
            // copy the whole batch from the journal into the database before the next batch
            // can start; a store thread of its own does that instead, beside the next batch.
            // Both settings last for this job only.
            const bool bulk = stored->size() >= BulkItems;
            StoreOutcome ignored;
            if (bulk) {
                session.run(u"PRAGMA cache_size = %1"_s.arg(BulkCacheKiB), ignored);
                session.run(u"PRAGMA wal_autocheckpoint = 0"_s, ignored);
            }
            const auto restore = qScopeGuard([&] {
                if (bulk) {
                    session.run(u"PRAGMA cache_size = %1"_s.arg(StoreSession::CacheSize), ignored);
                    session.run(u"PRAGMA wal_autocheckpoint = %1"_s.arg(DefaultCheckpointPages), ignored);
                }
            });
            const StoreOutcome written = runWriteTransaction(session, [&](StoreOutcome &out) {
                // The statements of every item on SQLite's own interface, the payload bound in
                // place: a bulk import runs them thousands of times a second.
                SqliteStatement insert(session);
                if (!insert.prepare(u"INSERT INTO items (collection_id, mime_type, remote_id, revision, flags, "
                                    "mtime, size, payload, uid) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?)"_s,
                                    out)) {
                    return false;
                }
                // The stored copies of a record, oldest first, each with whether its bytes are
                // the new item's: one look-up in the (collection, uid) index, and the bytes are
                // compared by SQLite without being copied out.
                SqliteStatement find(session);
                QSqlQuery update;
                if (duplicates != DuplicatePolicy::Keep &&
                    !find.prepare(u"SELECT id, revision, payload IS ? FROM items "
                                  "WHERE collection_id = ? AND uid = ? AND mime_type = ? ORDER BY id"_s,
                                  out)) {
                    return false;
                }
                if (duplicates == DuplicatePolicy::Update &&
                    !session.prepare(update,
                                     u"UPDATE items SET revision = revision + 1, mtime = ?, size = ?, payload = ? "
                                     "WHERE id = ?"_s,
                                     out)) {
                    return false;
                }
                IndexUpdater index(session);
                // Items of a folder resource go to their files before the commit.
                WriteBackSession files(session);
                if (!files.load(out)) {
                    return false;
                }
                for (qsizetype i = 0; i < stored->size(); ++i) {
                    if (i % CancelCheckInterval == 0 && session.isCanceled()) {
                        return false;
                    }
                    Item &item = (*stored)[i];
                    const QByteArray payload = item.payloadData();
                    // Rows worked out on this thread when the extractor has none (a single
                    // item): the identifier and the index share one parse.
                    std::shared_ptr<const IndexRows> ownRows;
                    const IndexRows *rows = extractor.rows(i);
                    if (!rows) {
                        ownRows = extractIndexRows(item);
                        rows = ownRows.get();
                    }
                    const QString uid = recordUid(item, rows);

                    if (duplicates != DuplicatePolicy::Keep && !uid.isEmpty()) {
                        find.addBindBytesView(payload);
                        find.addBindValue(qint64(collectionId));
                        find.addBindValue(uid);
                        find.addBindValue(item.mimeType());
                        Item::Id oldest = -1;
                        int oldestRevision = 0;
                        Item::Id same = -1;
                        while (find.next(out)) {
                            if (oldest < 0) {
                                oldest = find.int64(0);
                                oldestRevision = int(find.int64(1));
                            }
                            if (find.int64(2) != 0) {
                                same = find.int64(0);
                                break;
                            }
                        }
                        find.reset();
                        if (!out.isOk()) {
                            return false;
                        }
                        if (same >= 0) {
                            item.setId(same);
                            item.setParentCollection(parent);
                            (*outcomes)[i] = Outcome::Skipped;
                            continue;
                        }
                        if (duplicates == DuplicatePolicy::Update && oldest >= 0) {
                            update.bindValue(0, now.toMSecsSinceEpoch());
                            update.bindValue(1, payload.size());
                            update.bindValue(2, payload);
                            update.bindValue(3, oldest);
                            if (!session.exec(update, out) || !index.remove(oldest, item.mimeType(), out) ||
                                !index.add(oldest, item, out, rows)) {
                                return false;
                            }
                            item.setId(oldest);
                            if (!files.modified(collectionId, item, true, out)) {
                                return false;
                            }
                            item.setRevision(oldestRevision + 1);
                            item.setModificationTime(now);
                            item.setParentCollection(parent);
                            (*outcomes)[i] = Outcome::Updated;
                            continue;
                        }
                    }

                    insert.addBindValue(qint64(collectionId));
                    insert.addBindValue(item.mimeType());
                    insert.addBindValue(item.remoteId().isEmpty() ? QVariant() : QVariant(item.remoteId()));
                    insert.addBindValue(ItemRows::encodeFlags(item.flags()));
                    insert.addBindValue(qint64(now.toMSecsSinceEpoch()));
                    insert.addBindValue(qint64(payload.size()));
                    insert.addBindBytesView(payload);
                    insert.addBindValue(recordUidValue(uid));
                    if (!insert.run(out)) {
                        return false;
                    }
                    const Item::Id id = sqlite3_last_insert_rowid(session.handle());
                    item.setId(id);
                    if (!index.add(id, item, out, rows) || !files.created(collectionId, item, out)) {
                        return false;
                    }
                    item.setRevision(0);
                    item.setModificationTime(now);
                    item.setParentCollection(parent);
                }
                return index.finish(out);
            });
            if (bulk && written.isOk()) {
                StoreEngine::instance().submit([] {
                    StoreSession &checkpointer = StoreSession::current();
                    const StoreSession::Work held(checkpointer);
                    StoreOutcome out;
                    // Passive: it never waits for a writer and leaves what it cannot copy yet.
                    if (checkpointer.ensureOpen(out)) {
                        checkpointer.run(u"PRAGMA wal_checkpoint(PASSIVE)"_s, out);
                    }
                });
            }
            return written;
        },
        [this, stored, outcomes] {
            mItems = std::move(*stored);
            mOutcomes = std::move(*outcomes);
        });
}
} // namespace Corvel
