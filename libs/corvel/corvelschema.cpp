#include "corvelschema_p.h"

#include "corvelcollection.h"
#include "corvelcontactindex_p.h"
#include "corvelcontactsummary.h"
#include "corveljob.h"
#include "corvelmailwords_p.h"
#include "corvelmimetypes_p.h"
#include "corvelrecorduid_p.h"
#include "corvelsearchtext_p.h"
#include "corvelstoresession_p.h"

#include <contacts/addressee.h>

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace Corvel::Schema
{
namespace
{
// Version 1. Item and collection ids are never reused (AUTOINCREMENT): the tools print ids
// that clients quote back later, and a stale id must not reach a new record.
//
// Search indexes hold text folded by the library (SQLite's own case folding covers ASCII
// only): contact_terms for exact and prefix matches and short "contains" queries,
// contact_text (an FTS5 trigram index) for "contains" queries of three characters or more.
// For mail: the envelope columns, a trigram index of the folded envelope text and one of the
// folded body text.
// Rows of the FTS tables use the item id as rowid. A trigger drops the index rows with
// their item, also when a collection goes and takes its items with it (an import writes
// thousands of term rows, and a foreign key would check each one).
const char *const sVersion1[] = {
    R"(CREATE TABLE resources (
        id INTEGER PRIMARY KEY,
        identifier TEXT NOT NULL UNIQUE,
        name TEXT NOT NULL,
        type TEXT NOT NULL,
        type_name TEXT NOT NULL DEFAULT '',
        capabilities TEXT NOT NULL DEFAULT '',
        mime_types TEXT NOT NULL DEFAULT '',
        status INTEGER NOT NULL DEFAULT 0,
        status_message TEXT NOT NULL DEFAULT '',
        online INTEGER NOT NULL DEFAULT 1))",
    R"(CREATE TABLE collections (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        parent_id INTEGER REFERENCES collections(id) ON DELETE CASCADE,
        resource_id INTEGER NOT NULL REFERENCES resources(id) ON DELETE CASCADE,
        name TEXT NOT NULL,
        display_name TEXT NOT NULL DEFAULT '',
        content_mime_types TEXT NOT NULL DEFAULT '',
        rights INTEGER NOT NULL DEFAULT 0,
        is_virtual INTEGER NOT NULL DEFAULT 0,
        remote_id TEXT))",
    "CREATE INDEX collections_parent ON collections(parent_id)",
    R"(CREATE TABLE special_collections (
        type TEXT PRIMARY KEY,
        collection_id INTEGER NOT NULL REFERENCES collections(id) ON DELETE CASCADE))",
    R"(CREATE TABLE items (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        collection_id INTEGER NOT NULL REFERENCES collections(id) ON DELETE CASCADE,
        mime_type TEXT NOT NULL,
        remote_id TEXT,
        revision INTEGER NOT NULL DEFAULT 0,
        flags TEXT NOT NULL DEFAULT '',
        mtime INTEGER NOT NULL,
        size INTEGER NOT NULL DEFAULT 0,
        payload BLOB))",
    // Serves listings of a collection, with or without a MIME type, and (over the list of
    // all collections) listings of one MIME type; one index less to keep on every insert.
    "CREATE INDEX items_collection ON items(collection_id, mime_type)",
    // One row per name or address; the key serves exact and prefix matches.
    R"(CREATE TABLE contact_terms (
        kind INTEGER NOT NULL,
        folded TEXT NOT NULL,
        item_id INTEGER NOT NULL,
        PRIMARY KEY (kind, folded, item_id)) WITHOUT ROWID)",
    "CREATE INDEX contact_terms_item ON contact_terms(item_id)",
    "CREATE VIRTUAL TABLE contact_text USING fts5(name, email, tokenize = 'trigram case_sensitive 1')",
    R"(CREATE TABLE mail_envelopes (
        item_id INTEGER PRIMARY KEY,
        subject TEXT NOT NULL DEFAULT '',
        sender TEXT NOT NULL DEFAULT '',
        recipients_to TEXT NOT NULL DEFAULT '',
        recipients_cc TEXT NOT NULL DEFAULT '',
        date INTEGER,
        message_id TEXT,
        header_size INTEGER))",
    // Newest first: a limited mail search returns the latest matches of the whole store.
    "CREATE INDEX mail_envelopes_date ON mail_envelopes(date)",
    ("CREATE VIRTUAL TABLE mail_text USING fts5(subject, sender, recipients_to, recipients_cc, "
     "tokenize = 'trigram case_sensitive 1')"),
    // Bodies are most of the text: without positions (detail=none) the index takes half the
    // time to build and less than half the room; GLOB patterns still use it and SQLite checks
    // each candidate against the text.
    "CREATE VIRTUAL TABLE mail_body USING fts5(body, tokenize = 'trigram case_sensitive 1', detail = none)",
    R"(CREATE TRIGGER items_drop_index AFTER DELETE ON items BEGIN
        DELETE FROM contact_terms WHERE item_id = old.id;
        DELETE FROM contact_text WHERE rowid = old.id;
        DELETE FROM mail_envelopes WHERE item_id = old.id;
        DELETE FROM mail_text WHERE rowid = old.id;
        DELETE FROM mail_body WHERE rowid = old.id;
    END)",
};

