#include "corvelmailindex_p.h"

#include "corvelitemreader_p.h"
#include "corveljob.h"
#include "corvelmailwords_p.h"
#include "corvelmimetypes_p.h"
#include "corvelsearchtext_p.h"
#include "corvelsqlitesearch_p.h"
#include "corvelsqlitestatement_p.h"
#include "corvelstoresession_p.h"

#include <mime/mimeenvelope.h>
#include <mime/mimemessage.h>
#include <mime/mimetext.h>

#include <QSet>
#include <QSqlQuery>

#include <atomic>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// What a mail's index rows hold, read from its bytes once.
struct MailRows : IndexRows
{
    // The envelope's texts as UTF-8, as the table keeps them (never null but the message id,
    // null when there is none): converted here rather than by SQLite on the writing thread.
    QByteArray subject;
    QByteArray from;
    QByteArray to;
    QByteArray cc;
    QVariant date;
    QByteArray messageId;
    qsizetype headerSize = 0;
    // The same text folded for search, in the columns of mail_search_text: UTF-8, worked
    // out here rather than by SQLite on the writing thread.
    QByteArray foldedSubject;
    QByteArray foldedFrom;
    QByteArray foldedTo;
    QByteArray foldedCc;
    QByteArray foldedBody;
    // The words of the folded text for the word list (listedWords()), or when they were
    // worked out ahead for a bulk write, their numbers.
    QByteArray words;
    std::shared_ptr<const MailWordNumbers> numbers;
    std::vector<quint32> wordNumbers;
    // The text index's tokens of the folded columns, in their order, when worked out ahead.
    BigramTokens tokens;
};

// Text as UTF-8 bytes, never null (a null text is kept as an empty one).
QByteArray utf8Bytes(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    return bytes.isNull() ? QByteArray("") : bytes;
}

// Folded text as the text table keeps it: UTF-8 bytes (never null: the columns are NOT NULL).
QByteArray foldedBytes(const QString &text)
{
    QByteArray bytes = foldForSearch(text).toUtf8();
    return bytes.isNull() ? QByteArray("") : bytes;
}

// What the threads that parse a bulk write share: the numbers of the words.
struct MailExtraction : ExtractionContext
{
    MailWordNumbers numbers;
};

// `ahead`: for a writer on another thread, which then only hands the text index its tokens
// (and, with `extraction`, gathers the words by their numbers).
std::shared_ptr<const MailRows> mailRowsOf(const Item &item, bool ahead,
                                           const std::shared_ptr<MailExtraction> &extraction = nullptr)
{
    // From the bytes, not from a message the item may carry: that one belongs to the
    // caller's thread.
    const QByteArray raw = item.payloadData();
    if (raw.isEmpty()) {
        return nullptr;
    }
    auto rows = std::make_shared<MailRows>();
    // One parse for the envelope and the text: every GMime object costs a lock of the GLib
    // object system when it goes, which the threads that parse a bulk import share.
    const Mime::Message message = Mime::Message::fromBytes(raw);
    const Mime::Envelope envelope = message.envelope();
    const QString subject = envelope.subject;
    const QString from = Mime::prettyAddresses(envelope.from);
    const QString to = Mime::prettyAddresses(envelope.to);
    const QString cc = Mime::prettyAddresses(envelope.cc);
    rows->subject = utf8Bytes(subject);
    rows->from = utf8Bytes(from);
    rows->to = utf8Bytes(to);
    rows->cc = utf8Bytes(cc);
    rows->date = envelope.date.isValid() ? QVariant(envelope.date.toMSecsSinceEpoch()) : QVariant();
    if (!envelope.messageId.isEmpty()) {
        rows->messageId = utf8Bytes(QString::fromLatin1(envelope.messageId));
    }
    rows->headerSize = headerBlockSize(raw);
    rows->foldedSubject = foldedBytes(subject);
    rows->foldedFrom = foldedBytes(from);
    rows->foldedTo = foldedBytes(to);
    rows->foldedCc = foldedBytes(cc);
    rows->foldedBody = foldedBytes(Mime::searchableText(message));
    rows->words =
        listedWords({rows->foldedSubject, rows->foldedFrom, rows->foldedTo, rows->foldedCc, rows->foldedBody});
    if (extraction) {
        extraction->numbers.numbersOf(rows->words, rows->wordNumbers);
        rows->numbers = std::shared_ptr<const MailWordNumbers>(extraction, &extraction->numbers);
        rows->words.clear();
    }
    if (ahead) {
        rows->tokens =
            BigramTokens({rows->foldedSubject, rows->foldedFrom, rows->foldedTo, rows->foldedCc, rows->foldedBody});
    }
    return rows;
}

