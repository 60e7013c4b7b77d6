/*
 * Looks up the collection registered for a mail role and hands it to the job. The role is read
 * when doStart() runs, so it has to be set before then.
 */
#include "corvelspecialmailcollectionsrequestjob.h"

#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// The keys of special_collections.type.
QString typeKey(SpecialMailCollections::Type type)
{
    // These strings are matched against stored rows, so changing one would miss the rows already
    // written under it.
    switch (type) {
    case SpecialMailCollections::Inbox:
        return u"inbox"_s;
    case SpecialMailCollections::Outbox:
        return u"outbox"_s;
    case SpecialMailCollections::SentMail:
        return u"sent-mail"_s;
    case SpecialMailCollections::Trash:
        return u"trash"_s;
    case SpecialMailCollections::Drafts:
        return u"drafts"_s;
    case SpecialMailCollections::Templates:
        return u"templates"_s;
    }
    return {};
}
} // namespace

SpecialMailCollectionsRequestJob::SpecialMailCollectionsRequestJob(QObject *parent)
    : Job(parent)
{
    startLater();
}

SpecialMailCollectionsRequestJob::~SpecialMailCollectionsRequestJob() = default;

void SpecialMailCollectionsRequestJob::requestDefaultCollection(SpecialMailCollections::Type type)
{
    mType = type;
}

void SpecialMailCollectionsRequestJob::doStart()
{
    // Shared by both lambdas, so the store work fills it without touching the job.
    auto found = std::make_shared<Collection>();
    runInStore(
        [found, key = typeKey(mType)](StoreSession &session) {
            StoreOutcome out;
            QSqlQuery query;
            if (!session.prepare(query, u"SELECT collection_id FROM special_collections WHERE type = ?"_s, out)) {
                return out;
            }
            query.addBindValue(key);
            // With no row for the role, *found stays a default Collection.
            if (!session.exec(query, out) || !query.next()) {
                return out;
            }
            const Collection::Id id = query.value(0).toLongLong();
            // Ends the SELECT before the tree is loaded; the id is read first because finish()
            // gives up the current row.
            query.finish();
            CollectionTree tree;
            // An id that the tree lacks also leaves *found as it was.
            if (loadCollectionTree(session, tree, out) && tree.byId.contains(id)) {
                *found = tree.byId.value(id);
            }
            return out;
        },
        [this, found] { mCollection = *found; });
}
} // namespace Corvel