// Version 2: one table of the folded text of each mail (the text a search checks its
// candidates against) and, over it, an FTS5 index of bigrams without positions. A trigram
// index with positions was four times the size and took most of an import's time; bigrams
// also serve two-character queries, and every candidate is checked against the text anyway.
// The index is external-content. The store adds its rows itself, in the same statement
// order as the text rows: a trigger would make SQLite open a statement savepoint on every
// row, and FTS5 writes out its pending rows at each savepoint, which made an import three
// times slower. Removal may come through a trigger (a deleted collection takes its items
// with it); FTS5 re-reads the old text to remove a row.
const char *const sVersion2[] = {
    // The text is kept as UTF-8 bytes (BLOB): the store hands it over as bytes, which SQLite
    // then neither converts nor compares as text of another encoding.
    R"(CREATE TABLE mail_search_text (
        item_id INTEGER PRIMARY KEY,
        subject BLOB NOT NULL DEFAULT x'',
        sender BLOB NOT NULL DEFAULT x'',
        recipients_to BLOB NOT NULL DEFAULT x'',
        recipients_cc BLOB NOT NULL DEFAULT x'',
        body BLOB NOT NULL DEFAULT x''))",
    R"(INSERT INTO mail_search_text (item_id, subject, sender, recipients_to, recipients_cc, body)
        SELECT t.rowid, CAST(coalesce(t.subject, '') AS BLOB), CAST(coalesce(t.sender, '') AS BLOB),
               CAST(coalesce(t.recipients_to, '') AS BLOB), CAST(coalesce(t.recipients_cc, '') AS BLOB),
               CAST(coalesce((SELECT b.body FROM mail_body b WHERE b.rowid = t.rowid), '') AS BLOB)
        FROM mail_text t)",
    "DROP TRIGGER items_drop_index",
    "DROP TABLE mail_text",
    "DROP TABLE mail_body",
    R"(CREATE VIRTUAL TABLE mail_index USING fts5(subject, sender, recipients_to, recipients_cc, body,
        content = 'mail_search_text', content_rowid = 'item_id', tokenize = 'corvel_bigram', detail = none))",
    "INSERT INTO mail_index (mail_index) VALUES ('rebuild')",
    R"(CREATE TRIGGER mail_search_text_delete AFTER DELETE ON mail_search_text BEGIN
        INSERT INTO mail_index (mail_index, rowid, subject, sender, recipients_to, recipients_cc, body)
            VALUES ('delete', old.item_id, old.subject, old.sender, old.recipients_to, old.recipients_cc, old.body);
    END)",
    R"(CREATE TRIGGER items_drop_index AFTER DELETE ON items BEGIN
        DELETE FROM contact_terms WHERE item_id = old.id;
        DELETE FROM contact_text WHERE rowid = old.id;
        DELETE FROM mail_envelopes WHERE item_id = old.id;
        DELETE FROM mail_search_text WHERE item_id = old.id;
    END)",
};