// How many (word, mail) pairs a batch gathers before it writes them: an import of a few
// thousand mails writes each word once.
constexpr qsizetype MostGatheredWordItems = 4000000;

class MailIndexBatch : public IndexBatch
{
public:
    explicit MailIndexBatch(StoreSession &session)
        : mSession(session)
        , mInsertEnvelope(session)
        , mInsertText(session)
        , mInsertIndex(session)
    { }

    bool prepare(StoreOutcome &out)
    {
        // The inserts of every mail on SQLite's own interface, their values bound in place: a
        // bulk write runs them a few thousand times a second.
        return mInsertEnvelope.prepare(
                   u"INSERT INTO mail_envelopes (item_id, subject, sender, recipients_to, recipients_cc, "
                   "date, message_id, header_size) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                   out) &&
            mInsertText.prepare(u"INSERT INTO mail_search_text (item_id, subject, sender, recipients_to, "
                                "recipients_cc, body) VALUES (?, ?, ?, ?, ?, ?)"_s,
                                out) &&
            mInsertIndex.prepare(u"INSERT INTO mail_index (rowid, subject, sender, recipients_to, recipients_cc, "
                                 "body) VALUES (?, ?, ?, ?, ?, ?)"_s,
                                 out) &&
            mSession.prepare(mDeleteEnvelope, u"DELETE FROM mail_envelopes WHERE item_id = ?"_s, out) &&
            mSession.prepare(mDeleteText, u"DELETE FROM mail_search_text WHERE item_id = ?"_s, out);
    }

    bool add(Item::Id id, const Item &item, const IndexRows *extracted, StoreOutcome &out) override
    {
        std::shared_ptr<const MailRows> own;
        const auto *rows = dynamic_cast<const MailRows *>(extracted);
        if (!rows) {
            own = mailRowsOf(item, false);
            rows = own.get();
        }
        if (!rows) {
            return true;
        }
        mInsertEnvelope.addBindValue(id);
        mInsertEnvelope.addBindTextView(rows->subject);
        mInsertEnvelope.addBindTextView(rows->from);
        mInsertEnvelope.addBindTextView(rows->to);
        mInsertEnvelope.addBindTextView(rows->cc);
        mInsertEnvelope.addBindValue(rows->date);
        mInsertEnvelope.addBindTextView(rows->messageId);
        mInsertEnvelope.addBindValue(qint64(rows->headerSize));
        if (!mInsertEnvelope.run(out) || !runWithText(mInsertText, id, *rows, out)) {
            return false;
        }
        // The text row and its index row take the same values in the same order.
        const BigramReplay tokens(rows->tokens);
        return runWithText(mInsertIndex, id, *rows, out) && addWords(id, *rows, out);
    }

    bool finish(StoreOutcome &out) override { return mWords.write(mSession, out); }

    bool remove(Item::Id id, StoreOutcome &out) override
    {
        mDeleteEnvelope.bindValue(0, id);
        mDeleteText.bindValue(0, id);
        return mSession.exec(mDeleteEnvelope, out) && mSession.exec(mDeleteText, out);
    }

private:
    // The mails of the words are written together at the end, or when they grow large.
    bool addWords(Item::Id id, const MailRows &rows, StoreOutcome &out)
    {
        if (rows.numbers) {
            mWords.add(id, rows.numbers, rows.wordNumbers);
        } else {
            mWords.add(id, rows.words);
        }
        return mWords.idCount() < MostGatheredWordItems || mWords.write(mSession, out);
    }

    static bool runWithText(SqliteStatement &statement, Item::Id id, const MailRows &rows, StoreOutcome &out)
    {
        statement.addBindValue(qint64(id));
        statement.addBindBytesView(rows.foldedSubject);
        statement.addBindBytesView(rows.foldedFrom);
        statement.addBindBytesView(rows.foldedTo);
        statement.addBindBytesView(rows.foldedCc);
        statement.addBindBytesView(rows.foldedBody);
        return statement.run(out);
    }

    StoreSession &mSession;
    MailWordItems mWords;
    SqliteStatement mInsertEnvelope;
    SqliteStatement mInsertText;
    SqliteStatement mInsertIndex;
    QSqlQuery mDeleteEnvelope;
    QSqlQuery mDeleteText;
};

// The columns of mail_search_text a field is looked for in. Fixed names, never text from
// outside.
QStringList columnsOf(EmailSearchTerm::EmailSearchField field)
{
    switch (field) {
    case EmailSearchTerm::Subject:
        return {u"subject"_s};
    case EmailSearchTerm::HeaderFrom:
        return {u"sender"_s};
    case EmailSearchTerm::HeaderTo:
        return {u"recipients_to"_s};
    case EmailSearchTerm::HeaderCC:
        return {u"recipients_cc"_s};
    case EmailSearchTerm::Body:
        return {u"body"_s};
    case EmailSearchTerm::Message:
        return {u"subject"_s, u"sender"_s, u"recipients_to"_s, u"recipients_cc"_s, u"body"_s};
    case EmailSearchTerm::Unknown:
        break;
    }
    return {};
}

// The id a filter tests, in the filter's text; searchMail puts in how SQLite may use it.
const auto FilterId = u"{id}"_s;

// A query as two SQL conditions over one mail (mail_envelopes e, mail_search_text s):
// `filter` reads only e and the index, and lets through every mail that can match and few
// others; `check` decides on the folded text. The search asks for both: SQLite evaluates
// the filter before it reads a mail's text, so the text of most mails is never read.
struct MailCondition
{
    QString filter; // empty: lets everything through
    QVariantList filterBinds;
    QString check;
    QVariantList checkBinds;
    // The candidates by words, when the query has them: every mail that matches is listed
    // under one of the words of each group (the ids of mail_words).
    bool byWords = false;
    QList<QList<qint64>> wordGroups;
};

// A part of a word that more listed words hold than this filters little: the bigrams serve.
constexpr qsizetype MostWordsPerPart = 400;
// A part that more words hold than this is likely frequent: the newest mails are checked
// first, as for any frequent text, before the mails of its many words are read.
constexpr qsizetype MostWordsAskedFirst = 24;
// Of the parts of a text, the mails of at most this many are read, those that fewest
// words hold.
constexpr qsizetype MostPartsAsked = 3;

// The word groups of a folded text: each part of the text between separators lies within
// one word of any text that holds it, so a mail that holds the text is listed, for each
// part, under one of the words that hold the part or as one with a word too long to list.
// False when no part narrows enough to be worth it.
bool wordGroups(const QString &foldedText, const MailWordList &words, QList<QList<qint64>> &groups)
{
    const QByteArray text = foldedText.toUtf8();
    QList<QList<qint64>> parts;
    forEachWord(text, [&](qsizetype offset, qsizetype length) {
        QList<qint64> ids;
        if (length <= MaxIndexedWordBytes &&
            !words.wordsContaining(QByteArrayView(text).sliced(offset, length), MostWordsPerPart, ids)) {
            return;
        }
        if (words.longWordId() != 0) {
            ids.append(words.longWordId());
        }
        if (!parts.contains(ids)) {
            parts.append(ids);
        }
    });
    std::stable_sort(parts.begin(), parts.end(),
                     [](const QList<qint64> &a, const QList<qint64> &b) { return a.size() < b.size(); });
    groups = parts.first(std::min(parts.size(), MostPartsAsked));
    return !groups.isEmpty();
}

bool leafCondition(const SearchTerm &leaf, const MailWordList *words, MailCondition &condition, QString &error)
{
    const QStringList columns = columnsOf(EmailSearchTerm::fromKey(leaf.key()));
    if (columns.isEmpty()) {
        error = u"Unsupported search term \"%1\""_s.arg(leaf.key());
        return false;
    }
    const QString value = foldForSearch(leaf.value().toString());
    const bool contains = leaf.condition() == SearchTerm::Condition::Contains;
    // As bytes, like the text in the table: a text value never equals a blob in SQLite.
    const QByteArray bytes = value.toUtf8();
    QStringList checks;
    for (const QString &column : columns) {
        checks << (contains ? u"corvel_contains(s.%1, ?)"_s : u"s.%1 = ?"_s).arg(column);
        condition.checkBinds << bytes;
    }
    condition.check = u'(' + checks.join(u" OR "_s) + u')';
    condition.byWords = contains && words && wordGroups(value, *words, condition.wordGroups);
    // A mail that holds the text holds each of its bigrams; a shorter text finds its
    // mails by their text alone.
    const QString bigrams = bigramQuery(value);
    if (!bigrams.isEmpty()) {
        condition.filter = FilterId + u" IN (SELECT rowid FROM mail_index WHERE mail_index MATCH ?)"_s;
        condition.filterBinds << bigrams;
    }
    return true;
}

bool mailCondition(const SearchTerm &term, const MailWordList *words, MailCondition &condition, QString &error)
{
    if (!term.isGroup()) {
        return leafCondition(term, words, condition, error);
    }
    const bool any = term.relation() == SearchTerm::Relation::Or;
    QStringList filters;
    QList<QVariantList> filterBinds;
    QStringList checks;
    bool unfiltered = false;
    // Alternatives have candidates by words when all have the same (the same text in several
    // fields, as "anywhere" asks: the list holds the words of every field); requirements when
    // any has.
    bool byWords = any;
    bool first = true;
    for (const SearchTerm &sub : term.subTerms()) {
        MailCondition member;
        if (!mailCondition(sub, words, member, error)) {
            return false;
        }
        checks << member.check;
        condition.checkBinds += member.checkBinds;
        if (any) {
            byWords = byWords && member.byWords && (first || member.wordGroups == condition.wordGroups);
            condition.wordGroups = member.wordGroups;
        } else if (member.byWords) {
            byWords = true;
            condition.wordGroups += member.wordGroups;
        }
        first = false;
        if (member.filter.isEmpty()) {
            unfiltered = true;
            continue;
        }
        // The index holds every field, so the same text in several fields (as "anywhere"
        // asks) needs its candidates once.
        bool seen = false;
        for (qsizetype i = 0; i < filters.size() && !seen; ++i) {
            seen = filters.at(i) == member.filter && filterBinds.at(i) == member.filterBinds;
        }
        if (!seen) {
            filters << member.filter;
            filterBinds << member.filterBinds;
        }
    }
    condition.byWords = byWords && !condition.wordGroups.isEmpty();
    if (checks.isEmpty()) {
        // No terms: every indexed mail.
        condition.check = u"1"_s;
        return true;
    }
    const QString join = any ? u" OR "_s : u" AND "_s;
    condition.check = u'(' + checks.join(join) + u')';
    // Of alternatives, one without a filter lets everything through; of requirements, each
    // filter narrows.
    if (!(any && unfiltered) && !filters.isEmpty()) {
        condition.filter = filters.size() == 1 ? filters.first() : u'(' + filters.join(join) + u')';
        for (const QVariantList &binds : std::as_const(filterBinds)) {
            condition.filterBinds += binds;
        }
    }
    return true;
}

// The mails listed under the word groups: under one word of each.
bool wordCandidates(StoreSession &session, const QList<QList<qint64>> &groups, QList<Item::Id> &candidates,
                    StoreOutcome &out)
{
    std::vector<qint64> result;
    bool started = false;
    for (const QList<qint64> &group : groups) {
        std::vector<qint64> items;
        if (!mailsOfWords(session, group, items, out)) {
            return false;
        }
        if (!started) {
            result.swap(items);
            started = true;
        } else {
            std::vector<qint64> both;
            std::set_intersection(result.begin(), result.end(), items.begin(), items.end(), std::back_inserter(both));
            result.swap(both);
        }
        if (result.empty()) {
            break;
        }
    }
    candidates = QList<Item::Id>(result.begin(), result.end());
    return true;
}
} // namespace

