#include "corvelcollectiondeletejob.h"

#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"
#include "corvelwritechecks_p.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Corvel
{
CollectionDeleteJob::CollectionDeleteJob(const Collection &collection, QObject *parent)
    : Job(parent)
    , mCollection(collection)
{
    startLater();
}

CollectionDeleteJob::~CollectionDeleteJob() = default;

void CollectionDeleteJob::doStart()
{
    runInStore([id = mCollection.id()](StoreSession &session) {
        return runWriteTransaction(session, [&](StoreOutcome &out) {
            CollectionTree tree;
            if (!loadCollectionTree(session, tree, out)) {
                return false;
            }
            if (id == 0) {
                out = StoreOutcome::failure(Job::AccessDeniedError, u"The root collection cannot be deleted"_s);
                return false;
            }
            if (!tree.contains(id)) {
                out = collectionNotFound(id);
                return false;
            }
            if (!allows(tree.collection(id), Collection::Right::CanDeleteCollection, out)) {
                return false;
            }
            // Children, items, their index rows and special-folder entries follow by
            // foreign keys and the item trigger.
            QSqlQuery remove;
            if (!session.prepare(remove, u"DELETE FROM collections WHERE id = ?"_s, out)) {
                return false;
            }
            remove.addBindValue(id);
            return session.exec(remove, out);
        });
    });
}
} // namespace Corvel
