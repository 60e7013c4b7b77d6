#pragma once

// Internal to the store library: the index of contact and contact-group names and e-mail
// addresses, and the searches it serves.

#include "corvelcontactsearchjob.h"
#include "corvelcontactsummary.h"
#include "corvelindexer_p.h"

#include <optional>

namespace Corvel
{
class ItemReader;

// The searchable text of a contact or a contact group, as it comes (not yet folded).
struct ContactTerms
{
    QStringList names;
    QStringList emails;
    QStringList uids;
    // Of a contact (not of a group): what lists show of it.
    std::optional<ContactSummary> summary;
};

// What the contact model makes of an item; empty when the payload does not parse.
ContactTerms contactTermsOf(const Item &item);

// Gives a fetched contact the summary the store kept of it (PayloadTraits<ContactSummary>).
void seedContactSummary(const Item &item, ContactSummary summary);

class ContactIndexer : public ItemIndexer
{
public:
    bool handles(const QString &mimeType) const override;
    std::unique_ptr<IndexBatch> begin(StoreSession &session, StoreOutcome &out) const override;
};

// Items of the MIME type whose indexed text matches; in id order, at most limit (< 0: all).
bool searchContactItems(ItemReader &reader, const QString &mimeType, ContactSearchJob::Criterion criterion,
                        ContactSearchJob::Match match, const QString &value, int limit, Item::List &items,
                        StoreOutcome &out);
} // namespace Corvel