// Version 3: the search text folded in full (Unicode's full case folding, "ß" as "ss"), where
// stores up to version 2 kept Qt's simple folding of it. The stored text is folded again:
// folding folded text gives what folding the original gives, and a row of ASCII text stays as
// it is, so that only rows with other text are read closely and written again.
bool isAsciiBytes(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
}

QString refolded(const QString &text)
{
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? text : foldForSearch(text);
}

// The term table: its key holds the folded text, so a changed term is a new row (two terms
// of one contact may now fold alike: the second is dropped).
bool refoldContactTerms(StoreSession &session, StoreOutcome &out)
{
    struct Term
    {
        QVariant kind;
        QString old;
        QString folded;
        QVariant itemId;
    };
    QList<Term> changed;
    QSqlQuery read;
    if (!session.prepare(read, u"SELECT kind, folded, item_id FROM contact_terms"_s, out) || !session.exec(read, out)) {
        return false;
    }
    while (read.next()) {
        const QString old = read.value(1).toString();
        QString folded = refolded(old);
        if (folded != old) {
            changed.append({read.value(0), old, std::move(folded), read.value(2)});
        }
    }
    read.finish();
    QSqlQuery remove;
    QSqlQuery insert;
    if (!session.prepare(remove, u"DELETE FROM contact_terms WHERE kind = ? AND folded = ? AND item_id = ?"_s, out) ||
        !session.prepare(insert, u"INSERT OR IGNORE INTO contact_terms (kind, folded, item_id) VALUES (?, ?, ?)"_s,
                         out)) {
        return false;
    }
    for (const Term &term : std::as_const(changed)) {
        remove.bindValue(0, term.kind);
        remove.bindValue(1, term.old);
        remove.bindValue(2, term.itemId);
        insert.bindValue(0, term.kind);
        insert.bindValue(1, term.folded);
        insert.bindValue(2, term.itemId);
        if (!session.exec(remove, out) || !session.exec(insert, out)) {
            return false;
        }
    }
    return true;
}

// The trigram index of contact names and addresses keeps its own copy of the text.
bool refoldContactText(StoreSession &session, StoreOutcome &out)
{
    struct Row
    {
        QVariant id;
        QString name;
        QString email;
    };
    QList<Row> changed;
    QSqlQuery read;
    if (!session.prepare(read, u"SELECT rowid, name, email FROM contact_text"_s, out) || !session.exec(read, out)) {
        return false;
    }
    while (read.next()) {
        const QString name = read.value(1).toString();
        const QString email = read.value(2).toString();
        Row row{read.value(0), refolded(name), refolded(email)};
        if (row.name != name || row.email != email) {
            changed.append(std::move(row));
        }
    }
    read.finish();
    QSqlQuery update;
    if (!session.prepare(update, u"UPDATE contact_text SET name = ?, email = ? WHERE rowid = ?"_s, out)) {
        return false;
    }
    for (const Row &row : std::as_const(changed)) {
        update.bindValue(0, row.name);
        update.bindValue(1, row.email);
        update.bindValue(2, row.id);
        if (!session.exec(update, out)) {
            return false;
        }
    }
    return true;
}

