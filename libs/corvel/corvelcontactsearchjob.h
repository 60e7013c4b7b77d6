#pragma once

#include "corvelitem.h"
#include "corvelitemfetchscope.h"
#include "corveljob.h"

#include <contacts/addressee.h>

namespace Corvel
{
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
    Item::List mItems;
};
} // namespace Corvel
