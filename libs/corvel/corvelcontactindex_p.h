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

// The row of contact_summaries for a card: a fingerprint of the payload bytes, then
// ContactSummary::toBytes().
QByteArray storedContactSummary(const ContactSummary &summary, const QByteArray &payload);
// A row of the layouts before version 8, whose fingerprint was FNV-1a, with the fingerprint
// of now; null when the row was not made from `payload` (it stays out of date then).
QByteArray refingerprintedContactSummary(QByteArrayView stored, QByteArrayView payload);
// The summary of such a row; none when the row is damaged, or when `payload` (the item's
// bytes, when the fetch read them) is not what the summary was made from: a card changed
// behind the store's back is read as it is now.
std::optional<ContactSummary> keptContactSummary(const QByteArray &stored, const QByteArray *payload);
// The same for a row read in place, into an existing summary: true when the row is whole and
// was made from `payload`.
bool readKeptContactSummary(QByteArrayView stored, QByteArrayView payload, ContactSummary &into);

class ContactIndexer : public ItemIndexer
{
public:
    bool handles(const QString &mimeType) const override;
    std::unique_ptr<IndexBatch> begin(StoreSession &session, StoreOutcome &out) const override;
    std::shared_ptr<const IndexRows> extract(const Item &item) const override;
};

// Items of the MIME type whose indexed text matches; in id order, at most limit (< 0: all).
bool searchContactItems(ItemReader &reader, const QString &mimeType, ContactSearchJob::Criterion criterion,
                        ContactSearchJob::Match match, const QString &value, int limit, Item::List &items,
                        StoreOutcome &out);
// The same search over contacts, each match handed to `visit` with its summary (see
// ContactSearchJob::setSummaryVisitor()) instead of being collected as an item.
bool visitContactSummaries(StoreSession &session, ContactSearchJob::Criterion criterion, ContactSearchJob::Match match,
                           const QString &value, int limit, const ContactSearchJob::SummaryVisitor &visit,
                           StoreOutcome &out);
// Every contact of these collections, in id order, handed to `visit` as by
// visitContactSummaries().
bool visitContactSummariesIn(StoreSession &session, const QList<Collection::Id> &collections,
                             const ContactSearchJob::SummaryVisitor &visit, StoreOutcome &out);
} // namespace Corvel