// The mail text, a batch of mails at a time (bodies are large). A changed mail leaves the
// external-content index with its old text and comes back with the new one: the index
// reads neither by itself.
bool refoldMailText(StoreSession &session, StoreOutcome &out)
{
    constexpr int Columns = 5;
    constexpr int BatchSize = 256;
    struct Row
    {
        QVariant id;
        std::array<QByteArray, Columns> old;
        std::array<QByteArray, Columns> folded;
    };
    QSqlQuery read;
    QSqlQuery unindex;
    QSqlQuery update;
    QSqlQuery index;
    if (!session.prepare(read,
                         u"SELECT item_id, subject, sender, recipients_to, recipients_cc, body FROM mail_search_text "
                         "WHERE item_id > ? ORDER BY item_id LIMIT ?"_s,
                         out) ||
        !session.prepare(unindex,
                         u"INSERT INTO mail_index (mail_index, rowid, subject, sender, recipients_to, recipients_cc, "
                         "body) VALUES ('delete', ?, ?, ?, ?, ?, ?)"_s,
                         out) ||
        !session.prepare(update,
                         u"UPDATE mail_search_text SET subject = ?, sender = ?, recipients_to = ?, recipients_cc = ?, "
                         "body = ? WHERE item_id = ?"_s,
                         out) ||
        !session.prepare(index,
                         u"INSERT INTO mail_index (rowid, subject, sender, recipients_to, recipients_cc, body) "
                         "VALUES (?, ?, ?, ?, ?, ?)"_s,
                         out)) {
        return false;
    }
    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        read.bindValue(0, last);
        read.bindValue(1, BatchSize);
        if (!session.exec(read, out)) {
            return false;
        }
        QList<Row> changed;
        int rows = 0;
        while (read.next()) {
            ++rows;
            last = read.value(0).toLongLong();
            Row row{read.value(0), {}, {}};
            bool differs = false;
            for (int column = 0; column < Columns; ++column) {
                row.old[column] = read.value(column + 1).toByteArray();
                row.folded[column] = isAsciiBytes(row.old[column])
                    ? row.old[column]
                    : foldForSearch(QString::fromUtf8(row.old[column])).toUtf8();
                if (row.folded[column].isNull()) {
                    row.folded[column] = QByteArray(""); // the columns are NOT NULL
                }
                differs = differs || row.folded[column] != row.old[column];
            }
            if (differs) {
                changed.append(std::move(row));
            }
        }
        read.finish();
        for (const Row &row : std::as_const(changed)) {
            unindex.bindValue(0, row.id);
            for (int column = 0; column < Columns; ++column) {
                unindex.bindValue(column + 1, row.old[column]);
                update.bindValue(column, row.folded[column]);
                index.bindValue(column + 1, row.folded[column]);
            }
            update.bindValue(Columns, row.id);
            index.bindValue(0, row.id);
            if (!session.exec(unindex, out) || !session.exec(update, out) || !session.exec(index, out)) {
                return false;
            }
        }
        if (rows < BatchSize) {
            return true;
        }
    }
}

// Version 4: the identifier each record carries in its own data (a mail's Message-ID, a
// card's or calendar object's UID), indexed per collection, so that an import finds a record
// it stored before with one look-up instead of reading the folder.
const char *const sVersion4[] = {
    "ALTER TABLE items ADD COLUMN uid TEXT",
    "CREATE INDEX items_uid ON items(collection_id, uid) WHERE uid IS NOT NULL",
    // Mails have theirs in the envelope table already.
    R"(UPDATE items SET uid = (SELECT e.message_id FROM mail_envelopes e WHERE e.item_id = items.id)
        WHERE mime_type = 'message/rfc822')",
};

// Version 5: beside each contact, what lists of contacts show of it (a ContactSummary), so
// that a search with thousands of matches or a look at every birthday reads no card. The
// stored cards are read once to make them.
const char *const sVersion5[] = {
    R"(CREATE TABLE contact_summaries (
        item_id INTEGER PRIMARY KEY,
        summary BLOB NOT NULL))",
    R"(CREATE TRIGGER items_drop_contact_summary AFTER DELETE ON items BEGIN
        DELETE FROM contact_summaries WHERE item_id = old.id;
    END)",
};

// Version 6: the distinct words of the mail text and, for each word, the mails that hold it,
// so that a search for a part of a word reads the mails of the few words that hold it. A
// word's rows stay when its mails go or change (ids are never given out again): the lists
// may hold more than the mails do, never less.
const char *const sVersion6[] = {
    R"(CREATE TABLE mail_words (
        id INTEGER PRIMARY KEY,
        word BLOB NOT NULL UNIQUE))",
    R"(CREATE TABLE mail_word_items (
        word_id INTEGER NOT NULL,
        items BLOB NOT NULL))",
    "CREATE INDEX mail_word_items_word ON mail_word_items(word_id)",
};

