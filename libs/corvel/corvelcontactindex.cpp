#include "corvelcontactindex_p.h"

#include "corvelitemreader_p.h"
#include "corvelmimetypes_p.h"
#include "corvelsearchtext_p.h"
#include "corvelsqlitestatement_p.h"
#include "corvelstoreengine_p.h"
#include "corvelstoresession_p.h"

#include <contacts/addressee.h>
#include <contacts/contactgroup.h>
#include <contacts/vcardconverter.h>

#include <QSqlQuery>
#include <QtEndian>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// contact_terms.kind
enum TermKind {
    NameTerm = 0,
    EmailTerm = 1,
    UidTerm = 2,
};

// Joins the terms of one column of the trigram index. A line break never occurs in a
// (trimmed) query, so no match can run from one term into the next.
const QChar TermSeparator = u'\n';

// The trigram index needs three characters (code points) to find anything; shorter
// "contains" queries scan the term table instead.
constexpr qsizetype MinTrigramLength = 3;

QStringList folded(const QStringList &terms)
{
    QStringList result;
    for (const QString &term : terms) {
        const QString f = foldForSearch(term.trimmed());
        if (!f.isEmpty() && !result.contains(f)) {
            result.append(f);
        }
    }
    return result;
}

// For the trigram index: a term that lies inside another term adds nothing to what a
// "contains" query finds ("ann smith" inside "ann smith 5"), only to the work of indexing.
QStringList withoutContained(const QStringList &terms)
{
    QStringList result;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        bool inside = false;
        for (qsizetype j = 0; j < terms.size() && !inside; ++j) {
            // Of two equal terms keep the first.
            inside = j != i && terms.at(j).contains(terms.at(i)) && (terms.at(j) != terms.at(i) || j < i);
        }
        if (!inside) {
            result.append(terms.at(i));
        }
    }
    return result;
}

// What a contact's or group's index rows hold, worked out from the item alone: for a bulk
// import on the extraction threads, ahead of the writer.
struct ContactRows : IndexRows
{
    QStringList names;
    QStringList emails;
    QStringList uids;
    // Of a contact: ContactSummary::toBytes().
    QByteArray summary;
};

std::shared_ptr<const ContactRows> contactRowsOf(const Item &item)
{
    ContactTerms terms = contactTermsOf(item);
    auto rows = std::make_shared<ContactRows>();
    rows->names = folded(terms.names);
    rows->emails = folded(terms.emails);
    rows->uids = folded(terms.uids);
    if (terms.summary) {
        rows->summary = storedContactSummary(*terms.summary, item.payloadData());
    }
    return rows;
}

// A check against change, not against intent, and stable across versions of Qt (unlike
// qHash): eight bytes a step, each step (a multiply by an odd number, then folding the high
// half into the low one) a bijection of the state, so that a change of any one word always
// changes the result. Every listing hashes every card it reads, so this is not FNV-1a, which
// takes a multiply per byte.
quint64 fingerprint(QByteArrayView bytes)
{
    constexpr quint64 Odd = 0x9e3779b97f4a7c15ULL;
    const auto step = [](quint64 hash, quint64 word) {
        hash = (hash ^ word) * Odd;
        return hash ^ (hash >> 32);
    };
    // The length goes in first: the last word is padded with zeros.
    quint64 hash = 0x243f6a8885a308d3ULL ^ quint64(bytes.size());
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    for (; left >= 8; data += 8, left -= 8) {
        hash = step(hash, qFromLittleEndian<quint64>(data));
    }
    quint64 last = 0;
    for (qsizetype i = 0; i < left; ++i) {
        last |= quint64(uchar(data[i])) << (8 * i);
    }
    return step(hash, last);
}

// The fingerprint of the layouts before version 8: FNV-1a over the bytes.
quint64 byteFingerprint(QByteArrayView bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash = (hash ^ uchar(c)) * 1099511628211ULL;
    }
    return hash;
}

constexpr qsizetype FingerprintSize = sizeof(quint64);

