/*
 * Runs a mail search on a store thread, with copies of the query, MIME types and fetch scope taken
 * when the job starts, and hands the matches to the job on success.
 */
#include "corvelitemsearchjob.h"

#include "corvelitemreader_p.h"
#include "corvelmailindex_p.h"
#include "corvelmimetypes_p.h"
#include "corvelstoresession_p.h"

namespace Corvel
{
ItemSearchJob::ItemSearchJob(const SearchQuery &query, QObject *parent)
    : Job(parent)
    , mQuery(query)
{
    startLater();
}

ItemSearchJob::~ItemSearchJob() = default;

void ItemSearchJob::doStart()
{
    auto found = std::make_shared<Item::List>();
    runInStore(
        [found, query = mQuery, mimeTypes = mMimeTypes, scope = mScope](StoreSession &session) {
            StoreOutcome out;
            // A list without the mail type succeeds with no items; one that names mail among
            // others still searches.
            if (!mimeTypes.isEmpty() && !mimeTypes.contains(MimeTypes::message())) {
                // Only mail is indexed for this search.
                return out;
            }
            ItemReader reader(session, scope);
            searchMail(reader, session, query, *found, out);
            return out;
        },
        [this, found] { mItems = std::move(*found); });
}
} // namespace Corvel
