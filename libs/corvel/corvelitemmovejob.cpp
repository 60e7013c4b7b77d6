/*
 * Moves a list of items into one destination collection within a single write transaction on a
 * store thread. doStart() gives that thread a shared copy of the list, where each item in turn is
 * looked up, checked against the rights of both collections and updated. The copy replaces the
 * job's own list only on success, so after a failure items() still returns what the caller passed
 * in.
 */
#include "corvelitemmovejob.h"

#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"
#include "corvelwritebacksession_p.h"
#include "corvelwritechecks_p.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Corvel
{
ItemMoveJob::ItemMoveJob(const Item &item, const Collection &destination, QObject *parent)
    : ItemMoveJob(Item::List{item}, destination, parent)
{ }

ItemMoveJob::ItemMoveJob(const Item::List &items, const Collection &destination, QObject *parent)
    : Job(parent)
    , mItems(items)
    , mDestination(destination)
{
    startLater();
}

ItemMoveJob::~ItemMoveJob() = default;

void ItemMoveJob::doStart()
{
    auto moved = std::make_shared<Item::List>(mItems);
    runInStore(
        [moved, destinationId = mDestination.id()](StoreSession &session) {
            return runWriteTransaction(session, [&](StoreOutcome &out) {
                CollectionTree tree;
                WriteBackSession files(session);
                if (!loadCollectionTree(session, tree, out) || !files.load(out)) {
                    return false;
                }
                QSqlQuery current;
                QSqlQuery update;
                if (!session.prepare(current, u"SELECT collection_id, mime_type FROM items WHERE id = ?"_s, out) ||
                    !session.prepare(update,
                                     u"UPDATE items SET collection_id = ?, revision = revision + 1, mtime = ? "
                                     "WHERE id = ?"_s,
                                     out)) {
                    return false;
                }
                // One time for the whole move, so the rows and the returned items agree.
                const QDateTime now = QDateTime::currentDateTimeUtc();
                for (Item &item : *moved) {
                    current.bindValue(0, item.id());
                    if (!session.exec(current, out)) {
                        return false;
                    }
                    if (!current.next()) {
                        // One unknown id fails the whole move, including items already updated in
                        // this loop.
                        out = itemNotFound(item.id());
                        return false;
                    }
                    const Collection::Id sourceId = current.value(0).toLongLong();
                    const QString mimeType = current.value(1).toString();
                    current.finish();
                    // Judged by the stored MIME type, not the caller's. This comes before the
                    // same-collection test, so a destination that refuses the type fails the job
                    // even for an item already there.
                    if (!mayHoldNewItem(tree, destinationId, mimeType, false, out)) {
                        return false;
                    }
                    // No delete right is needed here, and revision and modification time stay.
                    if (sourceId == destinationId) {
                        continue;
                    }
                    if (!allows(tree.collection(sourceId), Collection::Right::CanDeleteItem, out)) {
                        return false;
                    }
                    update.bindValue(0, destinationId);
                    update.bindValue(1, now.toMSecsSinceEpoch());
                    update.bindValue(2, item.id());
                    if (!session.exec(update, out)) {
                        return false;
                    }
                    if (!files.moved(sourceId, destinationId, item, out)) {
                        return false;
                    }
                    item.setParentCollection(tree.collection(destinationId));
                    item.setModificationTime(now);
                    // Follows the increment in the SQL: 4 becomes 5, while a negative revision
                    // stays as it is.
                    if (item.revision() >= 0) {
                        item.setRevision(item.revision() + 1);
                    }
                }
                return true;
            });
        },
        [this, moved] { mItems = std::move(*moved); });
}
} // namespace Corvel
