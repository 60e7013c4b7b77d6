#include "corvelitemreader_p.h"

#include "corvelcontactindex_p.h"
#include "corvelmimetypes_p.h"
#include "corvelsqlitestatement_p.h"
#include "corvelstoresession_p.h"

#include <calendar/incidence.h>
#include <calendar/incidencecache.h>
#include <contacts/addressee.h>
#include <contacts/contactgroup.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Corvel
{
QString idArray(const QList<qint64> &ids)
{
    QString text = u"["_s;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            text += u',';
        }
        text += QString::number(ids.at(i));
    }
    return text + u']';
}

QString stringArray(const QStringList &strings)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(strings)).toJson(QJsonDocument::Compact));
}

namespace
{
// Turns rows of ItemRows::columns() (and the payload after them) into items. Values that
// many rows share, the MIME type and the collection, are made once and shared by the items
// (they are implicitly shared), rather than once per row.
class RowDecoder
{
public:
    // parsed: set when the payload is one the parse cache holds parsed already.
    Item item(const SqliteStatement &row, bool withPayload, bool *parsed)
    {
        Item item(row.int64(0));
        const Collection::Id collection = row.int64(1);
        if (collection != mCollectionId || !mCollection) {
            mCollectionId = collection;
            mCollection.emplace(collection);
        }
        item.setParentCollection(*mCollection);
        const QByteArrayView mimeType = row.bytesView(2);
        if (mimeType != QByteArrayView(mMimeTypeUtf8) || mMimeType.isNull()) {
            mMimeTypeUtf8 = mimeType.toByteArray();
            mMimeType = QString::fromUtf8(mimeType);
            mIsIncidence = MimeTypes::isIncidence(mMimeType);
        }
        item.setMimeType(mMimeType);
        if (const QByteArrayView remoteId = row.bytesView(3); !remoteId.isEmpty()) {
            item.setRemoteId(QString::fromUtf8(remoteId));
        }
        item.setRevision(int(row.int64(4)));
        if (const QByteArrayView flags = row.bytesView(5); !flags.isEmpty()) {
            item.setFlags(ItemRows::decodeFlags(QString::fromUtf8(flags)));
        }
        item.setModificationTime(QDateTime::fromMSecsSinceEpoch(row.int64(6), Qt::UTC));
        if (withPayload) {
            item.setPayloadData(payload(item, row.bytesView(ItemRows::ColumnCount), parsed));
        }
        return item;
    }

private:
    QByteArray payload(const Item &item, QByteArrayView bytes, bool *parsed)
    {
        if (bytes.isEmpty()) {
            return QByteArray();
        }
        // The calendar reads every event at every call, and the parse cache holds the bytes
        // of each one it parsed: an unchanged event shares them instead of a copy of its own.
        if (mIsIncidence) {
            QByteArray kept = Calendar::IncidenceCache::instance().keptPayload(item.id(), bytes);
            if (!kept.isNull()) {
                *parsed = true;
                return kept;
            }
        }
        return bytes.toByteArray();
    }

    Collection::Id mCollectionId = -1;
    std::optional<Collection> mCollection;
    QByteArray mMimeTypeUtf8;
    QString mMimeType;
    bool mIsIncidence = false;
};
} // namespace

ItemReader::ItemReader(StoreSession &session, const ItemFetchScope &scope)
    : mSession(session)
    , mScope(scope)
{ }

bool ItemReader::collectionExists(Collection::Id id, StoreOutcome &out)
{
    QSqlQuery query;
    if (!mSession.prepare(query, u"SELECT 1 FROM collections WHERE id = ?"_s, out)) {
        return false;
    }
    query.addBindValue(id);
    return mSession.exec(query, out) && query.next();
}

bool ItemReader::readIds(const QList<Item::Id> &ids, Item::List &items, StoreOutcome &out)
{
    if (ids.isEmpty()) {
        return true;
    }
    Item::List found;
    if (!readWhere(u"i.id IN (SELECT value FROM json_each(?))"_s, {idArray(ids)}, found, out)) {
        return false;
    }
    QHash<Item::Id, qsizetype> index;
    for (qsizetype i = 0; i < found.size(); ++i) {
        index.insert(found.at(i).id(), i);
    }
    QSet<Item::Id> taken;
    for (Item::Id id : ids) {
        const auto it = index.constFind(id);
        if (it != index.cend() && !taken.contains(id)) {
            taken.insert(id);
            items.append(found.at(*it));
        }
    }
    return true;
}

bool ItemReader::readCollection(Collection::Id id, Item::List &items, StoreOutcome &out)
{
    return readWhere(u"i.collection_id = ?"_s, {id}, items, out);
}

bool ItemReader::readWhere(const QString &where, const QVariantList &binds, Item::List &items, StoreOutcome &out,
                           int limit)
{
    Selection selection;
    selection.where = where;
    selection.binds = binds;
    selection.limit = limit;
    return read(selection, items, out);
}