class ContactIndexBatch : public IndexBatch
{
public:
    explicit ContactIndexBatch(StoreSession &session)
        : mSession(session)
    { }

    bool prepare(StoreOutcome &out)
    {
        // Named placeholders: QSqlQuery's positional bindValue formats a placeholder name for
        // every call, which on an import cost more than the inserts of the term rows.
        for (qsizetype row = 0; row < MaxTermRows; ++row) {
            const QString n = QString::number(row);
            mTermHolders.append({u":i"_s + n, u":k"_s + n, u":f"_s + n});
        }
        return mSession.prepare(mInsertText,
                                u"INSERT INTO contact_text (rowid, name, email) VALUES (:id, :name, :email)"_s, out) &&
            mSession.prepare(mDeleteTerms, u"DELETE FROM contact_terms WHERE item_id = :id"_s, out) &&
            mSession.prepare(mDeleteText, u"DELETE FROM contact_text WHERE rowid = :id"_s, out) &&
            mSession.prepare(mInsertSummary,
                             u"INSERT OR REPLACE INTO contact_summaries (item_id, summary) VALUES (:id, :summary)"_s,
                             out) &&
            mSession.prepare(mDeleteSummary, u"DELETE FROM contact_summaries WHERE item_id = :id"_s, out);
    }

    bool add(Item::Id id, const Item &item, const IndexRows *extracted, StoreOutcome &out) override
    {
        std::shared_ptr<const ContactRows> own;
        const auto *contact = dynamic_cast<const ContactRows *>(extracted);
        if (!contact) {
            own = contactRowsOf(item);
            contact = own.get();
        }
        const QVariant itemId(id);
        // Also for a card that no search can find: listings read every contact.
        if (!contact->summary.isEmpty()) {
            mInsertSummary.bindValue(mIdHolder, itemId);
            mInsertSummary.bindValue(mSummaryHolder, contact->summary);
            if (!mSession.exec(mInsertSummary, out)) {
                return false;
            }
        }
        const QStringList &names = contact->names;
        const QStringList &emails = contact->emails;
        const QStringList &uids = contact->uids;
        if (names.isEmpty() && emails.isEmpty() && uids.isEmpty()) {
            return true;
        }
        QList<std::pair<TermKind, const QString *>> rows;
        rows.reserve(names.size() + emails.size() + uids.size());
        for (const QString &name : names) {
            rows.append({NameTerm, &name});
        }
        for (const QString &email : emails) {
            rows.append({EmailTerm, &email});
        }
        for (const QString &uid : uids) {
            rows.append({UidTerm, &uid});
        }
        if (!insertTermRows(itemId, rows, out)) {
            return false;
        }
        mInsertText.bindValue(mIdHolder, itemId);
        mInsertText.bindValue(mNameHolder, withoutContained(names).join(TermSeparator));
        mInsertText.bindValue(mEmailHolder, withoutContained(emails).join(TermSeparator));
        return mSession.exec(mInsertText, out);
    }

    bool remove(Item::Id id, StoreOutcome &out) override
    {
        mDeleteTerms.bindValue(mIdHolder, id);
        mDeleteText.bindValue(mIdHolder, id);
        mDeleteSummary.bindValue(mIdHolder, id);
        return mSession.exec(mDeleteTerms, out) && mSession.exec(mDeleteText, out) &&
            mSession.exec(mDeleteSummary, out);
    }

private:
    // A card has a few terms; one statement for all of them saves most of what a statement
    // costs apart from its rows.
    static constexpr qsizetype MaxTermRows = 8;

    struct TermHolders
    {
        QString id;
        QString kind;
        QString folded;
    };

