/*
 * Stores a changed item: its flags always, its remote id and payload only when there is something
 * to write. One write transaction reads the current row, tests revision and rights against it,
 * updates it, and brings the index and the write-back files into line. The work runs on a shared
 * copy of the item, which gets the new revision and time and is then copied back into the job.
 */
#include "corvelitemmodifyjob.h"

#include "corvelindexer_p.h"
#include "corvelrecorduid_p.h"
#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"
#include "corvelwritebacksession_p.h"
#include "corvelwritechecks_p.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Corvel
{
ItemModifyJob::ItemModifyJob(const Item &item, QObject *parent)
    : Job(parent)
    , mItem(item)
{
    startLater();
}

ItemModifyJob::~ItemModifyJob() = default;

void ItemModifyJob::doStart()
{
    auto stored = std::make_shared<Item>(mItem);
    runInStore(
        [stored, ignorePayload = mIgnorePayload, checkRevision = mCheckRevision](StoreSession &session) {
            Item &item = *stored;
            QString badFlag;
            if (!ItemRows::validFlags(item.flags(), badFlag)) {
                return StoreOutcome::failure(Job::InvalidRequestError,
                                             u"Invalid flag \"%1\": a flag is a word without spaces"_s.arg(badFlag));
            }
            // Without a payload to write, the size, payload and uid columns and the index rows
            // stay as they are, so an item fetched without its payload can have its flags changed
            // without losing its content.
            const bool writePayload = !ignorePayload && item.hasPayload();
            return runWriteTransaction(session, [&](StoreOutcome &out) {
                // Read inside the transaction: the revision test and the update must see
                // the same row.
                QSqlQuery current;
                if (!session.prepare(current, u"SELECT collection_id, mime_type, revision FROM items WHERE id = ?"_s,
                                     out)) {
                    return false;
                }
                current.addBindValue(item.id());
                if (!session.exec(current, out)) {
                    return false;
                }
                if (!current.next()) {
                    out = itemNotFound(item.id());
                    return false;
                }
                // These three values from the row, not the caller's copy, decide the rights test,
                // the payload's type and the new revision.
                const Collection::Id collectionId = current.value(0).toLongLong();
                const QString mimeType = current.value(1).toString();
                const int revision = current.value(2).toInt();
                current.finish();

                // An item read at revision 3 conflicts when the row is now at 4. An item with
                // revision -1 was not read from the store and skips the test, as does a job with
                // the check turned off.
                if (checkRevision && item.revision() >= 0 && item.revision() != revision) {
                    out = StoreOutcome::failure(Job::ConflictError,
                                                u"Item %1 was changed by someone else meanwhile (now at revision %2, "
                                                "read at %3); read it again"_s.arg(item.id())
                                                    .arg(revision)
                                                    .arg(item.revision()));
                    return false;
                }
                CollectionTree tree;
                if (!loadCollectionTree(session, tree, out) ||
                    !allows(tree.collection(collectionId), Collection::Right::CanChangeItem, out)) {
                    return false;
                }

                const QDateTime now = QDateTime::currentDateTimeUtc();
                // The placeholders are positional: the values bound below must follow the same
                // order and the same conditions as the pieces added here.
                QString sql = u"UPDATE items SET flags = ?, revision = revision + 1, mtime = ?"_s;
                // An empty remote id leaves the stored one in place, so this job cannot clear it.
                if (!item.remoteId().isEmpty()) {
                    sql += u", remote_id = ?"_s;
                }
                if (writePayload) {
                    sql += u", size = ?, payload = ?, uid = ?"_s;
                }
                sql += u" WHERE id = ?"_s;
                QSqlQuery update;
                if (!session.prepare(update, sql, out)) {
                    return false;
                }
                update.addBindValue(ItemRows::encodeFlags(item.flags()));
                update.addBindValue(now.toMSecsSinceEpoch());
                if (!item.remoteId().isEmpty()) {
                    update.addBindValue(item.remoteId());
                }
                if (writePayload) {
                    // The stored type, whatever the caller's copy says.
                    Item typed = item;
                    typed.setMimeType(mimeType);
                    update.addBindValue(item.payloadData().size());
                    update.addBindValue(item.payloadData());
                    update.addBindValue(recordUidValue(recordUid(typed)));
                }
                update.addBindValue(item.id());
                if (!session.exec(update, out)) {
                    return false;
                }
                // From here on the item has the stored type, which the index and the write-back
                // session are then given.
                item.setMimeType(mimeType);
                if (writePayload) {
                    IndexUpdater index(session);
                    // The old index rows go first, so that words or fields no longer in the
                    // payload do not stay behind.
                    if (!index.remove(item.id(), mimeType, out) || !index.add(item.id(), item, out)) {
                        return false;
                    }
                }
                // A folder resource's file follows before the commit.
                WriteBackSession files(session);
                if (!files.load(out) || !files.modified(collectionId, item, writePayload, out)) {
                    return false;
                }
                // Matches the revision + 1 of the UPDATE: a row read at 4 is now at 5, and the
                // returned item can be modified again without a conflict.
                item.setRevision(revision + 1);
                item.setModificationTime(now);
                // A parent with the right id is kept, along with any details the caller fetched; a
                // wrong or missing one is replaced by a collection with only its id.
                if (item.parentCollection().id() != collectionId) {
                    item.setParentCollection(Collection(collectionId));
                }
                return true;
            });
        },
        [this, stored] { mItem = *stored; });
}
} // namespace Corvel
