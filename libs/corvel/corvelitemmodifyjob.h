#pragma once

#include "corvelitem.h"
#include "corveljob.h"

namespace Corvel
{
// Stores the changes of an item read from the store: its flags, its remote id when set,
// and its payload when it carries one (an item fetched without payload keeps the stored
// payload). The MIME type and the collection stay (ItemMoveJob moves). The revision grows
// by one; when the item carries a revision and the stored one differs, someone else
// changed it meanwhile and the job fails with ConflictError. item() is the stored state.
// Starts by itself.
class ItemModifyJob : public Job
{
    Q_OBJECT
public:
    explicit ItemModifyJob(const Item &item, QObject *parent = nullptr);
    ~ItemModifyJob() override;

    // Store the flags (and remote id) only, whatever payload the item carries.
    void setIgnorePayload(bool ignore) { mIgnorePayload = ignore; }
    bool ignorePayload() const { return mIgnorePayload; }
    // Overwrite whatever the stored revision is.
    void disableRevisionCheck() { mCheckRevision = false; }

    Item item() const { return mItem; }

protected:
    void doStart() override;

private:
    Item mItem;
    bool mIgnorePayload = false;
    bool mCheckRevision = true;
};
} // namespace Corvel