    // Prepared on first use: the statement that inserts `rows` term rows.
    QSqlQuery *termInsert(qsizetype rows, StoreOutcome &out)
    {
        QSqlQuery &query = mInsertTerms[rows - 1];
        if (!mTermInsertPrepared[rows - 1]) {
            QString sql = u"INSERT OR IGNORE INTO contact_terms (item_id, kind, folded) VALUES "_s;
            for (qsizetype row = 0; row < rows; ++row) {
                const TermHolders &holders = mTermHolders.at(row);
                sql +=
                    (row ? u", ("_s : u"("_s) + holders.id + u", "_s + holders.kind + u", "_s + holders.folded + u')';
            }
            if (!mSession.prepare(query, sql, out)) {
                return nullptr;
            }
            mTermInsertPrepared[rows - 1] = true;
        }
        return &query;
    }

    bool insertTermRows(const QVariant &itemId, const QList<std::pair<TermKind, const QString *>> &rows,
                        StoreOutcome &out)
    {
        for (qsizetype first = 0; first < rows.size(); first += MaxTermRows) {
            const qsizetype count = std::min(MaxTermRows, rows.size() - first);
            QSqlQuery *query = termInsert(count, out);
            if (!query) {
                return false;
            }
            for (qsizetype row = 0; row < count; ++row) {
                const TermHolders &holders = mTermHolders.at(row);
                query->bindValue(holders.id, itemId);
                query->bindValue(holders.kind, int(rows.at(first + row).first));
                query->bindValue(holders.folded, *rows.at(first + row).second);
            }
            if (!mSession.exec(*query, out)) {
                return false;
            }
        }
        return true;
    }

    StoreSession &mSession;
    const QString mIdHolder = u":id"_s;
    const QString mNameHolder = u":name"_s;
    const QString mEmailHolder = u":email"_s;
    const QString mSummaryHolder = u":summary"_s;
    QList<TermHolders> mTermHolders;
    std::array<QSqlQuery, MaxTermRows> mInsertTerms;
    std::array<bool, MaxTermRows> mTermInsertPrepared{};
    QSqlQuery mInsertText;
    QSqlQuery mDeleteTerms;
    QSqlQuery mDeleteText;
    QSqlQuery mInsertSummary;
    QSqlQuery mDeleteSummary;
};

// Fixed SQL per criterion; the value itself is always bound.
QString termKinds(ContactSearchJob::Criterion criterion)
{
    switch (criterion) {
    case ContactSearchJob::Criterion::Name:
        return u"(0)"_s;
    case ContactSearchJob::Criterion::Email:
        return u"(1)"_s;
    case ContactSearchJob::Criterion::Uid:
        return u"(2)"_s;
    case ContactSearchJob::Criterion::NameOrEmail:
        break;
    }
    return u"(0, 1)"_s;
}

QString textColumns(ContactSearchJob::Criterion criterion)
{
    switch (criterion) {
    case ContactSearchJob::Criterion::Name:
        return u"name"_s;
    case ContactSearchJob::Criterion::Email:
        return u"email"_s;
    case ContactSearchJob::Criterion::Uid:
    case ContactSearchJob::Criterion::NameOrEmail:
        break;
    }
    return u"{name email}"_s;
}

// An FTS5 phrase: the text in double quotes, its own quotes doubled, so that nothing in it
// acts as query syntax.
QString phrase(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}
} // namespace

bool ContactIndexer::handles(const QString &mimeType) const
{
    return mimeType == MimeTypes::contact() || mimeType == MimeTypes::contactGroup();
}

std::unique_ptr<IndexBatch> ContactIndexer::begin(StoreSession &session, StoreOutcome &out) const
{
    auto batch = std::make_unique<ContactIndexBatch>(session);
    if (!batch->prepare(out)) {
        return nullptr;
    }
    return batch;
}

std::shared_ptr<const IndexRows> ContactIndexer::extract(const Item &item) const
{
    return contactRowsOf(item);
}

