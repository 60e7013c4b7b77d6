#pragma once

#include "corvelitem.h"
#include "corvelitemfetchscope.h"
#include "corveljob.h"
#include "corvelsearchterm.h"

#include <QStringList>

namespace Corvel
{
// Finds mails by the text of their subject, addresses and body (EmailSearchTerm), case
// folded over all of Unicode, through the store's mail index. Results come newest first
// (mails without a date last); with a limit, the newest matches of the whole store.
// Starts by itself.
class ItemSearchJob : public Job
{
    Q_OBJECT
public:
    explicit ItemSearchJob(const SearchQuery &query, QObject *parent = nullptr);
    ~ItemSearchJob() override;

    // Only items of these MIME types (mail is what the index holds). Empty: no filter.
    void setMimeTypes(const QStringList &mimeTypes) { mMimeTypes = mimeTypes; }

    ItemFetchScope &fetchScope() { return mScope; }
    void setFetchScope(const ItemFetchScope &scope) { mScope = scope; }

    Item::List items() const { return mItems; }

protected:
    void doStart() override;

private:
    SearchQuery mQuery;
    QStringList mMimeTypes;
    ItemFetchScope mScope;
    Item::List mItems;
};
} // namespace Corvel