bool ItemReader::read(const Selection &selection, Item::List &items, StoreOutcome &out)
{
    const QString payload = ItemRows::payloadColumn(mScope, u"i"_s, u"e"_s);
    const bool withPayload = payload != u"NULL"_s;
    const bool payloadNeedsEnvelope = payload.contains(u"e.header_size"_s);
    QString sql = u"SELECT "_s + ItemRows::columns(u"i"_s) + u", "_s + payload;
    if (mScope.contactSummary()) {
        sql += u", (SELECT s.summary FROM contact_summaries s WHERE s.item_id = i.id)"_s;
    }
    sql += u" FROM items i"_s;
    if (selection.joinEnvelope) {
        sql += u" JOIN mail_envelopes e ON e.item_id = i.id"_s;
    } else if (payloadNeedsEnvelope) {
        sql += u" LEFT JOIN mail_envelopes e ON e.item_id = i.id"_s;
    }
    if (!selection.joins.isEmpty()) {
        sql += u' ' + selection.joins;
    }
    // Without a limit, id order is cheaper here than in SQLite, which would copy every row,
    // payload and all, through a sorter before handing out the first one.
    const bool sortById = selection.orderBy == u"i.id"_s && selection.limit < 0;
    sql += u" WHERE "_s + selection.where;
    if (!sortById) {
        sql += u" ORDER BY "_s + selection.orderBy;
    }
    if (selection.limit >= 0) {
        sql += u" LIMIT ?"_s;
    }
    SqliteStatement query(mSession);
    if (!query.prepare(sql, out)) {
        return false;
    }
    for (const QVariant &value : selection.binds) {
        query.addBindValue(value);
    }
    if (selection.limit >= 0) {
        query.addBindValue(qint64(selection.limit));
    }
    const qsizetype first = items.size();
    // Per new item, in row order: its id, and whether its parsed form is at hand already
    // (the summary of a contact, or an event the parse cache holds for these bytes), so
    // that parsePayloads() need not look again.
    std::vector<qint64> ids;
    std::vector<bool> settled;
    RowDecoder decoder;
    while (query.next(out)) {
        bool parsed = false;
        items.append(decoder.item(query, withPayload, &parsed));
        if (mScope.contactSummary()) {
            std::optional<ContactSummary> summary;
            if (!query.isNull(ItemRows::ColumnCount + 1)) {
                // Decoded where SQLite holds it: the row's bytes are dropped once read.
                const QByteArrayView stored = query.bytesView(ItemRows::ColumnCount + 1);
                const QByteArray bytes = items.last().payloadData();
                summary = keptContactSummary(QByteArray::fromRawData(stored.data(), stored.size()),
                                             withPayload ? &bytes : nullptr);
            }
            if (summary) {
                seedContactSummary(items.last(), std::move(*summary));
                parsed = true;
            }
        }
        ids.push_back(items.last().id());
        settled.push_back(parsed);
    }
    if (!out.isOk()) {
        items.resize(first);
        return false;
    }
    if (sortById && !std::is_sorted(ids.cbegin(), ids.cend())) {
        // Sorted by the ids at hand, not through the items (each a look at memory of its own);
        // mostly in order already: the index hands out each collection's rows by id.
        std::vector<size_t> order(ids.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ids[a] < ids[b]; });
        Item::List sorted;
        sorted.reserve(qsizetype(order.size()));
        std::vector<bool> sortedSettled(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            sorted.append(std::move(items[first + qsizetype(order[i])]));
            sortedSettled[i] = settled[order[i]];
        }
        items.resize(first);
        items.append(std::move(sorted));
        settled = std::move(sortedSettled);
    }
    if (mScope.fullPayload()) {
        parsePayloads(items, first, settled);
    }
    return fillAncestors(items, first, out);
}

void ItemReader::parsePayloads(Item::List &items, qsizetype from, const std::vector<bool> &settled)
{
    // Parsed here, on the store thread: the parsed object stays with the item, so the
    // receiver's event loop only reads it. Thousands of cards of a broad search would
    // otherwise be parsed on the caller's thread. A contact that came with its summary is
    // left as it is: the caller asked for the summary to read no card.
    for (qsizetype i = from; i < items.size(); ++i) {
        if (settled[size_t(i - from)]) {
            continue;
        }
        const Item &item = items.at(i);
        if (item.mimeType() == MimeTypes::contact()) {
            item.hasPayload<Contacts::Addressee>();
        } else if (item.mimeType() == MimeTypes::contactGroup()) {
            item.hasPayload<Contacts::ContactGroup>();
        } else if (MimeTypes::isIncidence(item.mimeType())) {
            item.hasPayload<Calendar::Incidence>();
        }
    }
}

bool ItemReader::fillAncestors(Item::List &items, qsizetype from, StoreOutcome &out)
{
    if (mScope.ancestorRetrieval() == ItemFetchScope::AncestorRetrieval::None || from == items.size()) {
        return true;
    }
    if (!mTree) {
        mTree.emplace();
        if (!loadCollectionTree(mSession, *mTree, out)) {
            mTree.reset();
            return false;
        }
    }
    for (qsizetype i = from; i < items.size(); ++i) {
        Item &item = items[i];
        item.setParentCollection(mTree->withAncestors(item.parentCollection().id(), mScope.ancestorRetrieval()));
    }
    return true;
}
} // namespace Corvel
