#include "corvelcollectionfetchjob.h"

#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"

namespace Corvel
{
namespace
{
bool holdsAnyOf(const Collection &collection, const QStringList &mimeTypes)
{
    const QStringList own = collection.contentMimeTypes();
    return std::any_of(mimeTypes.cbegin(), mimeTypes.cend(),
                       [&own](const QString &type) { return own.contains(type); });
}

Collection::List select(const CollectionTree &tree, const Collection &start, CollectionFetchJob::Type type,
                        const CollectionFetchScope &scope)
{
    Collection::List candidates;
    if (type == CollectionFetchJob::Base) {
        candidates.append(tree.collection(start.id()));
    } else if (type == CollectionFetchJob::FirstLevel) {
        for (Collection::Id id : tree.children.value(start.id())) {
            candidates.append(tree.byId.value(id));
        }
    } else {
        const QSet<Collection::Id> below = tree.subtree(start.id());
        for (const Collection &collection : tree.ordered) {
            if (collection.id() != start.id() && below.contains(collection.id())) {
                candidates.append(collection);
            }
        }
    }

    const QStringList mimeTypes = scope.contentMimeTypes();
    const QString resource = scope.resource();
    if (mimeTypes.isEmpty() && resource.isEmpty()) {
        return candidates;
    }
    // A matching collection keeps the folders above it among the candidates, so that a
    // caller can still build paths such as "Local Folders/Archives".
    QSet<Collection::Id> keep;
    for (const Collection &collection : std::as_const(candidates)) {
        const bool matches = (mimeTypes.isEmpty() || holdsAnyOf(collection, mimeTypes)) &&
            (resource.isEmpty() || collection.resource() == resource);
        if (!matches) {
            continue;
        }
        Collection::Id id = collection.id();
        for (qsizetype guard = 0; id != 0 && !keep.contains(id) && guard <= tree.byId.size(); ++guard) {
            keep.insert(id);
            id = tree.collection(id).parentCollection().id();
        }
    }
    Collection::List result;
    for (const Collection &collection : std::as_const(candidates)) {
        if (keep.contains(collection.id())) {
            result.append(collection);
        }
    }
    return result;
}
} // namespace

CollectionFetchJob::CollectionFetchJob(const Collection &collection, Type type, QObject *parent)
    : Job(parent)
    , mCollection(collection)
    , mType(type)
{
    startLater();
}

CollectionFetchJob::~CollectionFetchJob() = default;

void CollectionFetchJob::doStart()
{
    auto found = std::make_shared<Collection::List>();
    runInStore(
        [found, start = mCollection, type = mType, scope = mScope](StoreSession &session) {
            StoreOutcome out;
            CollectionTree tree;
            if (!loadCollectionTreeAt(session, start, tree, out)) {
                return out;
            }
            *found = select(tree, start, type, scope);
            return out;
        },
        [this, found] { mCollections = std::move(*found); });
}
} // namespace Corvel
