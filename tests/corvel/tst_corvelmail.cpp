// Mails in the store: the message payload, the envelope part, and the mail search (case
// folded, newest first, short queries, the index kept in step with changes, stores of the
// first layout brought up to date).

#include "storetestutils.h"

#include <corvel/corvelcollectioncreatejob.h>
#include <corvel/corvelcollectiondeletejob.h>
#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemdeletejob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelitemmodifyjob.h>
#include <corvel/corvelitemmovejob.h>
#include <corvel/corvelitemsearchjob.h>
#include <corvel/corvelstore.h>
#include <corvel/private/corvelmailindex_p.h>
#include <corvel/private/corvelsqlitesearch_p.h>

#include <mime/mimemessage.h>

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using Corvel::Collection;
using Corvel::EmailSearchTerm;
using Corvel::Item;
using Corvel::SearchTerm;

namespace
{
const QString MailType = u"message/rfc822"_s;

Collection folder(const QString &name)
{
    auto *job = new Corvel::CollectionFetchJob(Collection::root(), Corvel::CollectionFetchJob::Recursive);
    Collection found;
    runJob(job, [&](Corvel::CollectionFetchJob *j) {
        for (const Collection &collection : j->collections()) {
            if (collection.name() == name) {
                found = collection;
            }
        }
    });
    return found;
}

QByteArray mailBytes(const QByteArray &subject, const QByteArray &from, const QByteArray &date, const QByteArray &body,
                     const QByteArray &extraHeaders = {})
{
    QByteArray raw = "From: " + from + "\r\nTo: Bob Example <bob@example.org>\r\n";
    if (!subject.isNull()) {
        raw += "Subject: " + subject + "\r\n";
    }
    if (!date.isNull()) {
        raw += "Date: " + date + "\r\n";
    }
    return raw + extraHeaders + "MIME-Version: 1.0\r\n\r\n" + body;
}

// Mails from Ann with the given subjects, each dated at 10:00 UTC on that day of March 2024,
// or undated for day 0.
Item::List mailsOfMarch(const QList<std::pair<int, QByteArray>> &mails)
{
    Item::List items;
    for (const auto &[day, subject] : mails) {
        Item item(MailType);
        const QByteArray date =
            day ? QDate(2024, 3, day).toString(u"ddd, dd MMM yyyy"_s).toLatin1() + " 10:00:00 +0000" : QByteArray();
        item.setPayloadData(mailBytes(subject, "Ann <ann@example.org>", date, "text\r\n"));
        items << item;
    }
    return items;
}

Item storeMail(const QByteArray &raw, const Collection &collection)
{
    Item item(MailType);
    item.setPayloadData(raw);
    Item created;
    runJob(new Corvel::ItemCreateJob(item, collection), [&](Corvel::ItemCreateJob *j) { created = j->item(); });
    return created;
}

// A query as the mail search tool builds it: one "contains" term per field, joined by OR.
Corvel::SearchQuery anyOf(const QList<EmailSearchTerm::EmailSearchField> &fields, const QString &text, int limit = -1)
{
    Corvel::SearchQuery query(SearchTerm::Relation::Or);
    for (EmailSearchTerm::EmailSearchField field : fields) {
        query.addTerm(EmailSearchTerm(field, text, SearchTerm::Condition::Contains));
    }
    query.setLimit(limit);
    return query;
}

// A connection of the test's own to a store file, with the text index's extensions, for
// what the store's jobs do not show: the index's own consistency check, the schema version.
class RawStore
{
public:
    explicit RawStore(const QString &path)
        : mName(u"raw-"_s + path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, mName);
        db.setDatabaseName(path);
        mOpen = db.open();
        QString error;
        mOpen = mOpen && Corvel::installSearchExtensions(db, error);
        if (!error.isEmpty()) {
            qWarning() << error;
        }
    }
    ~RawStore() { QSqlDatabase::removeDatabase(mName); }

