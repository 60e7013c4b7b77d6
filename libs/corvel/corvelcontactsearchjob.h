#pragma once

#include "corvelitem.h"
#include "corvelitemfetchscope.h"
#include "corveljob.h"

#include <contacts/addressee.h>

#include <functional>

namespace Corvel
{
struct ContactSummary;

// Finds contacts of all address books by name, e-mail address or UID, case-insensitively
// over all of Unicode, through the store's contact index. items() come in id order with
// what fetchScope() asks for: the full payload unless the caller changes it. Starts by
// itself.
class ContactSearchJob : public Job
{
    Q_OBJECT
public:
    enum class Criterion {
        // Formatted name, name parts, nickname.
        Name = 0,
        Email = 1,
        Uid = 2,
        NameOrEmail = 3,
    };
    Q_ENUM(Criterion)

    enum class Match {
        Exact = 0,
        StartsWith = 1,
        Contains = 2,
    };
    Q_ENUM(Match)

    explicit ContactSearchJob(QObject *parent = nullptr);
    ~ContactSearchJob() override;

    void setQuery(Criterion criterion, const QString &value, Match match = Match::Exact);
    // At most this many items; < 0 (the default) for all.
    void setLimit(int limit);
    ItemFetchScope &fetchScope() { return mScope; }

    // One match: its item id and what lists show of it. The summary is valid during the call
    // only.
    using SummaryVisitor = std::function<void(Item::Id id, const ContactSummary &summary)>;
    // Hands each matching contact to `visitor` instead of collecting items (items() then
    // stays empty and fetchScope() is not used): in id order, on a store thread, all before
    // the job ends. The summary is the one the store keeps, or for a card changed since (or
    // kept without one) the card's own as it reads now; a card that no longer parses is left
    // out. For a caller that turns thousands of matches into one text: no item is built, and
    // the text is done when the job ends. The visitor must not touch what the caller's thread
    // uses meanwhile; it may run on after a kill().
    void setSummaryVisitor(SummaryVisitor visitor);

    Item::List items() const { return mItems; }
    // The contacts of items() whose payload parses, in the same order.
    QList<Contacts::Addressee> contacts() const;

protected:
    void doStart() override;

private:
    Criterion mCriterion = Criterion::NameOrEmail;
    Match mMatch = Match::Exact;
    QString mValue;
    int mLimit = -1;
    ItemFetchScope mScope;
    SummaryVisitor mVisitor;
    Item::List mItems;
};
} // namespace Corvel
