/*
 * Validates a new collection and inserts it as a row of the collections table. The constructor
 * schedules doStart(), which hands runInStore() two lambdas: the first checks the request and
 * writes the row, the second copies the result into mCollection. Checks that need no database come
 * first; parent, rights, resource and sibling name are checked inside the transaction that also
 * inserts. The first check that fails decides the error.
 */
#include "corvelcollectioncreatejob.h"

#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"
#include "corvelwritechecks_p.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
bool validMimeType(const QString &type)
{
    // Stored comma-separated: a type is one token with a slash, no commas, no blanks.
    return type.contains(u'/') &&
        std::none_of(type.cbegin(), type.cend(), [](QChar c) { return c == u',' || c.isSpace(); });
}
} // namespace

CollectionCreateJob::CollectionCreateJob(const Collection &collection, QObject *parent)
    : Job(parent)
    , mCollection(collection)
{
    startLater();
}

CollectionCreateJob::~CollectionCreateJob() = default;

void CollectionCreateJob::doStart()
{
    // The store lambda fills in this copy, not mCollection, so collection() gives the requested
    // values until the last lambda runs.
    auto created = std::make_shared<Collection>(mCollection);
    // mIgnoreRights is copied at this point: setIgnoreCollectionRights() has no effect on a job
    // that has already started.
    runInStore(
        [created, ignoreRights = mIgnoreRights](StoreSession &session) {
            Collection &collection = *created;
            // Trimmed for the test alone: a name of blanks is refused, while " Work " is stored
            // with its blanks.
            if (collection.name().trimmed().isEmpty()) {
                return StoreOutcome::failure(Job::InvalidRequestError, u"A collection needs a name"_s);
            }
            for (const QString &type : collection.contentMimeTypes()) {
                // "text/calendar" passes; "calendar" fails for want of a slash and "text/a,b" for
                // its comma, which would read back as two types. An empty list is accepted.
                if (!validMimeType(type)) {
                    return StoreOutcome::failure(Job::InvalidRequestError,
                                                 u"Invalid content MIME type \"%1\""_s.arg(type));
                }
            }
            return runWriteTransaction(session, [&](StoreOutcome &out) {
                CollectionTree tree;
                if (!loadCollectionTree(session, tree, out)) {
                    return false;
                }
                // For a top folder the caller must set Collection::root(): with no parent set, the
                // id is -1 and not 0.
                const Collection::Id parentId = collection.parentCollection().id();
                if (!tree.contains(parentId)) {
                    out = collectionNotFound(parentId);
                    return false;
                }
                const Collection parent = tree.collection(parentId);
                // Ignoring rights skips this check alone; the checks below still apply.
                if (!ignoreRights && !allows(parent, Collection::Right::CanCreateCollection, out)) {
                    return false;
                }
                // Below another collection, a resource set by the caller is dropped for the
                // parent's.
                const QString resource = parentId == 0 ? collection.resource() : parent.resource();
                if (resource.isEmpty()) {
                    out = StoreOutcome::failure(Job::InvalidRequestError,
                                                u"A top-level collection must name its resource"_s);
                    return false;
                }
                // The resource is compared too, as top folders of different resources share the
                // root: two resources may each have a "Contacts" there. The comparison is
                // case-sensitive, so "Work" and "work" do not clash.
                for (Collection::Id sibling : tree.children.value(parentId)) {
                    const Collection other = tree.byId.value(sibling);
                    if (other.name() == collection.name() && other.resource() == resource) {
                        out = StoreOutcome::failure(Job::InvalidRequestError,
                                                    u"Collection %1 already holds a collection named \"%2\""_s.arg(
                                                        describe(parent), collection.name()));
                        return false;
                    }
                }
                QSqlQuery resourceRow;
                // The LEFT JOIN keeps a resource that has no resource_folders row, with false in
                // the second column. So no row at all means that the resource does not exist.
                if (!session.prepare(resourceRow,
                                     u"SELECT r.id, f.resource_id IS NOT NULL FROM resources r "
                                     "LEFT JOIN resource_folders f ON f.resource_id = r.id WHERE r.identifier = ?"_s,
                                     out)) {
                    return false;
                }
                resourceRow.addBindValue(resource);
                if (!session.exec(resourceRow, out)) {
                    return false;
                }
                if (!resourceRow.next()) {
                    out = StoreOutcome::failure(Job::NotFoundError, u"Resource %1 does not exist"_s.arg(resource));
                    return false;
                }
                const qint64 resourceId = resourceRow.value(0).toLongLong();
                // A folder resource's collections are its folders, found by its scans: a
                // collection of the store's own there would have no folder to write to.
                if (resourceRow.value(1).toBool()) {
                    out = StoreOutcome::failure(Job::AccessDeniedError,
                                                u"The collections of resource %1 are the folders of its files; "
                                                "make a folder there instead"_s.arg(resource));
                    return false;
                }
                resourceRow.finish();

                QSqlQuery insert;
                if (!session.prepare(
                        insert,
                        u"INSERT INTO collections (parent_id, resource_id, name, display_name, "
                        "content_mime_types, rights, is_virtual, remote_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                        out)) {
                    return false;
                }
                // A top folder is stored with a NULL parent, not with 0.
                insert.addBindValue(parentId == 0 ? QVariant() : QVariant(parentId));
                insert.addBindValue(resourceId);
                insert.addBindValue(notNull(collection.name()));
                // displayName() falls back to the name; store only a name of its own.
                insert.addBindValue(collection.displayName() == collection.name() ? u""_s : collection.displayName());
                insert.addBindValue(notNull(collection.contentMimeTypes().join(u',')));
                insert.addBindValue(int(collection.rights()));
                insert.addBindValue(collection.isVirtual());
                insert.addBindValue(collection.remoteId().isEmpty() ? QVariant() : QVariant(collection.remoteId()));
                if (!session.exec(insert, out)) {
                    return false;
                }
                // Brings the copy in line with the row: the new id, the resource worked out above
                // and a parent cut down to its id, even if the caller gave a filled one.
                collection.setId(insert.lastInsertId().toLongLong());
                collection.setResource(resource);
                collection.setParentCollection(Collection(parentId));
                return true;
            });
        },
        [this, created] { mCollection = *created; });
}
} // namespace Corvel
