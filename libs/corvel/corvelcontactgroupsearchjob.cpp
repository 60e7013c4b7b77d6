#include "corvelcontactgroupsearchjob.h"

#include "corvelcontactindex_p.h"
#include "corvelitemreader_p.h"
#include "corvelstoresession_p.h"

namespace Corvel
{
ContactGroupSearchJob::ContactGroupSearchJob(QObject *parent)
    : Job(parent)
{
    startLater();
}

ContactGroupSearchJob::~ContactGroupSearchJob() = default;

void ContactGroupSearchJob::setQuery(Criterion criterion, const QString &value, Match match)
{
    Q_UNUSED(criterion) // the name is the one criterion there is
    mValue = value;
    mMatch = match;
}

void ContactGroupSearchJob::setLimit(int limit)
{
    mLimit = limit;
}

QList<Contacts::ContactGroup> ContactGroupSearchJob::contactGroups() const
{
    QList<Contacts::ContactGroup> result;
    for (const Item &item : mItems) {
        if (item.hasPayload<Contacts::ContactGroup>()) {
            result.append(item.payload<Contacts::ContactGroup>());
        }
    }
    return result;
}

void ContactGroupSearchJob::doStart()
{
    auto found = std::make_shared<Item::List>();
    runInStore(
        [found, match = ContactSearchJob::Match(int(mMatch)), value = mValue, limit = mLimit](StoreSession &session) {
            StoreOutcome out;
            ItemFetchScope scope;
            scope.fetchFullPayload();
            ItemReader reader(session, scope);
            searchContactItems(reader, Contacts::ContactGroup::mimeType(), ContactSearchJob::Criterion::Name, match,
                               value, limit, *found, out);
            return out;
        },
        [this, found] { mItems = std::move(*found); });
}
} // namespace Corvel