// Version 7: resources whose data lives in files of a folder, and for each item read from
// such a file what the store saw of it (name, size, modification time in nanoseconds, a hash
// of the bytes), so that a rescan reads only the files that changed and a write-back sees a
// file that another program changed meanwhile. The file rows go with their items.
const char *const sVersion7[] = {
    R"(CREATE TABLE resource_folders (
        resource_id INTEGER PRIMARY KEY REFERENCES resources(id) ON DELETE CASCADE,
        kind TEXT NOT NULL,
        path TEXT NOT NULL,
        read_only INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE item_files (
        item_id INTEGER PRIMARY KEY,
        name TEXT NOT NULL,
        size INTEGER NOT NULL,
        mtime INTEGER NOT NULL,
        hash BLOB NOT NULL))",
    "CREATE INDEX item_files_name ON item_files(name)",
    R"(CREATE TRIGGER items_drop_file AFTER DELETE ON items BEGIN
        DELETE FROM item_files WHERE item_id = old.id;
    END)",
};

struct DefaultCollection
{
    QString name;
    QStringList mimeTypes;
    Collection::Rights rights;
    QString special;
};

struct DefaultResource
{
    QString identifier;
    QString name;
    QString type;
    QString typeName;
    QStringList mimeTypes;
    DefaultCollection top;
    QList<DefaultCollection> children;
};

QList<DefaultResource> defaultResources()
{
    const auto all = Collection::Rights(Collection::Right::AllRights);
    const auto foldersOnly = Collection::Right::CanCreateCollection | Collection::Right::CanChangeCollection;
    const QStringList contactTypes = {MimeTypes::contact(), MimeTypes::contactGroup()};
    const QStringList calendarTypes = {MimeTypes::event(), MimeTypes::todo(), MimeTypes::journal()};
    const QStringList mailTypes = {MimeTypes::message()};
    return {
        {u"corvel_contacts"_s,
         u"Personal Contacts"_s,
         u"corvel_contacts"_s,
         u"Contacts"_s,
         contactTypes,
         {u"Personal Contacts"_s, contactTypes, all, {}},
         {}},
        {u"corvel_calendar"_s,
         u"Personal Calendar"_s,
         u"corvel_calendar"_s,
         u"Calendar"_s,
         calendarTypes,
         {u"Personal Calendar"_s, calendarTypes, all, {}},
         {}},
        {u"corvel_mail"_s,
         u"Local Folders"_s,
         u"corvel_mail"_s,
         u"Mail"_s,
         mailTypes,
         {u"Local Folders"_s, {Collection::mimeType()}, foldersOnly, {}},
         {
             {u"Inbox"_s, mailTypes, all, u"inbox"_s},
             {u"Sent"_s, mailTypes, all, u"sent-mail"_s},
             {u"Drafts"_s, mailTypes, all, u"drafts"_s},
             {u"Trash"_s, mailTypes, all, u"trash"_s},
         }},
    };
}

bool insertCollection(StoreSession &session, const DefaultCollection &collection, qint64 resourceId,
                      const QVariant &parentId, qint64 &id, StoreOutcome &out)
{
    QSqlQuery query;
    if (!session.prepare(query,
                         u"INSERT INTO collections (parent_id, resource_id, name, content_mime_types, rights) "
                         "VALUES (?, ?, ?, ?, ?)"_s,
                         out)) {
        return false;
    }
    query.addBindValue(parentId);
    query.addBindValue(resourceId);
    query.addBindValue(collection.name);
    query.addBindValue(collection.mimeTypes.join(u','));
    query.addBindValue(int(collection.rights));
    if (!session.exec(query, out)) {
        return false;
    }
    id = query.lastInsertId().toLongLong();
    if (collection.special.isEmpty()) {
        return true;
    }
    QSqlQuery special;
    if (!session.prepare(special, u"INSERT INTO special_collections (type, collection_id) VALUES (?, ?)"_s, out)) {
        return false;
    }
    special.addBindValue(collection.special);
    special.addBindValue(id);
    return session.exec(special, out);
}

