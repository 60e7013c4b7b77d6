/*
 * Deletes a list of items in a single write transaction. For each item it looks up the collection
 * in the stored row, tests that collection's rights, tells the write-back session and then deletes
 * the row. A false return at any step gives up the whole list, with the reason in out.
 */
#include "corvelitemdeletejob.h"

#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"
#include "corvelwritebacksession_p.h"
#include "corvelwritechecks_p.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Corvel
{
ItemDeleteJob::ItemDeleteJob(const Item &item, QObject *parent)
    : ItemDeleteJob(Item::List{item}, parent)
{ }

ItemDeleteJob::ItemDeleteJob(const Item::List &items, QObject *parent)
    : Job(parent)
    , mItems(items)
{
    startLater();
}

ItemDeleteJob::~ItemDeleteJob() = default;

void ItemDeleteJob::doStart()
{
    // The work gets its own copy of the list, so it does not read the job's members while it runs.
    runInStore([items = mItems](StoreSession &session) {
        return runWriteTransaction(session, [&](StoreOutcome &out) {
            CollectionTree tree;
            WriteBackSession files(session);
            QSqlQuery current;
            QSqlQuery remove;
            if (!loadCollectionTree(session, tree, out) ||
                !session.prepare(current, u"SELECT collection_id FROM items WHERE id = ?"_s, out) ||
                !session.prepare(remove, u"DELETE FROM items WHERE id = ?"_s, out) || !files.load(out)) {
                return false;
            }
            // An id listed twice fails the job: the first pass deletes its row, so the second
            // finds none.
            for (const Item &item : items) {
                current.bindValue(0, item.id());
                if (!session.exec(current, out)) {
                    return false;
                }
                if (!current.next()) {
                    out = itemNotFound(item.id());
                    return false;
                }
                // The collection comes from the stored row, since the caller's item may carry an
                // outdated parent or none.
                const Collection::Id collectionId = current.value(0).toLongLong();
                // Ends this result before the prepared statement is bound again for the next item.
                current.finish();
                if (!allows(tree.collection(collectionId), Collection::Right::CanDeleteItem, out)) {
                    return false;
                }
                if (!files.removing(collectionId, item.id(), out)) {
                    return false;
                }
                // The index rows go with the item (foreign keys and a trigger).
                remove.bindValue(0, item.id());
                if (!session.exec(remove, out)) {
                    return false;
                }
            }
            return true;
        });
    });
}
} // namespace Corvel