    bool isOpen() const { return mOpen; }
    // Runs each statement; the error of the first that fails, or an empty string.
    QString run(const QStringList &statements)
    {
        QSqlDatabase db = QSqlDatabase::database(mName);
        for (const QString &sql : statements) {
            QSqlQuery query(db);
            if (!query.exec(sql)) {
                return sql + u": "_s + query.lastError().text();
            }
        }
        return QString();
    }
    // Runs one statement with bound values; its error, or an empty string.
    QString exec(const QString &sql, const QVariantList &values)
    {
        QSqlQuery query(QSqlDatabase::database(mName));
        query.prepare(sql);
        for (const QVariant &value : values) {
            query.addBindValue(value);
        }
        return query.exec() ? QString() : sql + u": "_s + query.lastError().text();
    }
    QVariant value(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(mName));
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }
    // The index's own consistency check, and for each bigram: as many mails found through
    // the index as hold it in their text (a removal that left index rows behind, or an
    // addition that wrote none, shows here).
    QString checkIndex(const QStringList &bigrams)
    {
        const QString failed = run({u"INSERT INTO mail_index (mail_index) VALUES ('integrity-check')"_s});
        if (!failed.isEmpty()) {
            return failed;
        }
        QSqlDatabase db = QSqlDatabase::database(mName);
        for (const QString &bigram : bigrams) {
            QSqlQuery indexed(db);
            indexed.prepare(u"SELECT count(*) FROM mail_index WHERE mail_index MATCH ?"_s);
            indexed.addBindValue(QString(u'"' + bigram + u'"'));
            QSqlQuery held(db);
            held.prepare(u"SELECT count(*) FROM mail_search_text WHERE corvel_contains(subject, ?) OR "
                         "corvel_contains(sender, ?) OR corvel_contains(recipients_to, ?) OR "
                         "corvel_contains(recipients_cc, ?) OR corvel_contains(body, ?)"_s);
            for (int i = 0; i < 5; ++i) {
                held.addBindValue(bigram);
            }
            if (!indexed.exec() || !indexed.next() || !held.exec() || !held.next()) {
                return indexed.lastError().text() + held.lastError().text();
            }
            if (indexed.value(0).toInt() != held.value(0).toInt()) {
                return u"\"%1\": %2 in the index, %3 in the text"_s.arg(bigram)
                    .arg(indexed.value(0).toInt())
                    .arg(held.value(0).toInt());
            }
        }
        return QString();
    }
    // For each word that the texts hold only as a whole word: the word listed once, and every
    // mail that holds it among the mails listed under it (the lists may keep mails that went
    // or changed, never miss one).
    QString checkWords(const QStringList &words)
    {
        QSqlDatabase db = QSqlDatabase::database(mName);
        for (const QString &word : words) {
            QSqlQuery listed(db);
            listed.prepare(u"SELECT i.items FROM mail_words w JOIN mail_word_items i ON i.word_id = w.id "
                           "WHERE w.word = ?"_s);
            listed.addBindValue(word.toUtf8());
            QSqlQuery held(db);
            held.prepare(u"SELECT item_id FROM mail_search_text WHERE corvel_contains(subject, ?) OR "
                         "corvel_contains(sender, ?) OR corvel_contains(recipients_to, ?) OR "
                         "corvel_contains(recipients_cc, ?) OR corvel_contains(body, ?)"_s);
            for (int i = 0; i < 5; ++i) {
                held.addBindValue(word.toUtf8());
            }
            QSqlQuery once(db);
            once.prepare(u"SELECT count(*) FROM mail_words WHERE word = ?"_s);
            once.addBindValue(word.toUtf8());
            if (!listed.exec() || !held.exec() || !once.exec() || !once.next()) {
                return listed.lastError().text() + held.lastError().text() + once.lastError().text();
            }
            if (once.value(0).toInt() != 1) {
                return u"\"%1\" is listed %2 times"_s.arg(word).arg(once.value(0).toInt());
            }
            // Each row: the ids in order, each as its distance from the one before, seven bits
            // a byte, the last byte of a number without its top bit.
            QSet<qint64> mails;
            while (listed.next()) {
                qint64 id = 0;
                quint64 value = 0;
                int shift = 0;
                for (const char c : listed.value(0).toByteArray()) {
                    value |= quint64(quint8(c) & 0x7f) << shift;
                    shift += 7;
                    if (!(quint8(c) & 0x80)) {
                        id += qint64(value);
                        mails.insert(id);
                        value = 0;
                        shift = 0;
                    }
                }
            }
            int holding = 0;
            while (held.next()) {
                ++holding;
                if (!mails.contains(held.value(0).toLongLong())) {
                    return u"\"%1\": mail %2 holds it and is not listed"_s.arg(word).arg(held.value(0).toLongLong());
                }
            }
            if (holding == 0) {
                return u"\"%1\": no mail holds it"_s.arg(word);
            }
        }
        return QString();
    }

private:
    QString mName;
    bool mOpen = false;
};

QStringList subjects(const Corvel::SearchQuery &query, JobOutcome *outcome = nullptr,
                     const QStringList &mimeTypes = {MailType})
{
    auto *job = new Corvel::ItemSearchJob(query);
    job->setMimeTypes(mimeTypes);
    job->fetchScope().fetchPayloadPart(Corvel::MessagePart::Envelope);
    QStringList result;
    const JobOutcome done = runJob(job, [&](Corvel::ItemSearchJob *j) {
        for (const Item &item : j->items()) {
            result << item.payload<Mime::Message>().subject();
        }
    });
    if (outcome) {
        *outcome = done;
    }
    return result;
}
} // namespace

class TestCorvelMail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void messagePayload();
    void envelopePart();
    void search_data();
    void search();
    void searchRefusesForeignTerms();
    void limitKeepsTheNewest();
    void indexFollowsChanges();
    void walkBeyondTheNewest();
    void windowEndsAnywhere();
    void manyCandidatesInDateOrder();
    void indexStaysConsistent();
    void firstLayoutIsUpgraded();
    void simplyFoldedTextIsRefolded();
    void wordListIsFilledOnUpgrade();

private:
    void fillMails();
    std::optional<QTemporaryDir> mDir;
};

void TestCorvelMail::init()
{
    mDir.emplace();
    QVERIFY(mDir->isValid());
    Corvel::Store::setDatabasePath(mDir->filePath(u"store.sqlite"_s));
}

void TestCorvelMail::cleanup()
{
    Corvel::Store::waitForIdle();
    Corvel::Store::setDatabasePath(QString());
    mDir.reset();
}

void TestCorvelMail::fillMails()
{
    const Collection inbox = folder(u"Inbox"_s);
    const Collection sent = folder(u"Sent"_s);
    QVERIFY(inbox.isValid() && sent.isValid());
    const QByteArray mails[] = {
        mailBytes("Quarterly report", "Ann Example <ann@example.org>", "Mon, 04 Mar 2024 09:15:00 +0100",
                  "The numbers are attached.\r\n"),
        mailBytes("=?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?=", "=?UTF-8?Q?J=C3=BCrgen?= <j@example.de>",
                  "Wed, 01 May 2024 12:00:00 +0200", "Bis bald\r\n", "Cc: Carol Jones <carol@example.net>\r\n"),
        mailBytes("Undated", "Dan <dan@example.com>", QByteArray(), "Our quarterly plan\r\n"),
        mailBytes("Agenda", "Eve <eve@example.com>", "Mon, 01 Jan 2024 08:00:00 +0000",
                  "<html><body><p>Meeting <b>tomorrow</b> at ten</p></body></html>",
                  "Content-Type: text/html; charset=utf-8\r\n"),
        mailBytes("Re: Quarterly report", "Bob Example <bob@example.org>", "Sat, 01 Jun 2024 10:00:00 +0000",
                  "Thanks, ΣΟΦΊΑ will check.\r\n"),
        mailBytes("Pattern", "Fay <fay@example.com>", "Tue, 02 Jan 2024 08:00:00 +0000",
                  "Cost: 5*3 [approx]? units\r\n"),
        mailBytes("Party", "Gus <gus@example.com>", "Wed, 03 Jan 2024 08:00:00 +0000",
                  "=F0=9F=8E=89=F0=9F=8E=88 tonight, \"quoted\" text\r\n",
                  "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n"),
        // A word longer than the index lists one by one.
        mailBytes("Long word", "Hal <hal@example.com>", "Thu, 04 Jan 2024 08:00:00 +0000",
                  "Key: " + QByteArray("Zyxw").repeated(20) + ", done\r\n"),
    };
    int i = 0;
    for (const QByteArray &raw : mails) {
        QVERIFY(storeMail(raw, i++ % 2 ? sent : inbox).isValid());
    }
}

