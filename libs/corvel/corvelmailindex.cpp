#include "corvelmailindex_p.h"

#include "corvelitemreader_p.h"
#include "corveljob.h"
#include "corvelmimetypes_p.h"
#include "corvelsearchtext_p.h"
#include "corvelstoresession_p.h"

#include <mimeenvelope.h>
#include <mimetext.h>

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// As for contacts: the trigram index finds nothing in fewer than three code points, so
// shorter "contains" values scan the indexed text instead.
constexpr qsizetype MinTrigramLength = 3;

class MailIndexBatch : public IndexBatch
{
public:
    explicit MailIndexBatch(StoreSession &session)
        : mSession(session)
    { }

    bool prepare(StoreOutcome &out)
    {
        return mSession.prepare(mInsertEnvelope,
                                u"INSERT INTO mail_envelopes (item_id, subject, sender, recipients_to, recipients_cc, "
                                "date, message_id, header_size) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                out) &&
            mSession.prepare(mInsertText,
                             u"INSERT INTO mail_text (rowid, subject, sender, recipients_to, recipients_cc) "
                             "VALUES (?, ?, ?, ?, ?)"_s,
                             out) &&
            mSession.prepare(mInsertBody, u"INSERT INTO mail_body (rowid, body) VALUES (?, ?)"_s, out) &&
            mSession.prepare(mDeleteEnvelope, u"DELETE FROM mail_envelopes WHERE item_id = ?"_s, out) &&
            mSession.prepare(mDeleteText, u"DELETE FROM mail_text WHERE rowid = ?"_s, out) &&
            mSession.prepare(mDeleteBody, u"DELETE FROM mail_body WHERE rowid = ?"_s, out);
    }

    bool add(Item::Id id, const Item &item, StoreOutcome &out) override
    {
        const QByteArray raw = item.payloadData();
        if (raw.isEmpty()) {
            return true;
        }
        // From the bytes, not from a message the item may carry: that one belongs to the
        // caller's thread.
        const Mime::Envelope envelope = Mime::parseEnvelope(raw);
        const QString from = Mime::prettyAddresses(envelope.from);
        const QString to = Mime::prettyAddresses(envelope.to);
        const QString cc = Mime::prettyAddresses(envelope.cc);
        mInsertEnvelope.bindValue(0, id);
        mInsertEnvelope.bindValue(1, notNull(envelope.subject));
        mInsertEnvelope.bindValue(2, notNull(from));
        mInsertEnvelope.bindValue(3, notNull(to));
        mInsertEnvelope.bindValue(4, notNull(cc));
        mInsertEnvelope.bindValue(5,
                                  envelope.date.isValid() ? QVariant(envelope.date.toMSecsSinceEpoch()) : QVariant());
        mInsertEnvelope.bindValue(
            6, envelope.messageId.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(envelope.messageId)));
        mInsertEnvelope.bindValue(7, headerBlockSize(raw));
        if (!mSession.exec(mInsertEnvelope, out)) {
            return false;
        }
        mInsertText.bindValue(0, id);
        mInsertText.bindValue(1, notNull(foldForSearch(envelope.subject)));
        mInsertText.bindValue(2, notNull(foldForSearch(from)));
        mInsertText.bindValue(3, notNull(foldForSearch(to)));
        mInsertText.bindValue(4, notNull(foldForSearch(cc)));
        if (!mSession.exec(mInsertText, out)) {
            return false;
        }
        mInsertBody.bindValue(0, id);
        mInsertBody.bindValue(1, notNull(foldForSearch(Mime::searchableText(QByteArrayView(raw)))));
        return mSession.exec(mInsertBody, out);
    }

    bool remove(Item::Id id, StoreOutcome &out) override
    {
        mDeleteEnvelope.bindValue(0, id);
        mDeleteText.bindValue(0, id);
        mDeleteBody.bindValue(0, id);
        return mSession.exec(mDeleteEnvelope, out) && mSession.exec(mDeleteText, out) &&
            mSession.exec(mDeleteBody, out);
    }

private:
    StoreSession &mSession;
    QSqlQuery mInsertEnvelope;
    QSqlQuery mInsertText;
    QSqlQuery mInsertBody;
    QSqlQuery mDeleteEnvelope;
    QSqlQuery mDeleteText;
    QSqlQuery mDeleteBody;
};

// Where a field is indexed: columns of mail_text, and whether the body counts. Fixed
// names, never text from outside.
struct FieldColumns
{
    QStringList envelope;
    bool body = false;
};

FieldColumns columnsOf(EmailSearchTerm::EmailSearchField field)
{
    switch (field) {
    case EmailSearchTerm::Subject:
        return {{u"subject"_s}, false};
    case EmailSearchTerm::HeaderFrom:
        return {{u"sender"_s}, false};
    case EmailSearchTerm::HeaderTo:
        return {{u"recipients_to"_s}, false};
    case EmailSearchTerm::HeaderCC:
        return {{u"recipients_cc"_s}, false};
    case EmailSearchTerm::Body:
        return {{}, true};
    case EmailSearchTerm::Message:
        return {{u"subject"_s, u"sender"_s, u"recipients_to"_s, u"recipients_cc"_s}, true};
    case EmailSearchTerm::Unknown:
        break;
    }
    return {};
}

