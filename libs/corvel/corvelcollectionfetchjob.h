#pragma once

#include "corvelcollection.h"
#include "corvelcollectionfetchscope.h"
#include "corveljob.h"

namespace Corvel
{
// Lists collections: one collection (Base), its children (FirstLevel) or everything below
// it (Recursive), in tree order (a folder before its children, siblings by id). The root
// itself is returned only by a Base fetch of it. An unknown start collection is an error.
// Starts by itself.
class CollectionFetchJob : public Job
{
    Q_OBJECT
public:
    enum Type {
        Base = 0,
        FirstLevel = 1,
        Recursive = 2,
    };
    Q_ENUM(Type)

    explicit CollectionFetchJob(const Collection &collection, Type type = FirstLevel, QObject *parent = nullptr);
    ~CollectionFetchJob() override;

    CollectionFetchScope &fetchScope() { return mScope; }
    void setFetchScope(const CollectionFetchScope &scope) { mScope = scope; }

    Collection::List collections() const { return mCollections; }

protected:
    void doStart() override;

private:
    Collection mCollection;
    Type mType;
    CollectionFetchScope mScope;
    Collection::List mCollections;
};
} // namespace Corvel