void TestCorvelMail::messagePayload()
{
    const QByteArray raw = mailBytes("Hello", "Ann <ann@example.org>", "Mon, 04 Mar 2024 09:15:00 +0100", "Body\r\n");
    Item item;
    item.setPayload(Mime::Message::fromBytes(raw));
    QCOMPARE(item.mimeType(), MailType);
    QVERIFY(item.hasPayload<Mime::Message>());
    QCOMPARE(item.payload<Mime::Message>().subject(), u"Hello"_s);

    const Item stored = storeMail(item.payloadData(), folder(u"Drafts"_s));
    auto *fetch = new Corvel::ItemFetchJob(stored);
    fetch->fetchScope().fetchFullPayload();
    Item fetched;
    runJob(fetch, [&](Corvel::ItemFetchJob *j) { fetched = j->items().value(0); });
    QVERIFY(fetched.hasPayload<Mime::Message>());
    const Mime::Message message = fetched.payload<Mime::Message>();
    QCOMPARE(message.subject(), u"Hello"_s);
    QCOMPARE(message.from().value(0).address, u"ann@example.org"_s);
    QVERIFY(message.bodyText().contains(u"Body"_s));

    // A mail fetched without payload, and an item of another kind, hold no message.
    auto *bare = new Corvel::ItemFetchJob(stored);
    runJob(bare, [&](Corvel::ItemFetchJob *j) { fetched = j->items().value(0); });
    QVERIFY(!fetched.hasPayload<Mime::Message>());
    QVERIFY(fetched.payload<Mime::Message>().isNull());
    Item contact(u"text/vcard"_s);
    contact.setPayloadData(raw);
    QVERIFY(!contact.hasPayload<Mime::Message>());
}

void TestCorvelMail::envelopePart()
{
    const QByteArray body = "A long body that an envelope fetch leaves in the store.\r\n";
    const QByteArray raw = mailBytes("Envelope only", "Ann <ann@example.org>", "Mon, 04 Mar 2024 09:15:00 +0100", body);
    const Collection inbox = folder(u"Inbox"_s);
    const Item stored = storeMail(raw, inbox);

    auto *fetch = new Corvel::ItemFetchJob(stored);
    fetch->fetchScope().fetchPayloadPart(Corvel::MessagePart::Envelope);
    fetch->fetchScope().setAncestorRetrieval(Corvel::ItemFetchScope::AncestorRetrieval::Parent);
    Item fetched;
    runJob(fetch, [&](Corvel::ItemFetchJob *j) { fetched = j->items().value(0); });
    QVERIFY(fetched.hasPayload());
    QVERIFY(!fetched.payloadData().contains("long body"));
    QVERIFY(raw.startsWith(fetched.payloadData()));
    const Mime::Message message = fetched.payload<Mime::Message>();
    QCOMPARE(message.subject(), u"Envelope only"_s);
    QCOMPARE(message.date().toUTC(), QDateTime(QDate(2024, 3, 4), QTime(8, 15), Qt::UTC));
    QCOMPARE(fetched.parentCollection().displayName(), u"Inbox"_s);
    QCOMPARE(fetched.parentCollection().id(), inbox.id());
}

