#pragma once

#include <QByteArray>
#include <QSet>

namespace Corvel
{
// Names of the parts of a mail payload that a fetch may ask for instead of the whole.
namespace MessagePart
{
// The header block: enough to read Subject, From, To, Cc and Date.
inline const QByteArray Envelope = QByteArrayLiteral("Envelope");
} // namespace MessagePart

// What an item fetch reads besides the item's metadata (id, MIME type, collection, flags,
// revision).
class ItemFetchScope
{
public:
    enum class AncestorRetrieval {
        // The parent collection carries its id only.
        None,
        // The parent collection is filled (name, display name, rights, ...).
        Parent,
        // The whole chain up to the root is filled.
        All,
    };

    // The whole payload. Off by default: listings and flag changes need no payload.
    void fetchFullPayload(bool fetch = true) { mFullPayload = fetch; }
    bool fullPayload() const { return mFullPayload; }

    // A part of the payload (MessagePart::Envelope); ignored when the full payload is
    // fetched. Items without such parts get their whole payload.
    void fetchPayloadPart(const QByteArray &part, bool fetch = true)
    {
        if (fetch) {
            mPayloadParts.insert(part);
        } else {
            mPayloadParts.remove(part);
        }
    }
    QSet<QByteArray> payloadParts() const { return mPayloadParts; }

    // The summary the store keeps of each contact, as item.payload<ContactSummary>(), so
    // that a listing reads no card (off by default). A contact fetched with it is not parsed
    // on the store thread: payload<Addressee>() then parses on first use.
    void fetchContactSummary(bool fetch = true) { mContactSummary = fetch; }
    bool contactSummary() const { return mContactSummary; }

    void setAncestorRetrieval(AncestorRetrieval retrieval) { mAncestorRetrieval = retrieval; }
    AncestorRetrieval ancestorRetrieval() const { return mAncestorRetrieval; }

private:
    bool mFullPayload = false;
    bool mContactSummary = false;
    QSet<QByteArray> mPayloadParts;
    AncestorRetrieval mAncestorRetrieval = AncestorRetrieval::None;
};
} // namespace Corvel
