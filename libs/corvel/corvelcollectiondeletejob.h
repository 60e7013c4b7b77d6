#pragma once

#include "corvelcollection.h"
#include "corveljob.h"

namespace Corvel
{
// Deletes a collection with everything below it: child collections and all their items.
// The collection's rights must allow its deletion; the root cannot be deleted.
// Starts by itself.
class CollectionDeleteJob : public Job
{
    Q_OBJECT
public:
    explicit CollectionDeleteJob(const Collection &collection, QObject *parent = nullptr);
    ~CollectionDeleteJob() override;

protected:
    void doStart() override;

private:
    Collection mCollection;
};
} // namespace Corvel