void TestCorvelMail::search_data()
{
    QTest::addColumn<QList<EmailSearchTerm::EmailSearchField>>("fields");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    using F = EmailSearchTerm;
    const QList<F::EmailSearchField> all = {F::Subject, F::HeaderFrom, F::HeaderTo, F::HeaderCC, F::Body};
    // Newest first; the undated mail last.
    QTest::newRow("all fields") << all << u"QUARTERLY"_s
                                << QStringList{u"Re: Quarterly report"_s, u"Quarterly report"_s, u"Undated"_s};
    QTest::newRow("subject only") << QList<F::EmailSearchField>{F::Subject} << u"quarterly"_s
                                  << QStringList{u"Re: Quarterly report"_s, u"Quarterly report"_s};
    // Every way of writing the sharp s finds it, and the subject finds itself.
    for (const QString &text : {u"GRÜẞE"_s, u"GRÜSSE"_s, u"grüße"_s, u"Grüße aus Köln"_s, u"ße"_s}) {
        QTest::addRow("sharp s: %s", qPrintable(text))
            << QList<F::EmailSearchField>{F::Subject} << text << QStringList{u"Grüße aus Köln"_s};
    }
    QTest::newRow("decoded subject") << QList<F::EmailSearchField>{F::Subject} << u"köln"_s
                                     << QStringList{u"Grüße aus Köln"_s};
    QTest::newRow("encoded sender name") << QList<F::EmailSearchField>{F::HeaderFrom} << u"JÜRGEN"_s
                                         << QStringList{u"Grüße aus Köln"_s};
    QTest::newRow("sender address") << QList<F::EmailSearchField>{F::HeaderFrom} << u"ann@example"_s
                                    << QStringList{u"Quarterly report"_s};
    QTest::newRow("cc only, as the to field")
        << QList<F::EmailSearchField>{F::HeaderTo, F::HeaderCC} << u"carol"_s << QStringList{u"Grüße aus Köln"_s};
    QTest::newRow("html body reduced to text")
        << QList<F::EmailSearchField>{F::Body} << u"meeting tomorrow"_s << QStringList{u"Agenda"_s};
    QTest::newRow("not in the subject") << QList<F::EmailSearchField>{F::Subject} << u"numbers"_s << QStringList();
    QTest::newRow("greek in the body") << QList<F::EmailSearchField>{F::Body} << u"σοφία"_s
                                       << QStringList{u"Re: Quarterly report"_s};
    QTest::newRow("two letters") << QList<F::EmailSearchField>{F::Subject} << u"RE"_s
                                 << QStringList{u"Re: Quarterly report"_s, u"Quarterly report"_s};
    QTest::newRow("one letter, sender") << QList<F::EmailSearchField>{F::HeaderFrom} << u"ü"_s
                                        << QStringList{u"Grüße aus Köln"_s};
    QTest::newRow("whole message field") << QList<F::EmailSearchField>{F::Message} << u"at ten"_s
                                         << QStringList{u"Agenda"_s};
    QTest::newRow("query syntax is text") << all << u"quarterly OR agenda"_s << QStringList();
    QTest::newRow("quote is text") << all << u"\"report"_s << QStringList();
    QTest::newRow("pattern characters are text")
        << QList<F::EmailSearchField>{F::Body} << u"5*3 [APPROX]?"_s << QStringList{u"Pattern"_s};
    QTest::newRow("short pattern characters")
        << QList<F::EmailSearchField>{F::Body} << u"]?"_s << QStringList{u"Pattern"_s};
    QTest::newRow("star is no wildcard") << QList<F::EmailSearchField>{F::Body} << u"cost*units"_s << QStringList();
    // Code points beyond the basic plane are one character each, also in a two-character text.
    QTest::newRow("two emoji") << all << u"🎉🎈"_s << QStringList{u"Party"_s};
    QTest::newRow("emoji and a letter") << QList<F::EmailSearchField>{F::Body} << u"🎈 T"_s << QStringList{u"Party"_s};
    QTest::newRow("emoji not there") << all << u"🎈🎉"_s << QStringList();
    QTest::newRow("quotes in the text") << QList<F::EmailSearchField>{F::Body} << u"\"quoted\""_s
                                        << QStringList{u"Party"_s};
    QTest::newRow("single quote") << all << u"'"_s << QStringList();
    QTest::newRow("nul in the text") << all << u"quar\0terly"_s << QStringList();
    // Every bigram of the text occurs in the mail, the text itself does not.
    QTest::newRow("bigrams all there, text not")
        << QList<F::EmailSearchField>{F::Body} << u"numbers attached"_s << QStringList();
    QTest::newRow("only across two fields") << all << u"report ann"_s << QStringList();
    // Parts of words: inside one, and the end of one, whole ones and the start of one around
    // separators.
    QTest::newRow("inside a word") << QList<F::EmailSearchField>{F::Subject} << u"UARTERL"_s
                                   << QStringList{u"Re: Quarterly report"_s, u"Quarterly report"_s};
    QTest::newRow("across word boundaries")
        << QList<F::EmailSearchField>{F::Body} << u"bers are attach"_s << QStringList{u"Quarterly report"_s};
    QTest::newRow("a word and punctuation")
        << QList<F::EmailSearchField>{F::Body} << u"thanks, σοφ"_s << QStringList{u"Re: Quarterly report"_s};
    QTest::newRow("two separators in a row")
        << QList<F::EmailSearchField>{F::Body} << u"tonight, \"quo"_s << QStringList{u"Party"_s};
    QTest::newRow("a folded word inside another")
        << QList<F::EmailSearchField>{F::Subject} << u"ÜSSE AU"_s << QStringList{u"Grüße aus Köln"_s};
    // A part before a separator ends a word of the mail, one after a separator starts one.
    QTest::newRow("end of one word, start of the next")
        << all << u"rly rep"_s << QStringList{u"Re: Quarterly report"_s, u"Quarterly report"_s};
    QTest::newRow("separator after the text") << QList<F::EmailSearchField>{F::Subject} << u"quarterly "_s
                                              << QStringList{u"Re: Quarterly report"_s, u"Quarterly report"_s};
    QTest::newRow("separator before the text") << QList<F::EmailSearchField>{F::Subject} << u" report"_s
                                               << QStringList{u"Re: Quarterly report"_s, u"Quarterly report"_s};
    QTest::newRow("a start that is no word's start") << all << u"rly eport"_s << QStringList();
    QTest::newRow("longer than any word") << all << u"tomorrowtomorrow"_s << QStringList();
    QTest::newRow("two words run together") << all << u"quarterlyreport"_s << QStringList();
    // A word too long to be listed is found by a part of it, short or long, and whole.
    const QString longWord = u"zyxw"_s.repeated(20);
    for (const QString &text : {u"XWZY"_s, longWord.mid(3, 70), longWord, QString(u"key: "_s + longWord + u", do"_s)}) {
        QTest::addRow("long word: %d characters", int(text.size()))
            << QList<F::EmailSearchField>{F::Body} << text << QStringList{u"Long word"_s};
    }
    QTest::newRow("long word and more") << QList<F::EmailSearchField>{F::Body} << longWord + u"z"_s << QStringList();
}

void TestCorvelMail::search()
{
    QFETCH(QList<EmailSearchTerm::EmailSearchField>, fields);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    fillMails();
    JobOutcome outcome;
    const QStringList found = subjects(anyOf(fields, text), &outcome);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, 0);
    QCOMPARE(found, expected);
    // A limited search (what the mail search tool asks) takes other paths to the same mails.
    QCOMPARE(subjects(anyOf(fields, text, 20)), expected);
}

