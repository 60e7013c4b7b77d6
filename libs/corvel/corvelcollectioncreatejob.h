#pragma once

#include "corvelcollection.h"
#include "corveljob.h"

namespace Corvel
{
// Creates a collection under its parentCollection(). Under another collection it belongs
// to that collection's resource; a top folder (parent: the root) names an existing
// resource with setResource(). The parent must allow child collections, and no sibling
// may have the same name. collection() is the stored collection with its id.
// Starts by itself.
class CollectionCreateJob : public Job
{
    Q_OBJECT
public:
    explicit CollectionCreateJob(const Collection &collection, QObject *parent = nullptr);
    ~CollectionCreateJob() override;

    // For the owner of the data (the command-line tool): create below a parent whose rights
    // let clients add no child collections.
    void setIgnoreCollectionRights(bool ignore) { mIgnoreRights = ignore; }

    Collection collection() const { return mCollection; }

protected:
    void doStart() override;

private:
    Collection mCollection;
    bool mIgnoreRights = false;
};
} // namespace Corvel