// An FTS5 phrase: the text in double quotes, its own quotes doubled.
QString phrase(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

// A GLOB pattern that finds the text anywhere: the pattern characters of the text in
// brackets, so that they match only themselves.
QString containsPattern(const QString &text)
{
    QString pattern = u"*"_s;
    for (const QChar c : text) {
        if (c == u'*' || c == u'?' || c == u'[') {
            pattern += u'[' + c + u']';
        } else {
            pattern += c;
        }
    }
    return pattern + u'*';
}

// A query as one compound SELECT of item ids: a leaf selects from the text indexes, a group
// joins its members with UNION (or) or INTERSECT (and).
struct IdSelect
{
    QString sql;
    QVariantList binds;
};

bool leafSelect(const SearchTerm &leaf, IdSelect &select, QString &error)
{
    const FieldColumns columns = columnsOf(EmailSearchTerm::fromKey(leaf.key()));
    if (columns.envelope.isEmpty() && !columns.body) {
        error = u"Unsupported search term \"%1\""_s.arg(leaf.key());
        return false;
    }
    const QString value = foldForSearch(leaf.value().toString());
    const bool contains = leaf.condition() == SearchTerm::Condition::Contains;
    QStringList parts;
    if (!columns.envelope.isEmpty() && contains && value.toUcs4().size() >= MinTrigramLength) {
        parts << u"SELECT rowid FROM mail_text WHERE mail_text MATCH ?"_s;
        select.binds << QString(u'{' + columns.envelope.join(u' ') + u"} : "_s + phrase(value));
    } else {
        // Too short for the trigram index, or a whole-field comparison: the envelope text is
        // small enough to scan.
        for (const QString &column : columns.envelope) {
            parts << (contains ? u"SELECT rowid FROM mail_text WHERE instr(%1, ?) > 0"_s
                               : u"SELECT rowid FROM mail_text WHERE %1 = ?"_s)
                         .arg(column);
            select.binds << value;
        }
    }
    if (columns.body) {
        // The trigram index serves GLOB; with fewer than three characters SQLite scans.
        parts << (contains ? u"SELECT rowid FROM mail_body WHERE body GLOB ?"_s
                           : u"SELECT rowid FROM mail_body WHERE body = ?"_s);
        select.binds << (contains ? containsPattern(value) : value);
    }
    select.sql = parts.join(u" UNION "_s);
    return true;
}

bool idSelect(const SearchTerm &term, IdSelect &select, QString &error)
{
    if (!term.isGroup()) {
        return leafSelect(term, select, error);
    }
    QStringList members;
    for (const SearchTerm &sub : term.subTerms()) {
        IdSelect member;
        if (!idSelect(sub, member, error)) {
            return false;
        }
        // Wrapped, so that a compound member keeps its own order of evaluation.
        members << u"SELECT * FROM ("_s + member.sql + u')';
        select.binds += member.binds;
    }
    if (members.isEmpty()) {
        // No terms: every indexed mail.
        select.sql = u"SELECT item_id FROM mail_envelopes"_s;
        return true;
    }
    select.sql = members.join(term.relation() == SearchTerm::Relation::Or ? u" UNION "_s : u" INTERSECT "_s);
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

bool searchMail(ItemReader &reader, StoreSession &session, const SearchQuery &query, Item::List &items,
                StoreOutcome &out)
{
    IdSelect select;
    QString error;
    if (!idSelect(query.term(), select, error)) {
        out = StoreOutcome::failure(Job::InvalidRequestError, error);
        return false;
    }
    // Ids first, newest first (undated last), so that a limit keeps the latest matches of
    // the whole store; then only those items are read. Sorting whole rows would read the
    // payload of every match before the limit applies.
    QString sql = u"SELECT e.item_id FROM mail_envelopes e WHERE e.item_id IN ("_s + select.sql +
        u") ORDER BY e.date IS NULL, e.date DESC, e.item_id DESC"_s;
    if (query.limit() >= 0) {
        sql += u" LIMIT ?"_s;
    }
    QSqlQuery ids;
    if (!session.prepare(ids, sql, out)) {
        return false;
    }
    for (const QVariant &value : std::as_const(select.binds)) {
        ids.addBindValue(value);
    }
    if (query.limit() >= 0) {
        ids.addBindValue(query.limit());
    }
    if (!session.exec(ids, out)) {
        return false;
    }
    QList<Item::Id> found;
    while (ids.next()) {
        found.append(ids.value(0).toLongLong());
    }
    ids.finish();
    return reader.readIds(found, items, out);
}
} // namespace Corvel