void TestCorvelMail::searchRefusesForeignTerms()
{
    fillMails();
    Corvel::SearchQuery query;
    query.addTerm(u"contact.name"_s, u"ann"_s, SearchTerm::Condition::Contains);
    JobOutcome outcome;
    subjects(query, &outcome);
    QCOMPARE(outcome.error, int(Corvel::Job::InvalidRequestError));
    QVERIFY(outcome.errorText.contains(u"contact.name"_s));

    // Asked for other kinds of items only: nothing, and no error.
    const QStringList none = subjects(anyOf({EmailSearchTerm::Subject}, u"quarterly"_s), &outcome, {u"text/vcard"_s});
    QCOMPARE(outcome.error, 0);
    QVERIFY(none.isEmpty());

    // Nested groups: (subject has "report") AND (sender has "bob" OR body has "numbers").
    Corvel::SearchQuery nested(SearchTerm::Relation::And);
    nested.addTerm(EmailSearchTerm(EmailSearchTerm::Subject, u"report"_s));
    SearchTerm either(SearchTerm::Relation::Or);
    either.addSubTerm(EmailSearchTerm(EmailSearchTerm::HeaderFrom, u"bob"_s));
    either.addSubTerm(EmailSearchTerm(EmailSearchTerm::Body, u"nu"_s)); // short: the scan path
    nested.addTerm(either);
    QCOMPARE(subjects(nested, &outcome), (QStringList{u"Re: Quarterly report"_s, u"Quarterly report"_s}));
    QCOMPARE(outcome.error, 0);

    // A whole field, folded: equal, not contained.
    Corvel::SearchQuery whole;
    whole.addTerm(EmailSearchTerm(EmailSearchTerm::Subject, u"AGENDA"_s, SearchTerm::Condition::Equal));
    QCOMPARE(subjects(whole), QStringList{u"Agenda"_s});
    Corvel::SearchQuery part;
    part.addTerm(EmailSearchTerm(EmailSearchTerm::Subject, u"agend"_s, SearchTerm::Condition::Equal));
    QCOMPARE(subjects(part), QStringList());
}

void TestCorvelMail::limitKeepsTheNewest()
{
    const Collection inbox = folder(u"Inbox"_s);
    // Stored in an order that is not the order of their dates.
    Item::List items;
    for (int day : {5, 17, 2, 28, 11, 23, 8, 14, 20, 26}) {
        Item item(MailType);
        item.setPayloadData(mailBytes(
            "Status " + QByteArray::number(day), "Ann <ann@example.org>",
            QDate(2024, 2, day).toString(u"ddd, dd MMM yyyy"_s).toLatin1() + " 10:00:00 +0000", "status\r\n"));
        items << item;
    }
    runJob(new Corvel::ItemCreateJob(items, inbox));
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"status"_s, 3)),
             (QStringList{u"Status 28"_s, u"Status 26"_s, u"Status 23"_s}));
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"st"_s, 2)), (QStringList{u"Status 28"_s, u"Status 26"_s}));
}

void TestCorvelMail::indexFollowsChanges()
{
    const Collection inbox = folder(u"Inbox"_s);
    const Item stored =
        storeMail(mailBytes("Old subject", "Ann <ann@example.org>", "Mon, 04 Mar 2024 09:15:00 +0100", "x\r\n"), inbox);
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"old"_s)), QStringList{u"Old subject"_s});

    Item changed = stored;
    changed.setPayloadData(
        mailBytes("New subject", "Ann <ann@example.org>", "Mon, 04 Mar 2024 09:15:00 +0100", "x\r\n"));
    QCOMPARE(runJob(new Corvel::ItemModifyJob(changed)).error, 0);
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"old"_s)), QStringList());
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"new"_s)), QStringList{u"New subject"_s});

    // Flags and moves leave the index as it is.
    Item flagged = changed;
    flagged.setRevision(-1);
    flagged.setFlag(Corvel::MessageFlags::Seen);
    auto *flagsOnly = new Corvel::ItemModifyJob(flagged);
    flagsOnly->setIgnorePayload(true);
    QCOMPARE(runJob(flagsOnly).error, 0);
    QCOMPARE(runJob(new Corvel::ItemMoveJob(stored, folder(u"Trash"_s))).error, 0);
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"new"_s)), QStringList{u"New subject"_s});

    QCOMPARE(runJob(new Corvel::ItemDeleteJob(stored)).error, 0);
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"new"_s)), QStringList());
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"ne"_s)), QStringList());
}

void TestCorvelMail::walkBeyondTheNewest()
{
    // A window of three: the newest three mails are checked by their text alone, the rest
    // through the index, and the answer is the same as one walk over all.
    Corvel::setMailSearchWindow(3);
    const auto restore = qScopeGuard([] { Corvel::setMailSearchWindow(0); });
    const Collection inbox = folder(u"Inbox"_s);
    // Newest first: 10, then three mails of day 9 at one time (the window ends between two of
    // them, and on a match), 8, 4, 2, 1, undated.
    const QList<std::pair<int, QByteArray>> mails = {{4, "match four"},  {9, "match nine c"}, {1, "match one"},
                                                     {10, "other ten"},  {9, "match nine a"}, {2, "match two"},
                                                     {8, "other eight"}, {9, "match nine b"}, {0, "match undated"}};
    QCOMPARE(runJob(new Corvel::ItemCreateJob(mailsOfMarch(mails), inbox)).error, 0);

    // Equal dates: the later stored first.
    const QStringList all = {u"match nine b"_s, u"match nine a"_s, u"match nine c"_s, u"match four"_s,
                             u"match two"_s,    u"match one"_s,    u"match undated"_s};
    for (int limit = 1; limit <= 8; ++limit) {
        QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"match"_s, limit)), all.first(std::min(limit, 7)));
    }
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"match"_s)), all);
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"undated"_s, 5)), QStringList{u"match undated"_s});
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"absent"_s, 5)), QStringList());
}

