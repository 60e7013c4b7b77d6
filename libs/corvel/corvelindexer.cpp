#include "corvelindexer_p.h"

#include "corvelcontactindex_p.h"
#include "corvelmailindex_p.h"

namespace Corvel
{
IndexBatch::~IndexBatch() = default;
ItemIndexer::~ItemIndexer() = default;

const QList<const ItemIndexer *> &itemIndexers()
{
    static const ContactIndexer sContacts;
    static const MailIndexer sMail;
    static const QList<const ItemIndexer *> sIndexers{&sContacts, &sMail};
    return sIndexers;
}

IndexUpdater::IndexUpdater(StoreSession &session)
    : mSession(session)
{ }

IndexUpdater::~IndexUpdater() = default;

IndexBatch *IndexUpdater::batchFor(const QString &mimeType, StoreOutcome &out, bool &failed)
{
    failed = false;
    for (const ItemIndexer *indexer : itemIndexers()) {
        if (!indexer->handles(mimeType)) {
            continue;
        }
        auto it = mBatches.find(indexer);
        if (it == mBatches.end()) {
            std::shared_ptr<IndexBatch> batch = indexer->begin(mSession, out);
            if (!batch) {
                failed = true;
                return nullptr;
            }
            it = mBatches.insert(indexer, std::move(batch));
        }
        return it->get();
    }
    return nullptr;
}

bool IndexUpdater::add(Item::Id id, const Item &item, StoreOutcome &out)
{
    bool failed = false;
    IndexBatch *batch = batchFor(item.mimeType(), out, failed);
    return !failed && (!batch || batch->add(id, item, out));
}

bool IndexUpdater::remove(Item::Id id, const QString &mimeType, StoreOutcome &out)
{
    bool failed = false;
    IndexBatch *batch = batchFor(mimeType, out, failed);
    return !failed && (!batch || batch->remove(id, out));
}
} // namespace Corvel
