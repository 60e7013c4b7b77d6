#pragma once

#include "corvelcollection.h"
#include "corveljob.h"
#include "corvelspecialmailcollections.h"

namespace Corvel
{
// Finds the user's default folder of one role (the Drafts folder, ...). When none is set
// up (or it was deleted) the job still succeeds and collection() is invalid.
// Starts by itself; call requestDefaultCollection() right after construction.
class SpecialMailCollectionsRequestJob : public Job
{
    Q_OBJECT
public:
    explicit SpecialMailCollectionsRequestJob(QObject *parent = nullptr);
    ~SpecialMailCollectionsRequestJob() override;

    void requestDefaultCollection(SpecialMailCollections::Type type);

    Collection collection() const { return mCollection; }

protected:
    void doStart() override;

private:
    SpecialMailCollections::Type mType = SpecialMailCollections::Inbox;
    Collection mCollection;
};
} // namespace Corvel