void TestCorvelMail::windowEndsAnywhere()
{
    // A text that too many words hold to ask for their mails is checked in the newest mails
    // first, then in the rest through the index: wherever the window ends (between equal
    // dates, on an undated mail, beyond the last), the answer is that of one walk over all.
    const Collection inbox = folder(u"Inbox"_s);
    const QList<std::pair<int, QByteArray>> mails = {
        {4, "match four"},    {9, "match nine c"}, {0, "match undated a"}, {10, "other ten"}, {9, "match nine a"},
        {0, "other undated"}, {8, "other eight"},  {9, "match nine b"},    {1, "match one"},  {0, "match undated b"}};
    Item::List items = mailsOfMarch(mails);
    // Many words that hold "match", in the body of a mail whose subject does not.
    QByteArray words;
    for (int i = 0; i < 40; ++i) {
        words += "match" + QByteArray(1, char('a' + i % 26)) + QByteArray::number(i) + ' ';
    }
    Item many(MailType);
    many.setPayloadData(mailBytes("Word list", "Ann <ann@example.org>", "Tue, 05 Mar 2024 10:00:00 +0000", words));
    items << many;
    QCOMPARE(runJob(new Corvel::ItemCreateJob(items, inbox)).error, 0);

    const QStringList all = {u"match nine b"_s, u"match nine a"_s,    u"match nine c"_s,   u"match four"_s,
                             u"match one"_s,    u"match undated b"_s, u"match undated a"_s};
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"match"_s)), all);
    const auto restore = qScopeGuard([] { Corvel::setMailSearchWindow(0); });
    for (int window = 1; window <= 12; ++window) {
        Corvel::setMailSearchWindow(window);
        for (int limit = 1; limit <= 8; ++limit) {
            QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"match"_s, limit)), all.first(std::min(limit, 7)));
        }
        QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"atch u"_s, 5)),
                 (QStringList{u"match undated b"_s, u"match undated a"_s}));
    }
}

void TestCorvelMail::manyCandidatesInDateOrder()
{
    // The mails of a word, newest first, whether few (their dates looked up one by one) or
    // many (found along the date index): dates out of storing order, equal dates, undated
    // mails. The answer without a limit, sorted by SQLite, is the yardstick.
    const Collection inbox = folder(u"Inbox"_s);
    Item::List items;
    for (int i = 0; i < 1200; ++i) {
        const int day = (i * 37) % 29;
        const QByteArray date =
            day ? QDate(2024, 2, day).toString(u"ddd, dd MMM yyyy"_s).toLatin1() + " 10:00:00 +0000" : QByteArray();
        QByteArray body = "filler\r\n";
        if (i % 2 == 0) {
            body += "needle\r\n";
        }
        if (i % 50 == 7) {
            body += "rarity\r\n";
        }
        Item item(MailType);
        item.setPayloadData(mailBytes("Mail " + QByteArray::number(i), "Ann <ann@example.org>", date, body));
        items << item;
    }
    QCOMPARE(runJob(new Corvel::ItemCreateJob(items, inbox)).error, 0);

    for (const QString &text : {u"needle"_s, u"rarity"_s}) {
        const QStringList all = subjects(anyOf({EmailSearchTerm::Body}, text));
        QCOMPARE(all.size(), text == u"needle"_s ? 600 : 24);
        for (int limit : {1, 5, 20, 150, 250}) {
            QCOMPARE(subjects(anyOf({EmailSearchTerm::Body}, text, limit)),
                     all.first(std::min<qsizetype>(limit, all.size())));
        }
    }
}

