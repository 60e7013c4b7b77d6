/*
 * Changes the Seen and Flagged flags of one mail with two store jobs, one after the other. doStart
 * fetches the item, makes sure that it exists and is a mail, applies the wanted flags to the
 * fetched copy and writes that back. Working on the fetched copy matters, as it starts from the
 * flags the mail already has.
 */
#include "markmailtooljob.h"

#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelitemmodifyjob.h>
#include <mime/mimemessage.h>

namespace
{
// With read given as true and important left empty, Seen is set and Flagged stays as fetched.
void applyFlag(Corvel::Item &item, const Corvel::Item::Flag &flag, std::optional<bool> wanted)
{
    if (!wanted) {
        return;
    }
    if (*wanted) {
        item.setFlag(flag);
    } else {
        item.clearFlag(flag);
    }
}
} // namespace

MarkMailToolJob::MarkMailToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

MarkMailToolJob::~MarkMailToolJob() = default;

void MarkMailToolJob::setItemId(Corvel::Item::Id id)
{
    mItemId = id;
}

void MarkMailToolJob::setRead(std::optional<bool> read)
{
    mRead = read;
}

void MarkMailToolJob::setImportant(std::optional<bool> important)
{
    mImportant = important;
}

bool MarkMailToolJob::canStart()
{
    // The id starts at -1, so a job whose setItemId was never called is refused too.
    return ToolJobBase::canStart() && mItemId > 0;
}

QString MarkMailToolJob::invalidArgumentsText() const
{
    return tr("Mail id must be a positive integer");
}

void MarkMailToolJob::doStart()
{
    auto *fetch = new Corvel::ItemFetchJob(Corvel::Item(mItemId), this);
    // Flags are all a mark changes: the message stays in the store.
    fetch->fetchScope().fetchFullPayload(false);
    runJob(fetch, tr("Mail fetch failed: %1"), [this](Corvel::ItemFetchJob *done) {
        const Corvel::Item::List items = done->items();
        // A fetch without an error can still bring no item, and first() below needs a list that is
        // not empty.
        if (items.isEmpty()) {
            finish(tr("Mail %1 not found").arg(mItemId), true);
            return;
        }
        Corvel::Item item = items.first();
        // Mail flags on a contact or an event would mean nothing to any reader of it.
        if (item.mimeType() != QString::fromLatin1(Mime::Message::mimeType())) {
            finish(tr("Item %1 is not a mail").arg(mItemId), true);
            return;
        }
        applyFlag(item, Corvel::MessageFlags::Seen, mRead);
        applyFlag(item, Corvel::MessageFlags::Flagged, mImportant);
        auto *modify = new Corvel::ItemModifyJob(item, this);
        // The payload was not fetched, so the modify job must leave it out and write without it.
        modify->setIgnorePayload(true);
        runJob(modify, tr("Mail modification failed: %1"),
               [this](Corvel::ItemModifyJob *) { finish(tr("Mail %1 modified").arg(mItemId), false); });
    });
}
