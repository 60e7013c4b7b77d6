/*
 * Turns vCard group cards into contact groups. partGroupCards() first separates them from the
 * contacts, depending on whether the collection can hold groups; importVCardGroups() then builds
 * one item per group card and creates them all in a single job. In between, MemberResolver
 * searches the store for each member, so contacts from the same file are found only if they were
 * stored before.
 */
#include "vcardgroupimport.h"

#include "ctlstore.h"

#include <corvel/corvelcontactsearchjob.h>
#include <corvel/corvelitemcreatejob.h>

#include <contacts/addressee.h>
#include <contacts/contactgroup.h>
#include <contacts/vcardgroup.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
namespace
{
using Contacts::ContactGroup;
using Contacts::VCardGroup;
using Criterion = Corvel::ContactSearchJob::Criterion;

// Looks up group members one at a time and appends each to its group, as a reference or as a plain
// entry. One resolver serves all the groups of an import; the preferred collection decides between
// several matches.
class MemberResolver
{
public:
    explicit MemberResolver(Corvel::Collection::Id preferred)
        : mPreferred(preferred)
    { }

    // Adds `member` to `group`; false when the store could not be searched (see errorText()).
    bool add(const VCardGroup::Member &member, ContactGroup &group)
    {
        std::optional<Corvel::Item> found;
        switch (member.kind) {
        // The second search runs only if the first found nothing. It drops the nine characters of
        // "urn:uuid:", so "urn:uuid:ab12" is looked for as "ab12".
        case VCardGroup::Member::Kind::Uid:
            // Writers differ in whether a UID keeps its "urn:uuid:" in the UID property.
            if (!find(Criterion::Uid, member.value, found) ||
                (!found && !find(Criterion::Uid, member.value.mid(9), found))) {
                return false;
            }
            break;
        case VCardGroup::Member::Kind::Email:
            if (!find(Criterion::Email, member.value, found)) {
                return false;
            }
            break;
        // Not searched for at all; it ends up as a plain entry below.
        case VCardGroup::Member::Kind::Other:
            break;
        }
        if (!found) {
            // The plain entry keeps the member's text: an e-mail address goes into the second
            // argument, anything else into the first.
            if (member.kind == VCardGroup::Member::Kind::Email) {
                group.append(ContactGroup::Data(QString(), member.value));
            } else {
                group.append(ContactGroup::Data(member.value, QString()));
            }
            return true;
        }
        ContactGroup::ContactReference reference(QString::number(found->id()));
        // A member named by an address other than the contact's first is that address.
        if (member.kind == VCardGroup::Member::Kind::Email &&
            found->payload<Contacts::Addressee>().preferredEmail().compare(member.value, Qt::CaseInsensitive) != 0) {
            reference.setPreferredEmail(member.value);
        }
        group.append(reference);
        return true;
    }

    QString errorText() const { return mErrorText; }

private:
    // False means the search job failed. No match is a success that leaves `found` empty, which
    // add() relies on to tell the two apart.
    bool find(Criterion criterion, const QString &value, std::optional<Corvel::Item> &found)
    {
        // An empty value counts as no match and starts no job.
        if (value.isEmpty()) {
            return true;
        }
        auto *job = new Corvel::ContactSearchJob;
        job->setQuery(criterion, value, Corvel::ContactSearchJob::Match::Exact);
        Corvel::Item::List items;
        const JobOutcome outcome = waitForJob(job, [&](Corvel::ContactSearchJob *search) { items = search->items(); });
        if (!outcome.ok()) {
            mErrorText = outcome.errorText;
            return false;
        }
        for (const Corvel::Item &item : std::as_const(items)) {
            if (!item.hasPayload<Contacts::Addressee>()) {
                continue;
            }
            // The first contact is taken, and replaced only by one in the preferred collection.
            // With matches in collections 7, 3, 3 and 3 preferred, the second one wins and the
            // third changes nothing.
            if (!found ||
                (item.parentCollection().id() == mPreferred && found->parentCollection().id() != mPreferred)) {
                found = item;
            }
        }
        return true;
    }

    Corvel::Collection::Id mPreferred;
    QString mErrorText;
};
} // namespace

VCardCards partGroupCards(const QList<Contacts::Addressee> &cards, const QString &path,
                          const Corvel::Collection &collection, ImportResult &result)
{
    VCardCards parted;
    const bool holdsGroups = holdsAnyOf(collection, {ContactGroup::mimeType()});
    for (const Contacts::Addressee &card : cards) {
        if (!VCardGroup::isGroup(card)) {
            parted.contacts.append(card);
        } else if (holdsGroups) {
            parted.groups.append(card);
        } else {
            // Kept as a contact, so that the card is still imported; the problem only tells the
            // user about it.
            parted.contacts.append(card);
            result.problems.append(
                {path, 0,
                 u"contact group \"%1\" imported as a contact: collection %2 holds no contact groups"_s.arg(
                     card.realName(), describeCollection(collection))});
        }
    }
    return parted;
}

void importVCardGroups(const QList<Contacts::Addressee> &cards, const QString &path,
                       const Corvel::Collection &collection, ImportResult &result)
{
    if (cards.isEmpty()) {
        return;
    }
    MemberResolver resolver(collection.id());
    Corvel::Item::List items;
    for (const Contacts::Addressee &card : cards) {
        ContactGroup group = VCardGroup::group(card);
        for (const VCardGroup::Member &member : VCardGroup::members(card)) {
            if (!resolver.add(member, group)) {
                result.problems.append(
                    {path, 0, u"cannot look up the members of the contact groups: %1"_s.arg(resolver.errorText())});
                // No job has been started yet, so one failed search means that none of the groups
                // is stored, including those already built. The count is added to what import()
                // has already put there for broken cards.
                result.failed += cards.size();
                return;
            }
        }
        Corvel::Item item(ContactGroup::mimeType());
        item.setPayload(group);
        items.append(item);
    }
    auto *job = new Corvel::ItemCreateJob(items, collection);
    // Set for the contacts' job in VCardImporter::import() too, so both halves of a file are
    // stored under the same terms.
    job->setIgnoreCollectionRights(true);
    const JobOutcome outcome = waitForJob(job);
    if (!outcome.ok()) {
        result.problems.append({path, 0, u"cannot store the contact groups: %1"_s.arg(outcome.errorText)});
        result.failed += cards.size();
        return;
    }
    result.imported += items.size();
}
} // namespace CorvelCtl
