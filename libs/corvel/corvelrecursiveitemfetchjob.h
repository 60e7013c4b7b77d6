#pragma once

#include "corvelcollection.h"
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

    Item::List items() const { return mItems; }

protected:
    void doStart() override;

private:
    Collection mCollection;
    QStringList mMimeTypes;
    ItemFetchScope mScope;
    Item::List mItems;
};
} // namespace Corvel
