#include "corvelitem.h"
#include "corvelmimetypes_p.h"

#include <mime/mimemessage.h>

namespace Corvel
{
bool PayloadTraits<Mime::Message>::hasPayload(const Item &item)
{
    return item.mimeType() == MimeTypes::message() && item.hasPayload();
}

Mime::Message PayloadTraits<Mime::Message>::payload(const Item &item)
{
    // Not cached: a message's GMime objects belong to one thread at a time, while copies of
    // an item travel between the caller and the store threads.
    return hasPayload(item) ? Mime::Message::fromBytes(item.payloadData()) : Mime::Message();
}

void PayloadTraits<Mime::Message>::setPayload(Item &item, const Mime::Message &value)
{
    if (item.mimeType().isEmpty()) {
        item.setMimeType(MimeTypes::message());
    }
    item.setPayloadData(value.toBytes());
}
} // namespace Corvel
