#include "corvelcontactgroupexpandjob.h"

#include "corvelcontactindex_p.h"
#include "corvelitemreader_p.h"
#include "corvelstoreengine_p.h"
#include "corvelstoresession_p.h"

namespace Corvel
{
ContactGroupExpandJob::ContactGroupExpandJob(const Contacts::ContactGroup &group, QObject *parent)
    : Job(parent)
    , mGroup(group)
{ }

ContactGroupExpandJob::~ContactGroupExpandJob() = default;

void ContactGroupExpandJob::doStart()
{
    auto expanded = std::make_shared<QList<Contacts::Addressee>>();
    runInStore(
        [expanded, group = mGroup](StoreSession &session) {
            StoreOutcome out;
            ItemFetchScope scope;
            scope.fetchFullPayload();
            ItemReader reader(session, scope);
            for (const Contacts::ContactGroup::ContactReference &reference : group.contactReferences()) {
                Item::List found;
                bool isId = false;
                const Item::Id id = reference.uid().toLongLong(&isId);
                if (isId && !reader.readIds({id}, found, out)) {
                    return out;
                }
                if (found.isEmpty() && !reference.uid().isEmpty() &&
                    !searchContactItems(reader, Contacts::Addressee::mimeType(), ContactSearchJob::Criterion::Uid,
                                        ContactSearchJob::Match::Exact, reference.uid(), 1, found, out)) {
                    return out;
                }
                if (found.isEmpty() || !found.first().hasPayload<Contacts::Addressee>()) {
                    qCDebug(lcCorvelStore) << "group" << group.name() << "names a missing contact" << reference.uid();
                    continue;
                }
                Contacts::Addressee contact = found.first().payload<Contacts::Addressee>();
                if (!reference.preferredEmail().isEmpty()) {
                    contact.insertEmail(reference.preferredEmail(), true);
                }
                expanded->append(contact);
            }
            for (const Contacts::ContactGroup::Data &data : group.dataEntries()) {
                Contacts::Addressee contact;
                contact.setNameFromString(data.name());
                contact.setFormattedName(data.name());
                if (!data.email().isEmpty()) {
                    contact.setEmails({data.email()});
                }
                expanded->append(contact);
            }
            return out;
        },
        [this, expanded] { mContacts = std::move(*expanded); });
}
} // namespace Corvel