bool MailIndexer::handles(const QString &mimeType) const
{
    return mimeType == MimeTypes::message();
}

std::unique_ptr<IndexBatch> MailIndexer::begin(StoreSession &session, StoreOutcome &out) const
{
    auto batch = std::make_unique<MailIndexBatch>(session);
    if (!batch->prepare(out)) {
        return nullptr;
    }
    return batch;
}

std::shared_ptr<const IndexRows> MailIndexer::extract(const Item &item) const
{
    return mailRowsOf(item, true);
}

std::shared_ptr<ExtractionContext> MailIndexer::beginExtraction() const
{
    return std::make_shared<MailExtraction>();
}

std::shared_ptr<const IndexRows> MailIndexer::extractAhead(const Item &item,
                                                           const std::shared_ptr<ExtractionContext> &context) const
{
    return mailRowsOf(item, true, std::dynamic_pointer_cast<MailExtraction>(context));
}

QString mailMessageId(const Item &item, const IndexRows *rows)
{
    if (const auto *mail = dynamic_cast<const MailRows *>(rows)) {
        return mail->messageId.isNull() ? QString() : QString::fromUtf8(mail->messageId);
    }
    const QByteArray raw = item.payloadData();
    return raw.isEmpty() ? QString() : QString::fromLatin1(Mime::Message::fromBytes(raw).messageId());
}

