#include "corvelrecursiveitemfetchjob.h"

#include "corvelcontactindex_p.h"
#include "corvelitemreader_p.h"
#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"

using namespace Qt::StringLiterals;

namespace Corvel
{
RecursiveItemFetchJob::RecursiveItemFetchJob(const Collection &collection, const QStringList &mimeTypes,
                                             QObject *parent)
    : Job(parent)
    , mCollection(collection)
    , mMimeTypes(mimeTypes)
{ }

RecursiveItemFetchJob::~RecursiveItemFetchJob() = default;

void RecursiveItemFetchJob::setContactSummaryVisitor(ContactSearchJob::SummaryVisitor visitor)
{
    mVisitor = std::move(visitor);
}

void RecursiveItemFetchJob::doStart()
{
    if (mVisitor) {
        runInStore([start = mCollection, visitor = mVisitor](StoreSession &session) {
            StoreOutcome out;
            CollectionTree tree;
            if (!loadCollectionTreeAt(session, start, tree, out)) {
                return out;
            }
            const QSet<Collection::Id> below = tree.subtree(start.id());
            visitContactSummariesIn(session, QList<Collection::Id>(below.cbegin(), below.cend()), visitor, out);
            return out;
        });
        return;
    }
    auto found = std::make_shared<Item::List>();
    runInStore(
        [found, start = mCollection, mimeTypes = mMimeTypes, scope = mScope](StoreSession &session) {
            StoreOutcome out;
            QStringList conditions;
            QVariantList binds;
            CollectionTree tree;
            if (!loadCollectionTreeAt(session, start, tree, out)) {
                return out;
            }
            // Named collection by collection, so that the (collection, MIME type) index
            // serves the listing also from the root. The ids come from that index alone and
            // the rows are read in id order by their key: ordering the selected rows
            // themselves would make SQLite sort every payload of the listing.
            const QSet<Collection::Id> below = tree.subtree(start.id());
            conditions << u"collection_id IN (SELECT value FROM json_each(?))"_s;
            binds << idArray(QList<qint64>(below.cbegin(), below.cend()));
            if (!mimeTypes.isEmpty()) {
                conditions << u"mime_type IN (SELECT value FROM json_each(?))"_s;
                binds << stringArray(mimeTypes);
            }
            const QString where = u"i.id IN (SELECT id FROM items WHERE "_s + conditions.join(u" AND "_s) + u')';
            ItemReader reader(session, scope);
            reader.readWhere(where, binds, *found, out);
            return out;
        },
        [this, found] { mItems = std::move(*found); });
}
} // namespace Corvel
