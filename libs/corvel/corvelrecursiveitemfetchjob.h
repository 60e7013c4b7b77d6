#pragma once

#include "corvelcollection.h"
#include "corvelcontactsearchjob.h"
#include "corvelitem.h"
#include "corvelitemfetchscope.h"
#include "corveljob.h"

#include <QStringList>

namespace Corvel
{
// Reads every item of the given MIME types (all types when the list is empty) in a
// collection and all collections below it, in id order; from the root, that is every such
// item of the store. The caller starts it with start().
class RecursiveItemFetchJob : public Job
{
    Q_OBJECT
public:
    RecursiveItemFetchJob(const Collection &collection, const QStringList &mimeTypes, QObject *parent = nullptr);
    ~RecursiveItemFetchJob() override;

    ItemFetchScope &fetchScope() { return mScope; }
    void setFetchScope(const ItemFetchScope &scope) { mScope = scope; }

    // Hands each contact (whatever the MIME types asked for) to `visitor` instead of
    // collecting items, as ContactSearchJob::setSummaryVisitor() does: in id order, on a
    // store thread, each with the summary the store keeps or, for a card changed since, the
    // card's own; a card that no longer parses is left out. items() then stays empty and
    // fetchScope() is not used. For a listing over every card that needs only what the
    // summaries hold.
    void setContactSummaryVisitor(ContactSearchJob::SummaryVisitor visitor);

    Item::List items() const { return mItems; }

protected:
    void doStart() override;

private:
    Collection mCollection;
    QStringList mMimeTypes;
    ItemFetchScope mScope;
    ContactSearchJob::SummaryVisitor mVisitor;
    Item::List mItems;
};
} // namespace Corvel