qsizetype headerBlockSize(const QByteArray &raw)
{
    // The first empty line ends the header block; it belongs to the block.
    for (qsizetype at = raw.indexOf('\n'); at >= 0; at = raw.indexOf('\n', at + 1)) {
        if (at + 1 < raw.size() && raw.at(at + 1) == '\n') {
            return at + 2;
        }
        if (at + 2 < raw.size() && raw.at(at + 1) == '\r' && raw.at(at + 2) == '\n') {
            return at + 3;
        }
    }
    return raw.size();
}

namespace
{
// How many of the newest mails a limited search reads by their text alone before it asks the
// index. A text that many mails hold fills the limit long before; checking a mail's text
// costs a few microseconds, so the window costs tens of milliseconds at most, while asking
// the index first costs as much for every query and, for common bigrams, filters little.
constexpr int DefaultNewestWindow = 12000;
// Up to how many candidates of a filter by words are read and sorted, rather than found along
// the date index.
constexpr qsizetype MostDrivingCandidates = 2000;
std::atomic<int> sNewestWindow = DefaultNewestWindow;

// Runs one id query: the binds in the order of the SQL text.
bool selectIds(StoreSession &session, const QString &sql, const QList<QVariantList> &binds, QList<Item::Id> &ids,
               StoreOutcome &out)
{
    QSqlQuery query;
    if (!session.prepare(query, sql, out)) {
        return false;
    }
    for (const QVariantList &group : binds) {
        for (const QVariant &value : group) {
            query.addBindValue(value);
        }
    }
    if (!session.exec(query, out)) {
        return false;
    }
    ids.clear();
    while (query.next()) {
        ids.append(query.value(0).toLongLong());
    }
    query.finish();
    return true;
}
// Ids as a list of SQL numbers: ids the store handed out, never text from outside.
QString idList(const QList<Item::Id> &ids)
{
    QString list;
    list.reserve(ids.size() * 8);
    for (const Item::Id id : ids) {
        if (!list.isEmpty()) {
            list += u',';
        }
        list += QString::number(id);
    }
    return list;
}

// The newest of the candidates that match, at most `limit`: the candidates sorted by date
// alone, then their text checked newest first, a few more at a time than are still missing,
// so that a search with many candidates reads the text of about as many mails as it lists.
bool checkNewestFirst(StoreSession &session, const QList<Item::Id> &candidates, const MailCondition &condition,
                      int limit, QList<Item::Id> &found, StoreOutcome &out)
{
    if (candidates.isEmpty()) {
        return true;
    }
    QList<Item::Id> ordered;
    // The plus keeps SQLite from walking the date index to find the candidates in order.
    if (!selectIds(session,
                   u"SELECT item_id FROM mail_envelopes WHERE item_id IN ("_s + idList(candidates) +
                       u") ORDER BY +date DESC, +item_id DESC"_s,
                   {}, ordered, out)) {
        return false;
    }
    for (qsizetype at = 0; at < ordered.size() && found.size() < limit;) {
        const QList<Item::Id> chunk = ordered.mid(at, std::max<qsizetype>(2 * (limit - found.size()), 16));
        at += chunk.size();
        QList<Item::Id> matching;
        if (!selectIds(session,
                       u"SELECT s.item_id FROM mail_search_text s WHERE s.item_id IN ("_s + idList(chunk) +
                           u") AND "_s + condition.check,
                       {condition.checkBinds}, matching, out)) {
            return false;
        }
        const QSet<Item::Id> matches(matching.cbegin(), matching.cend());
        for (const Item::Id id : chunk) {
            if (matches.contains(id) && found.size() < limit) {
                found.append(id);
            }
        }
    }
    return true;
}
} // namespace