namespace
{
// The condition on items i that a contact search stands for, its values bound.
struct SearchCondition
{
    QString where;
    QVariantList binds;
    // For a query the trigram index answers: its MATCH text (also the first of binds).
    QString trigramMatch;
};

SearchCondition searchCondition(const QString &mimeType, ContactSearchJob::Criterion criterion,
                                ContactSearchJob::Match match, const QString &value)
{
    const QString needle = foldForSearch(value);
    SearchCondition condition;
    // FTS5 reads its query only up to a NUL: a text with one is looked for in the term table,
    // which compares the whole text.
    if (match == ContactSearchJob::Match::Contains && criterion != ContactSearchJob::Criterion::Uid &&
        needle.toUcs4().size() >= MinTrigramLength && !needle.contains(QChar(u'\0'))) {
        condition.trigramMatch = textColumns(criterion) + u" : "_s + phrase(needle);
        condition.where = u"i.id IN (SELECT rowid FROM contact_text WHERE contact_text MATCH ?)"_s;
        condition.binds << condition.trigramMatch;
    } else {
        QString term;
        switch (match) {
        case ContactSearchJob::Match::Exact:
            term = u"folded = ?"_s;
            condition.binds << needle;
            break;
        case ContactSearchJob::Match::StartsWith:
            // A range on the (kind, folded) index: UTF-8 sorts by code point, and nothing
            // sorts after the prefix followed by the last code point.
            term = u"folded >= ? AND folded < ?"_s;
            condition.binds << needle << QString(needle + QString::fromUcs4(U"\U0010FFFF"));
            break;
        case ContactSearchJob::Match::Contains:
            term = u"instr(folded, ?) > 0"_s;
            condition.binds << needle;
            break;
        }
        condition.where = u"i.id IN (SELECT item_id FROM contact_terms WHERE kind IN "_s + termKinds(criterion) +
            u" AND "_s + term + u')';
    }
    condition.where += u" AND i.mime_type = ?"_s;
    condition.binds << mimeType;
    return condition;
}

// Hands the rows of `sql` (id, payload, kept summary) to `visit`, each with the summary kept
// for its payload, or for a card without one the card's own.
bool visitSummaryRows(StoreSession &session, const QString &sql, const QVariantList &binds,
                      const ContactSearchJob::SummaryVisitor &visit, StoreOutcome &out)
{
    SqliteStatement query(session);
    if (!query.prepare(sql, out)) {
        return false;
    }
    for (const QVariant &bind : binds) {
        query.addBindValue(bind);
    }
    // One summary for all rows: each is decoded over the last one's texts.
    ContactSummary summary;
    while (query.next(out)) {
        const Item::Id id = query.int64(0);
        const QByteArrayView payload = query.bytesView(1);
        if (!query.isNull(2) && readKeptContactSummary(query.bytesView(2), payload, summary)) {
            visit(id, summary);
            continue;
        }
        // No summary kept, or one of other bytes: the card as it is now. One that does not
        // parse is no contact.
        const QList<Contacts::Addressee> cards = Contacts::VCardConverter().parseVCards(payload.toByteArray());
        if (!cards.isEmpty()) {
            visit(id, ContactSummary::fromAddressee(cards.first()));
        }
    }
    return out.isOk();
}
} // namespace

bool searchContactItems(ItemReader &reader, const QString &mimeType, ContactSearchJob::Criterion criterion,
                        ContactSearchJob::Match match, const QString &value, int limit, Item::List &items,
                        StoreOutcome &out)
{
    const SearchCondition condition = searchCondition(mimeType, criterion, match, value);
    return reader.readWhere(condition.where, condition.binds, items, out, limit);
}