void TestCorvelMail::indexStaysConsistent()
{
    const Collection inbox = folder(u"Inbox"_s);
    Item::List items;
    for (int i = 0; i < 100; ++i) {
        Item item(MailType);
        // Every other sender as long as the recipient ("Bob Example <bob@example.org>"), its
        // pairs repeating where the recipient's do not: the pairs the index gets for a field
        // must be those of that field's own text.
        const QByteArray from = i % 2 ? "Ann <ann@example.org>" : "Ann Ann Ann <annannann@ann.a>";
        item.setPayloadData(mailBytes("Bulk " + QByteArray::number(i), from, "Mon, 04 Mar 2024 09:15:00 +0100",
                                      "Body number " + QByteArray::number(i)));
        items << item;
    }
    // A body far larger than the others (many distinct pairs of CJK characters), between
    // small ones: the tokenizer's table grows for it and shrinks after it.
    QString large;
    for (int i = 0; i < 100000; ++i) {
        large += QChar(char16_t(0x4e00 + (i * 7919) % 5000));
    }
    large += u"tail end"_s;
    Item big(MailType);
    big.setPayloadData(mailBytes("Large", "Ann <ann@example.org>", "Mon, 04 Mar 2024 09:15:00 +0100", large.toUtf8(),
                                 "Content-Type: text/plain; charset=utf-8\r\n"));
    items.insert(50, big);
    // A mail of many distinct words, each twice: far more than the words of a small mail.
    QByteArray many;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3000; ++i) {
            many += "w" + QByteArray::number(i) + (i % 10 == 9 ? ".\r\n" : " ");
        }
    }
    Item manyWords(MailType);
    manyWords.setPayloadData(mailBytes("Many words", "Ann <ann@example.org>", "Mon, 04 Mar 2024 09:15:00 +0100", many));
    items.append(manyWords);
    Item::List created;
    runJob(new Corvel::ItemCreateJob(items, inbox), [&](Corvel::ItemCreateJob *j) { created = j->items(); });
    QCOMPARE(created.size(), 102);
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Body}, large.mid(99990, 10) + u"tail"_s)), QStringList{u"Large"_s});
    for (const QString &word : {u"w0"_s, u"w1234"_s, u"w2999"_s}) {
        QCOMPARE(subjects(anyOf({EmailSearchTerm::Body}, word)), QStringList{u"Many words"_s});
    }
    // A second bulk write: words listed by the first one, with new ones among them.
    Item::List again;
    for (int n = 0; n < 2; ++n) {
        QByteArray words;
        for (int i = 0; i < 200; ++i) {
            words += "w" + QByteArray::number(i) + ' ';
            if (i % 50 == 49) {
                words += "fresh" + QByteArray::number(i + n) + ' ';
            }
        }
        Item item(MailType);
        item.setPayloadData(mailBytes("Again " + QByteArray::number(n), "Ann <ann@example.org>",
                                      "Mon, 04 Mar 2024 09:15:00 +0100", words));
        again << item;
    }
    QCOMPARE(runJob(new Corvel::ItemCreateJob(again, inbox)).error, 0);
    created.removeLast();
    created.removeAt(50);

    Item changed = created.at(3);
    changed.setPayloadData(mailBytes("Changed", "Bob <bob@example.org>", "Mon, 04 Mar 2024 09:15:00 +0100", "new"));
    QCOMPARE(runJob(new Corvel::ItemModifyJob(changed)).error, 0);
    QCOMPARE(runJob(new Corvel::ItemMoveJob(created.at(4), folder(u"Trash"_s))).error, 0);
    QCOMPARE(runJob(new Corvel::ItemDeleteJob(created.at(5))).error, 0);
    Collection child;
    child.setName(u"Project"_s);
    child.setParentCollection(inbox);
    child.setContentMimeTypes({MailType});
    child.setRights(Collection::Rights(Collection::Right::AllRights));
    auto *createFolder = new Corvel::CollectionCreateJob(child);
    runJob(createFolder, [&](Corvel::CollectionCreateJob *j) { child = j->collection(); });
    QVERIFY(child.isValid());
    QCOMPARE(runJob(new Corvel::ItemMoveJob(created.mid(10, 20), child)).error, 0);
    // A folder that goes takes its mails, and their index rows, with it.
    QCOMPARE(runJob(new Corvel::CollectionDeleteJob(child)).error, 0);
    Corvel::Store::waitForIdle();

    RawStore raw(mDir->filePath(u"store.sqlite"_s));
    QVERIFY(raw.isOpen());
    // "dy" is in the bodies, "bo" in the changed sender and in every recipient, "xa" in the
    // recipients and some senders, "ch" in the changed subject.
    QCOMPARE(raw.checkIndex({u"dy"_s, u"bo"_s, u"xa"_s, u"ch"_s, u"ul"_s, large.mid(500, 2), large.mid(77777, 2)}),
             QString());
    // Whole words too: "changed" came with the changed mail, "bob" with its sender.
    QCOMPARE(raw.checkWords({u"bulk"_s, u"number"_s, u"changed"_s, u"bob"_s, u"end"_s, u"w7"_s, u"w2500"_s, u"w33"_s,
                             u"w150"_s, u"w199"_s, u"fresh49"_s, u"fresh200"_s}),
             QString());
    QCOMPARE(raw.value(u"SELECT count(*) FROM mail_search_text"_s).toInt(), 104 - 1 - 20);
    // Mails 10 to 29 went with the folder.
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Body}, u"number 1"_s)), QStringList{u"Bulk 1"_s});
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"changed"_s)), QStringList{u"Changed"_s});
}

void TestCorvelMail::firstLayoutIsUpgraded()
{
    fillMails();
    const QStringList before = subjects(anyOf({EmailSearchTerm::Message}, u"qu"_s));
    QVERIFY(before.size() >= 3);
    Corvel::Store::waitForIdle();

    // A copy of the store as the first layout kept it: trigram indexes of the folded header
    // and body text, and their trigger.
    const QString old = mDir->filePath(u"first.sqlite"_s);
    {
        RawStore current(mDir->filePath(u"store.sqlite"_s));
        QCOMPARE(current.run({u"VACUUM INTO '%1'"_s.arg(old)}), QString());
    }
    {
        RawStore first(old);
        QCOMPARE(first.run({
                     u"CREATE VIRTUAL TABLE mail_text USING fts5(subject, sender, recipients_to, recipients_cc, "
                     "tokenize = 'trigram case_sensitive 1')"_s,
                     u"CREATE VIRTUAL TABLE mail_body USING fts5(body, tokenize = 'trigram case_sensitive 1', "
                     "detail = none)"_s,
                     u"INSERT INTO mail_text (rowid, subject, sender, recipients_to, recipients_cc) "
                     "SELECT item_id, CAST(subject AS TEXT), CAST(sender AS TEXT), CAST(recipients_to AS TEXT), "
                     "CAST(recipients_cc AS TEXT) FROM mail_search_text"_s,
                     u"INSERT INTO mail_body (rowid, body) SELECT item_id, CAST(body AS TEXT) FROM mail_search_text"_s,
                     u"DROP TABLE mail_index"_s,
                     u"DROP TABLE mail_search_text"_s,
                     u"DROP TRIGGER items_drop_index"_s,
                     u"CREATE TRIGGER items_drop_index AFTER DELETE ON items BEGIN "
                     "DELETE FROM contact_terms WHERE item_id = old.id; "
                     "DELETE FROM contact_text WHERE rowid = old.id; "
                     "DELETE FROM mail_envelopes WHERE item_id = old.id; "
                     "DELETE FROM mail_text WHERE rowid = old.id; "
                     "DELETE FROM mail_body WHERE rowid = old.id; END"_s,
                     u"DROP TRIGGER items_drop_file"_s,
                     u"DROP TABLE item_files"_s,
                     u"DROP TABLE resource_folders"_s,
                     u"DROP TRIGGER items_drop_contact_summary"_s,
                     u"DROP TABLE contact_summaries"_s,
                     u"DROP INDEX items_uid"_s,
                     u"ALTER TABLE items DROP COLUMN uid"_s,
                     u"DROP TABLE mail_words"_s,
                     u"DROP TABLE mail_word_items"_s,
                     u"DROP INDEX mail_envelopes_item_date"_s,
                     u"PRAGMA user_version = 1"_s,
                 }),
                 QString());
    }

    Corvel::Store::setDatabasePath(old);
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Message}, u"qu"_s)), before);
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Body}, u"tomorrow"_s)), QStringList{u"Agenda"_s});
    // A limited search puts its few candidates in date order through the index of dates by id.
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Body}, u"tomorrow"_s, 5)), QStringList{u"Agenda"_s});
    Corvel::Store::waitForIdle();
    RawStore upgraded(old);
    QCOMPARE(upgraded.value(u"PRAGMA user_version"_s).toInt(), Corvel::Store::schemaVersion());
    QCOMPARE(upgraded.value(u"SELECT count(*) FROM sqlite_master WHERE name IN ('mail_text', 'mail_body')"_s).toInt(),
             0);
    QCOMPARE(upgraded.checkIndex({u"qu"_s, u"or"_s, u"ag"_s, u"ür"_s}), QString());
    QCOMPARE(upgraded.checkWords({u"quarterly"_s, u"tomorrow"_s, u"jürgen"_s}), QString());
}

