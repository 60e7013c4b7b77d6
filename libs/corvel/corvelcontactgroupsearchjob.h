#pragma once

#include "corvelitem.h"
#include "corveljob.h"

#include <contacts/contactgroup.h>

namespace Corvel
{
// Finds contact groups of all address books by name, case-insensitively over all of
// Unicode, through the store's contact index. items() come with their full payload, in id
// order. Starts by itself.
class ContactGroupSearchJob : public Job
{
    Q_OBJECT
public:
    enum class Criterion {
        Name = 0,
    };
    Q_ENUM(Criterion)

    enum class Match {
        Exact = 0,
        StartsWith = 1,
        Contains = 2,
    };
    Q_ENUM(Match)

    explicit ContactGroupSearchJob(QObject *parent = nullptr);
    ~ContactGroupSearchJob() override;

    void setQuery(Criterion criterion, const QString &value, Match match = Match::Exact);
    // At most this many items; < 0 (the default) for all.
    void setLimit(int limit);

    Item::List items() const { return mItems; }
    // The groups of items() whose payload parses, in the same order.
    QList<Contacts::ContactGroup> contactGroups() const;

protected:
    void doStart() override;

private:
    Match mMatch = Match::Exact;
    QString mValue;
    int mLimit = -1;
    Item::List mItems;
};
} // namespace Corvel
