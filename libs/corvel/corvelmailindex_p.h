#pragma once

// Internal to the store library: the envelope table and text index of mails, and the
// searches they serve.

#include "corvelindexer_p.h"
#include "corvelsearchterm.h"

namespace Corvel
{
class ItemReader;

class MailIndexer : public ItemIndexer
{
public:
    bool handles(const QString &mimeType) const override;
    std::unique_ptr<IndexBatch> begin(StoreSession &session, StoreOutcome &out) const override;
    std::shared_ptr<const IndexRows> extract(const Item &item) const override;
    std::shared_ptr<ExtractionContext> beginExtraction() const override;
    std::shared_ptr<const IndexRows> extractAhead(const Item &item,
                                                  const std::shared_ptr<ExtractionContext> &context) const override;
};

// The Message-ID of a mail (without angle brackets), from its extracted index rows when given,
// else from its bytes; null when it has none.
QString mailMessageId(const Item &item, const IndexRows *rows);

// The length of a raw message's header block, the blank line after it included (all of it
// when there is no body).
qsizetype headerBlockSize(const QByteArray &raw);

// How many of the newest mails a limited search checks by their text before it asks the
// index; tests make it small to reach the walk beyond it with a few mails.
void setMailSearchWindow(int mails);

// Mails matching the query, newest first (undated ones last), at most query.limit().
bool searchMail(ItemReader &reader, StoreSession &session, const SearchQuery &query, Item::List &items,
                StoreOutcome &out);
} // namespace Corvel