void TestCorvelMail::simplyFoldedTextIsRefolded()
{
    fillMails();
    Corvel::Store::waitForIdle();
    // A copy of the store as the second layout kept it: its text folded case by case, with
    // "ß" as it is, and the index built over that.
    const QString old = mDir->filePath(u"second.sqlite"_s);
    {
        RawStore current(mDir->filePath(u"store.sqlite"_s));
        QCOMPARE(current.run({u"VACUUM INTO '%1'"_s.arg(old)}), QString());
    }
    {
        RawStore second(old);
        QVERIFY(second.isOpen());
        QCOMPARE(second.run({u"INSERT INTO mail_index (mail_index) VALUES ('delete-all')"_s}), QString());
        QCOMPARE(second.exec(u"UPDATE mail_search_text SET subject = ? WHERE subject = ?"_s,
                             {u"grüße aus köln"_s.toUtf8(), u"grüsse aus köln"_s.toUtf8()}),
                 QString());
        QCOMPARE(second.value(u"SELECT changes()"_s).toInt(), 1);
        QCOMPARE(
            second.run({u"INSERT INTO mail_index (mail_index) VALUES ('rebuild')"_s,
                        u"DROP TRIGGER items_drop_contact_summary"_s, u"DROP TABLE contact_summaries"_s,
                        u"DROP INDEX items_uid"_s, u"ALTER TABLE items DROP COLUMN uid"_s, u"DROP TABLE mail_words"_s,
                        u"DROP TRIGGER items_drop_file"_s, u"DROP TABLE item_files"_s, u"DROP TABLE resource_folders"_s,
                        u"DROP TABLE mail_word_items"_s, u"PRAGMA user_version = 2"_s}),
            QString());
    }

    Corvel::Store::setDatabasePath(old);
    for (const QString &text : {u"GRÜSSE"_s, u"grüße"_s, u"ẞE AUS"_s}) {
        QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, text)), QStringList{u"Grüße aus Köln"_s});
    }
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Body}, u"tomorrow"_s)), QStringList{u"Agenda"_s});
    // A limited search puts its few candidates in date order through the index of dates by id.
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Body}, u"tomorrow"_s, 5)), QStringList{u"Agenda"_s});
    Corvel::Store::waitForIdle();
    RawStore upgraded(old);
    QCOMPARE(upgraded.value(u"PRAGMA user_version"_s).toInt(), Corvel::Store::schemaVersion());
    QCOMPARE(upgraded.checkIndex({u"ss"_s, u"üs"_s, u"se"_s, u"qu"_s}), QString());
    QCOMPARE(upgraded.checkWords({u"grüsse"_s, u"köln"_s}), QString());
}

void TestCorvelMail::wordListIsFilledOnUpgrade()
{
    fillMails();
    Corvel::Store::waitForIdle();
    // A copy of the store as the fifth layout kept it: no list of words.
    const QString old = mDir->filePath(u"fifth.sqlite"_s);
    {
        RawStore current(mDir->filePath(u"store.sqlite"_s));
        QCOMPARE(current.run({u"VACUUM INTO '%1'"_s.arg(old)}), QString());
    }
    {
        RawStore fifth(old);
        QCOMPARE(
            fifth.run({u"DROP TRIGGER items_drop_file"_s, u"DROP TABLE item_files"_s, u"DROP TABLE resource_folders"_s,
                       u"DROP TABLE mail_words"_s, u"DROP TABLE mail_word_items"_s, u"PRAGMA user_version = 5"_s}),
            QString());
    }
    Corvel::Store::setDatabasePath(old);
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Subject}, u"uarterl"_s)),
             (QStringList{u"Re: Quarterly report"_s, u"Quarterly report"_s}));
    QCOMPARE(subjects(anyOf({EmailSearchTerm::Body}, u"xwzy"_s)), QStringList{u"Long word"_s});
    Corvel::Store::waitForIdle();
    RawStore upgraded(old);
    QCOMPARE(upgraded.value(u"PRAGMA user_version"_s).toInt(), Corvel::Store::schemaVersion());
    QCOMPARE(upgraded.checkWords({u"quarterly"_s, u"tomorrow"_s, u"grüsse"_s, u"σοφία"_s, u"example"_s}), QString());
    // The long word is not listed.
    QCOMPARE(upgraded.value(u"SELECT count(*) FROM mail_words WHERE length(word) > 64"_s).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestCorvelMail)
#include "tst_corvelmail.moc"