bool visitContactSummaries(StoreSession &session, ContactSearchJob::Criterion criterion, ContactSearchJob::Match match,
                           const QString &value, int limit, const ContactSearchJob::SummaryVisitor &visit,
                           StoreOutcome &out)
{
    const SearchCondition condition = searchCondition(MimeTypes::contact(), criterion, match, value);
    QString sql = u"SELECT i.id, i.payload, s.summary FROM items i"_s;
    QVariantList binds;
    if (!condition.trigramMatch.isEmpty()) {
        // Driven by the index, which hands out its matches in rowid order: no temporary
        // table of their ids as for "IN (SELECT ...)", and no sort.
        sql += u" JOIN contact_text t ON t.rowid = i.id LEFT JOIN contact_summaries s ON s.item_id = i.id"
               u" WHERE contact_text MATCH ? AND i.mime_type = ? ORDER BY t.rowid"_s;
        binds << condition.trigramMatch << MimeTypes::contact();
    } else {
        // The matches' ids come from the term index's temporary table in order, so the
        // ORDER BY costs no sort.
        sql += u" LEFT JOIN contact_summaries s ON s.item_id = i.id WHERE "_s + condition.where + u" ORDER BY i.id"_s;
        binds = condition.binds;
    }
    if (limit >= 0) {
        sql += u" LIMIT ?"_s;
        binds << qint64(limit);
    }
    return visitSummaryRows(session, sql, binds, visit, out);
}

bool visitContactSummariesIn(StoreSession &session, const QList<Collection::Id> &collections,
                             const ContactSearchJob::SummaryVisitor &visit, StoreOutcome &out)
{
    // The ids from the (collection, MIME type) index, in order: the rows are then read by
    // their key without a sort.
    const QString sql = u"SELECT i.id, i.payload, s.summary FROM items i"
                        u" LEFT JOIN contact_summaries s ON s.item_id = i.id"
                        u" WHERE i.id IN (SELECT id FROM items WHERE collection_id IN (SELECT value FROM json_each(?))"
                        u" AND mime_type = ?) ORDER BY i.id"_s;
    return visitSummaryRows(session, sql, {idArray(collections), MimeTypes::contact()}, visit, out);
}

QByteArray storedContactSummary(const ContactSummary &summary, const QByteArray &payload)
{
    const quint64 le = qToLittleEndian(fingerprint(payload));
    return QByteArray(reinterpret_cast<const char *>(&le), FingerprintSize) + summary.toBytes();
}

QByteArray refingerprintedContactSummary(QByteArrayView stored, QByteArrayView payload)
{
    if (stored.size() < FingerprintSize || qFromLittleEndian<quint64>(stored.data()) != byteFingerprint(payload)) {
        return QByteArray();
    }
    const quint64 le = qToLittleEndian(fingerprint(payload));
    QByteArray row(reinterpret_cast<const char *>(&le), FingerprintSize);
    row.append(stored.sliced(FingerprintSize));
    return row;
}

bool readKeptContactSummary(QByteArrayView stored, QByteArrayView payload, ContactSummary &into)
{
    return stored.size() >= FingerprintSize && qFromLittleEndian<quint64>(stored.data()) == fingerprint(payload) &&
        ContactSummary::readBytes(stored.sliced(FingerprintSize), into);
}

std::optional<ContactSummary> keptContactSummary(const QByteArray &stored, const QByteArray *payload)
{
    if (stored.size() < FingerprintSize ||
        (payload && qFromLittleEndian<quint64>(stored.constData()) != fingerprint(*payload))) {
        return std::nullopt;
    }
    return ContactSummary::fromBytes(stored.sliced(FingerprintSize));
}

ContactTerms contactTermsOf(const Item &item)
{
    ContactTerms terms;
    if (item.hasPayload<Contacts::Addressee>()) {
        const Contacts::Addressee contact = item.payload<Contacts::Addressee>();
        const Contacts::SearchKeys keys = contact.searchKeys();
        terms.names = keys.names;
        terms.emails = keys.emails;
        terms.uids << contact.uid();
        terms.summary = ContactSummary::fromAddressee(contact);
    } else if (item.hasPayload<Contacts::ContactGroup>()) {
        const Contacts::ContactGroup group = item.payload<Contacts::ContactGroup>();
        terms.names << group.name();
        terms.uids << group.id();
    } else if (item.hasPayload()) {
        qCWarning(lcCorvelStore) << "item" << item.id() << "of type" << item.mimeType()
                                 << "has a payload that does not parse; it is not indexed";
    }
    return terms;
}
} // namespace Corvel