bool createDefaults(StoreSession &session, StoreOutcome &out)
{
    for (const DefaultResource &resource : defaultResources()) {
        QSqlQuery query;
        if (!session.prepare(query,
                             u"INSERT INTO resources (identifier, name, type, type_name, capabilities, mime_types) "
                             "VALUES (?, ?, ?, ?, ?, ?)"_s,
                             out)) {
            return false;
        }
        query.addBindValue(resource.identifier);
        query.addBindValue(resource.name);
        query.addBindValue(resource.type);
        query.addBindValue(resource.typeName);
        query.addBindValue(u"Resource"_s);
        query.addBindValue(resource.mimeTypes.join(u','));
        if (!session.exec(query, out)) {
            return false;
        }
        const qint64 resourceId = query.lastInsertId().toLongLong();
        qint64 topId = -1;
        if (!insertCollection(session, resource.top, resourceId, QVariant(), topId, out)) {
            return false;
        }
        for (const DefaultCollection &child : resource.children) {
            qint64 childId = -1;
            if (!insertCollection(session, child, resourceId, topId, childId, out)) {
                return false;
            }
        }
    }
    return true;
}

bool toVersion1(StoreSession &session, StoreOutcome &out)
{
    for (const char *statement : sVersion1) {
        if (!session.run(QString::fromLatin1(statement), out)) {
            return false;
        }
    }
    return session.run(u"PRAGMA application_id = %1"_s.arg(ApplicationId), out) && createDefaults(session, out);
}

bool toVersion2(StoreSession &session, StoreOutcome &out)
{
    for (const char *statement : sVersion2) {
        if (!session.run(QString::fromLatin1(statement), out)) {
            return false;
        }
    }
    return true;
}

bool toVersion3(StoreSession &session, StoreOutcome &out)
{
    return refoldContactTerms(session, out) && refoldContactText(session, out) && refoldMailText(session, out);
}

// Cards and calendar objects are read once to find their UIDs.
bool fillRecordUids(StoreSession &session, StoreOutcome &out)
{
    QSqlQuery select;
    if (!session.prepare(select, u"SELECT id, mime_type, payload FROM items WHERE mime_type IN (?, ?, ?, ?, ?)"_s,
                         out)) {
        return false;
    }
    for (const QString &type : {MimeTypes::contact(), MimeTypes::contactGroup(), MimeTypes::event(), MimeTypes::todo(),
                                MimeTypes::journal()}) {
        select.addBindValue(type);
    }
    if (!session.exec(select, out)) {
        return false;
    }
    QList<std::pair<qint64, QString>> uids;
    while (select.next()) {
        Item item(select.value(1).toString());
        item.setPayloadData(select.value(2).toByteArray());
        const QString uid = recordUid(item);
        if (!uid.isEmpty()) {
            uids.append({select.value(0).toLongLong(), uid});
        }
    }
    select.finish();
    QSqlQuery update;
    if (!session.prepare(update, u"UPDATE items SET uid = ? WHERE id = ?"_s, out)) {
        return false;
    }
    for (const auto &[id, uid] : std::as_const(uids)) {
        update.bindValue(0, uid);
        update.bindValue(1, id);
        if (!session.exec(update, out)) {
            return false;
        }
    }
    return true;
}

bool toVersion4(StoreSession &session, StoreOutcome &out)
{
    for (const char *statement : sVersion4) {
        if (!session.run(QString::fromLatin1(statement), out)) {
            return false;
        }
    }
    return fillRecordUids(session, out);
}
bool fillContactSummaries(StoreSession &session, StoreOutcome &out)
{
    QSqlQuery select;
    if (!session.prepare(select, u"SELECT id, payload FROM items WHERE mime_type = ?"_s, out)) {
        return false;
    }
    select.addBindValue(MimeTypes::contact());
    if (!session.exec(select, out)) {
        return false;
    }
    QList<std::pair<qint64, QByteArray>> summaries;
    while (select.next()) {
        Item item(MimeTypes::contact());
        item.setPayloadData(select.value(1).toByteArray());
        if (item.hasPayload<Contacts::Addressee>()) {
            summaries.append({select.value(0).toLongLong(),
                              storedContactSummary(ContactSummary::fromAddressee(item.payload<Contacts::Addressee>()),
                                                   item.payloadData())});
        }
    }
    select.finish();
    QSqlQuery insert;
    if (!session.prepare(insert, u"INSERT INTO contact_summaries (item_id, summary) VALUES (?, ?)"_s, out)) {
        return false;
    }
    for (const auto &[id, summary] : std::as_const(summaries)) {
        insert.bindValue(0, id);
        insert.bindValue(1, summary);
        if (!session.exec(insert, out)) {
            return false;
        }
    }
    return true;
}

