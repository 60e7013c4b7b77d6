/*
 * Runs a contact search in the store and delivers its matches in one of two ways. The setters only
 * keep the query; doStart() copies it into the closure for runInStore(), so the search works on
 * values of its own. With a visitor set, matches go straight to it and items() stays empty.
 * Otherwise they gather in a list that becomes mItems, from which contacts() reads.
 */
#include "corvelcontactsearchjob.h"

#include "corvelcontactindex_p.h"
#include "corvelitemreader_p.h"
#include "corvelmimetypes_p.h"
#include "corvelstoresession_p.h"

namespace Corvel
{
ContactSearchJob::ContactSearchJob(QObject *parent)
    : Job(parent)
{
    mScope.fetchFullPayload();
    startLater();
}

ContactSearchJob::~ContactSearchJob() = default;

void ContactSearchJob::setQuery(Criterion criterion, const QString &value, Match match)
{
    mCriterion = criterion;
    mValue = value;
    mMatch = match;
}

void ContactSearchJob::setSummaryVisitor(SummaryVisitor visitor)
{
    mVisitor = std::move(visitor);
}

void ContactSearchJob::setLimit(int limit)
{
    mLimit = limit;
}

QList<Contacts::Addressee> ContactSearchJob::contacts() const
{
    QList<Contacts::Addressee> result;
    for (const Item &item : mItems) {
        if (item.hasPayload<Contacts::Addressee>()) {
            result.append(item.payload<Contacts::Addressee>());
        }
    }
    return result;
}

void ContactSearchJob::doStart()
{
    if (mVisitor) {
        runInStore([criterion = mCriterion, match = mMatch, value = mValue, limit = mLimit,
                    visitor = mVisitor](StoreSession &session) {
            StoreOutcome out;
            visitContactSummaries(session, criterion, match, value, limit, visitor, out);
            return out;
        });
        return;
    }
    // Shared by both closures, so the list lives on after doStart() returns. The search fills it
    // without touching the job; mItems is set only in the second closure.
    auto found = std::make_shared<Item::List>();
    runInStore(
        [found, criterion = mCriterion, match = mMatch, value = mValue, limit = mLimit,
         scope = mScope](StoreSession &session) {
            StoreOutcome out;
            ItemReader reader(session, scope);
            searchContactItems(reader, MimeTypes::contact(), criterion, match, value, limit, *found, out);
            return out;
        },
        [this, found] { mItems = std::move(*found); });
}
} // namespace Corvel