void setMailSearchWindow(int mails)
{
    sNewestWindow = mails > 0 ? mails : DefaultNewestWindow;
}

bool searchMail(ItemReader &reader, StoreSession &session, const SearchQuery &query, Item::List &items,
                StoreOutcome &out)
{
    const std::shared_ptr<const MailWordList> words = MailWordList::current(session, out);
    if (!words) {
        return false;
    }
    MailCondition condition;
    QString error;
    if (!mailCondition(query.term(), words.get(), condition, error)) {
        out = StoreOutcome::failure(Job::InvalidRequestError, error);
        return false;
    }
    // Ids first, newest first (NULL, an unknown date, sorts last in descending order), so
    // that a limit keeps the latest matches of the whole store; then only those items are
    // read.
    const bool limited = query.limit() >= 0;
    const QString order = u" ORDER BY e.date DESC, e.item_id DESC"_s;
    const QString join = u" JOIN mail_search_text s ON s.item_id = e.item_id WHERE "_s;
    const QVariantList limit = limited ? QVariantList{query.limit()} : QVariantList{};
    const QString limitClause = limited ? u" LIMIT ?"_s : QString();
    QList<Item::Id> found;
    // Where the walk of the whole store goes on when the window was read already: after its
    // last mail, undated mails included.
    QString after;
    QVariantList afterBinds;

    // Candidates by words are few or nearly all matches: when they are few, they are
    // sorted and checked newest first (none: nothing to do); when many, the newest mails hold
    // enough of them, as for any frequent text.
    if (limited && condition.byWords) {
        qsizetype narrowest = MostWordsPerPart + 1;
        for (const QList<qint64> &group : std::as_const(condition.wordGroups)) {
            narrowest = std::min(narrowest, group.size());
        }
        if (narrowest <= MostWordsAskedFirst) {
            QList<Item::Id> candidates;
            if (!wordCandidates(session, condition.wordGroups, candidates, out)) {
                return false;
            }
            if (candidates.size() <= MostDrivingCandidates) {
                return checkNewestFirst(session, candidates, condition, query.limit(), found, out) &&
                    reader.readIds(found, items, out);
            }
        }
    }

    if (limited && !condition.filter.isEmpty()) {
        // The newest mails first, by their text alone: a frequent text ends here. The window
        // ends at the date and id of its last mail, so that the walk keeps to the date index
        // and stops at the limit; when the window reaches undated mails (or the store is
        // smaller than the window), the walk below does all.
        QSqlQuery bound;
        if (!session.prepare(bound,
                             u"SELECT date, item_id FROM mail_envelopes ORDER BY date DESC, item_id DESC LIMIT 1 "
                             "OFFSET ?"_s,
                             out)) {
            return false;
        }
        bound.addBindValue(sNewestWindow.load() - 1);
        if (!session.exec(bound, out)) {
            return false;
        }
        if (bound.next() && !bound.value(0).isNull()) {
            const QVariantList edge{bound.value(0), bound.value(1)};
            bound.finish();
            const QString window = u"SELECT e.item_id FROM mail_envelopes e"_s + join +
                u"(e.date, e.item_id) >= (?, ?) AND "_s + condition.check + order + limitClause;
            if (!selectIds(session, window, {edge, condition.checkBinds, limit}, found, out)) {
                return false;
            }
            if (found.size() >= query.limit()) {
                return reader.readIds(found, items, out);
            }
            after = u"((e.date, e.item_id) < (?, ?) OR e.date IS NULL) AND "_s;
            afterBinds = edge;
        }
    }

    // The whole store. With a limit the walk follows the date index and stops at the limit;
    // the filter spares the text of mails that cannot match, and its unary plus keeps SQLite
    // from driving the query from it and sorting every candidate. Without a limit every match
    // is wanted, and the filter may drive.
    QString filter = condition.filter;
    filter.replace(FilterId, limited ? u"+e.item_id"_s : u"e.item_id"_s);
    QString sql = u"SELECT e.item_id FROM mail_envelopes e"_s + join + after;
    if (!filter.isEmpty()) {
        sql += filter + u" AND "_s;
    }
    sql += condition.check + order + limitClause;
    QList<Item::Id> older;
    const QVariantList rest = limited ? QVariantList{query.limit() - found.size()} : QVariantList{};
    if (!selectIds(session, sql, {afterBinds, condition.filterBinds, condition.checkBinds, rest}, older, out)) {
        return false;
    }
    found += older;
    return reader.readIds(found, items, out);
}
} // namespace Corvel