bool toVersion5(StoreSession &session, StoreOutcome &out)
{
    for (const char *statement : sVersion5) {
        if (!session.run(QString::fromLatin1(statement), out)) {
            return false;
        }
    }
    return fillContactSummaries(session, out);
}

bool fillMailWords(StoreSession &session, StoreOutcome &out)
{
    QSqlQuery select;
    if (!session.prepare(select,
                         u"SELECT item_id, subject, sender, recipients_to, recipients_cc, body FROM mail_search_text"_s,
                         out) ||
        !session.exec(select, out)) {
        return false;
    }
    MailWordItems words;
    while (select.next()) {
        QList<QByteArray> texts;
        for (int column = 1; column <= 5; ++column) {
            texts.append(select.value(column).toByteArray());
        }
        words.add(select.value(0).toLongLong(),
                  listedWords({texts.at(0), texts.at(1), texts.at(2), texts.at(3), texts.at(4)}));
        if (words.idCount() > 4000000 && !words.write(session, out)) {
            return false;
        }
    }
    select.finish();
    return words.write(session, out);
}

bool toVersion6(StoreSession &session, StoreOutcome &out)
{
    for (const char *statement : sVersion6) {
        if (!session.run(QString::fromLatin1(statement), out)) {
            return false;
        }
    }
    return fillMailWords(session, out);
}

bool toVersion7(StoreSession &session, StoreOutcome &out)
{
    for (const char *statement : sVersion7) {
        if (!session.run(QString::fromLatin1(statement), out)) {
            return false;
        }
    }
    return true;
}

// Version 8: each mail's date by its id in a small index of its own. Putting a few hundred
// candidates of a search in date order looks up each date; the table's rows are large, so
// those look-ups read a page of the file each, where this index stays in the cache.
bool toVersion8(StoreSession &session, StoreOutcome &out)
{
    return session.run(u"CREATE INDEX IF NOT EXISTS mail_envelopes_item_date ON mail_envelopes(item_id, date)"_s, out);
}

// Version 9: the fingerprints of the contact summaries in a hash that takes eight bytes a
// step (a listing hashes every card it reads). Each row made from its card gets the new
// fingerprint; any other was out of date before and stays so (its card is parsed when read).
bool toVersion9(StoreSession &session, StoreOutcome &out)
{
    QSqlQuery select;
    if (!session.prepare(
            select,
            u"SELECT s.item_id, i.payload, s.summary FROM contact_summaries s JOIN items i ON i.id = s.item_id"_s,
            out) ||
        !session.exec(select, out)) {
        return false;
    }
    QList<std::pair<qint64, QByteArray>> rows;
    while (select.next()) {
        QByteArray row = refingerprintedContactSummary(select.value(2).toByteArray(), select.value(1).toByteArray());
        if (!row.isNull()) {
            rows.append({select.value(0).toLongLong(), std::move(row)});
        }
    }
    select.finish();
    QSqlQuery update;
    if (!session.prepare(update, u"UPDATE contact_summaries SET summary = ? WHERE item_id = ?"_s, out)) {
        return false;
    }
    for (const auto &[id, row] : std::as_const(rows)) {
        update.bindValue(0, row);
        update.bindValue(1, id);
        if (!session.exec(update, out)) {
            return false;
        }
    }
    return true;
}
} // namespace

bool upgrade(StoreSession &session, int from, StoreOutcome &out)
{
    using Step = bool (*)(StoreSession &, StoreOutcome &);
    // Step i brings version i to i + 1.
    static const Step steps[] = {&toVersion1, &toVersion2, &toVersion3, &toVersion4, &toVersion5,
                                 &toVersion6, &toVersion7, &toVersion8, &toVersion9};
    static_assert(std::size(steps) == Version);
    for (int version = from; version < Version; ++version) {
        if (!steps[version](session, out)) {
            return false;
        }
    }
    // PRAGMA takes no bound values; the value is our own constant.
    return session.run(u"PRAGMA user_version = %1"_s.arg(Version), out);
}
} // namespace Corvel::Schema
