// mail_search against a real store: the arguments and their order of checks, the blocks
// and their lines, what the tool does with mails it cannot show, and newest first over
// all folders when a limit cuts the list.

#include "mailtooltestutils.h"

#include <corvel/corvelcollectionfetchjob.h>
#include <searchmailtool.h>
#include <searchmailtooljob.h>

#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace MailToolTest;

namespace
{
// Builds a raw mail from header lines and a body. Each header line must bring its own CRLF, since
// MIME-Version is put right behind the last one and the empty line after it ends the headers. No
// Content-Type is set, so the body counts as plain text.
QByteArray mail(const QByteArray &headers, const QByteArray &body)
{
    return headers + "MIME-Version: 1.0\r\n\r\n" + body + "\r\n";
}

// The item ids a result lists, in its order.
QList<Corvel::Item::Id> listedIds(const QString &text)
{
    // MultilineOption lets ^ and $ match at each line of the result, so an Id line counts only if
    // it stands alone with its two leading blanks.
    static const QRegularExpression idLine(u"^  Id: (\\d+)$"_s, QRegularExpression::MultilineOption);
    QList<Corvel::Item::Id> ids;
    for (auto it = idLine.globalMatch(text); it.hasNext();) {
        ids.append(it.next().captured(1).toLongLong());
    }
    return ids;
}

// Runs one statement over a connection of its own, past the library. True means that exactly one
// row was changed: a WHERE clause that hits no row, or several, counts as a failure just as an SQL
// error does.
bool runSql(const QString &statement, const QVariantList &binds)
{
    // Has to come before the second connection is opened, so that the statement meets a store with
    // no work of its own under way.
    Corvel::Store::waitForIdle();
    bool ok = false;
    {
        // The database handle and the query live in this inner scope because
        // QSqlDatabase::removeDatabase() wants them gone: with one still alive, Qt warns that the
        // connection is in use and leaves it unusable.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
        db.setDatabaseName(Corvel::Store::databasePath());
        if (db.open()) {
            QSqlQuery query(db);
            if (query.prepare(statement)) {
                for (const QVariant &value : binds) {
                    query.addBindValue(value);
                }
                ok = query.exec() && query.numRowsAffected() == 1;
            }
        }
    }
    // Frees the name "raw", which the next call uses again for its own connection.
    QSqlDatabase::removeDatabase(u"raw"_s);
    return ok;
}
} // namespace

// Runs the tool, and in one test its job directly, against one store that initTestCase() fills and
// all tests share. Qt Test calls the slots in the order they are declared, and mails stored by
// newestFirst() and localDate() stay for the tests after them. The exact comparisons hold only
// while a query finds no mail beyond the expected ones, so a new mail needs words that no other
// test's query matches.
class SearchMailToolTest : public QObject
{
    Q_OBJECT
private:
    // Ids of the fixture by the names the expected texts use: "{report}" stands for the item
    // id of the mail stored as "report", "{inbox}" for the Inbox's collection id.
    QHash<QString, qint64> mIds;
    // Both folders are invalid until initTestCase() has found the Inbox and created the Archive
    // beside it.
    Corvel::Collection mInbox;
    Corvel::Collection mArchive;
    // The ledger mails of newestFirst(), newest first.
    QList<Corvel::Item::Id> mLedgerByDate;

    // Turns the placeholders of an expected text into the ids this run's store gave out. The
    // braces belong to the searched text, so "{percent}" does not touch "{percentmail}", and the
    // hash's random order does no harm because the digits put in never form a new placeholder.
    QString withIds(QString text) const
    {
        for (auto it = mIds.cbegin(); it != mIds.cend(); ++it) {
            text.replace(u'{' + it.key() + u'}', QString::number(it.value()));
        }
        return text;
    }

    // Stores a mail and notes its id under the key. A failed check leaves only this helper, not
    // its caller, but it still marks initTestCase() as failed, and Qt Test then runs none of the
    // test functions.
    void store(const QString &key, const QByteArray &raw, const Corvel::Collection &folder)
    {
        const Corvel::Item item = storeMail(raw, folder);
        QVERIFY2(item.isValid(), qPrintable(key));
        mIds.insert(key, item.id());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The Date lines are in local time; pin it (winter time in March 2025: UTC+1).
        qputenv("TZ", "Europe/Berlin");
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        Corvel::Collection localFolders;
        // Recursive, because the Inbox may lie at any depth below the root.
        auto *fetch = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
        QVERIFY(runStoreJob<Corvel::CollectionFetchJob>(fetch, [&](Corvel::CollectionFetchJob *job) {
            for (const Corvel::Collection &collection : job->collections()) {
                if (collection.name() == u"Inbox") {
                    mInbox = collection;
                    // Keeps the Inbox's parent by its id alone, which is enough to create the
                    // other folders as siblings of the Inbox.
                    localFolders = Corvel::Collection(collection.parentCollection().id());
                }
            }
        }));
        QVERIFY(mInbox.isValid());
        mArchive = createMailFolder(u"Archive"_s, localFolders);
        QVERIFY(mArchive.isValid());
        const Corvel::Collection nameless = createMailFolder(u"Nameless"_s, localFolders);
        QVERIFY(nameless.isValid());
        // A name that looks like a placeholder of a formatted text stays as it is.
        const Corvel::Collection percent = createMailFolder(u"Sale 100%1 off"_s, localFolders);
        QVERIFY(percent.isValid());
        mIds.insert(u"inbox"_s, mInbox.id());
        mIds.insert(u"archive"_s, mArchive.id());
        mIds.insert(u"percent"_s, percent.id());

        // "quarterly" stands only in the subject, "figures" only in the body and "ann example",
        // with a blank, only in this From header. The field rows rely on that, since each such
        // word can be found in one place alone.
        store(u"report"_s,
              mail("From: Ann Example <ann@example.org>\r\nTo: Bob Example <bob@example.org>\r\n"
                   "Subject: Quarterly report\r\nDate: Tue, 04 Mar 2025 09:15:00 +0100\r\n",
                   "The figures are ready."),
              mInbox);
        // Found through its Cc header only; its Date is in another zone than ours.
        store(u"budget"_s,
              mail("From: carol@example.net\r\nTo: dave@example.net\r\nCc: Zed Copy <zed@copy.example>\r\n"
                   "Subject: Budget draft\r\nDate: Mon, 10 Mar 2025 08:00:00 -0500\r\n",
                   "Numbers attached."),
              mArchive);
        // The two headers use different charsets: =FC and =DF are one byte each in ISO-8859-1,
        // while =C3=BC is a single letter in UTF-8. An underscore stands for a blank in this
        // encoding.
        store(u"encoded"_s,
              mail("From: =?ISO-8859-1?Q?J=FCrgen_Wei=DF?= <j@example.de>\r\n"
                   "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen?=\r\nDate: Sat, 01 Feb 2025 12:00:00 +0000\r\n",
                   "Servus."),
              mInbox);
        store(u"nosubject"_s, mail("From: nobody@example.org\r\nDate: Wed, 05 Feb 2025 10:00:00 +0100\r\n", "lonely"),
              mInbox);
        // Shares the word "memo" with the dated mail below and is stored before it, so listing in
        // the order of storage would put the two the wrong way round.
        store(u"undated"_s, mail("From: ann@example.org\r\nSubject: Undated memo\r\n", "no date here"), mInbox);
        store(u"dated"_s,
              mail("From: ann@example.org\r\nSubject: Memo of the day\r\nDate: Thu, 06 Mar 2025 18:30:00 +0100\r\n",
                   "a dated one"),
              mInbox);
        store(u"percentmail"_s,
              mail("From: ann@example.org\r\nSubject: Percent folder\r\nDate: Mon, 03 Mar 2025 08:00:00 +0100\r\n",
                   "percentage"),
              percent);
        store(u"baddate"_s, mail("From: spam@example.com\r\nSubject: Baddate offer\r\nDate:  <HR>\r\n", "buy"), mInbox);
        store(u"nameless"_s,
              mail("From: ann@example.org\r\nSubject: Folderless note\r\nDate: Fri, 07 Mar 2025 08:00:00 +0100\r\n",
                   "somewhere"),
              nameless);
        // Shares "payload" with the mail stored next, whose bytes are removed further down. That
        // one is a day younger, so it would head the list if it were not skipped.
        store(
            u"kept"_s,
            mail("From: ann@example.org\r\nSubject: Kept payload\r\nDate: Sat, 08 Mar 2025 08:00:00 +0100\r\n", "kept"),
            mInbox);
        store(u"spoiled"_s,
              mail("From: ann@example.org\r\nSubject: Vanishing payload\r\nDate: Sun, 09 Mar 2025 08:00:00 +0100\r\n",
                   "gone"),
              mInbox);

        // Damage the store behind the library's back, as a faulty program might: a folder
        // without any name, and a mail whose bytes are gone while the index still finds it.
        QVERIFY(runSql(u"UPDATE collections SET name = '', display_name = '' WHERE id = ?"_s, {nameless.id()}));
        // Comes after all store() calls, since it needs the id noted under "spoiled". Only the
        // items row is changed here, which is why the words of the mail can still be found.
        QVERIFY(runSql(u"UPDATE items SET payload = ? WHERE id = ?"_s, {QByteArray(""), mIds.value(u"spoiled"_s)}));
    }

    // Each row gives the whole result text, with ids as placeholders that search() fills in.
    // Finding nothing is a normal answer, so isError is false there; it is true only for arguments
    // the tool refuses.
    void search_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("isError");

        // The form of one block: the subject without indent, then lines indented by two blanks,
        // and no newline after the last. A mail that lacks To, Cc or Date has no such line, rather
        // than an empty one.
        const QString report = u"Quarterly report\n"
                               "  From: Ann Example <ann@example.org>\n"
                               "  To: Bob Example <bob@example.org>\n"
                               "  Date: 2025-03-04T09:15:00\n"
                               "  Folder: Inbox (folder_id: {inbox})\n"
                               "  Id: {report}"_s;
        // 08:00 at -0500 is 13:00 UTC, and Berlin is still on winter time on 10 March, one hour
        // ahead of UTC, hence 14:00.
        const QString budget = u"Budget draft\n"
                               "  From: carol@example.net\n"
                               "  To: dave@example.net\n"
                               "  Cc: Zed Copy <zed@copy.example>\n"
                               "  Date: 2025-03-10T14:00:00\n"
                               "  Folder: Archive (folder_id: {archive})\n"
                               "  Id: {budget}"_s;
        const QString encoded = u"Grüße aus München\n"
                                "  From: Jürgen Weiß <j@example.de>\n"
                                "  Date: 2025-02-01T13:00:00\n"
                                "  Folder: Inbox (folder_id: {inbox})\n"
                                "  Id: {encoded}"_s;
        // One text serves a query that is missing, blank or of another type. For the limit there
        // are two: one for a whole number outside 1 to 100, one for a value that is no whole
        // number at all.
        const QString queryError = u"Argument query must be a non-empty string"_s;
        const QString limitRange = u"Argument limit must be an integer between 1 and 100"_s;
        const QString limitType = u"Argument limit must be an integer"_s;
        const auto q = [](const QString &query) { return QJsonObject{{u"query"_s, query}}; };
        const auto with = [](const QString &query, const QString &name, const QJsonValue &value) {
            return QJsonObject{{u"query"_s, query}, {name, value}};
        };

        QTest::newRow("all lines, found in the subject") << q(u"quarterly"_s) << report << false;
        // Only the ends are trimmed; the blank between the two words stays part of the search. The
        // capitals show that case does not matter.
        QTest::newRow("blanks around the word are trimmed") << q(u"  \tQUARTERLY report \n"_s) << report << false;
        QTest::newRow("found in the body") << q(u"figures"_s) << report << false;
        QTest::newRow("found in the From header") << q(u"ann example"_s) << report << false;
        QTest::newRow("found in the Cc header, Date in local time") << q(u"zed copy"_s) << budget << false;
        // Needs case folding beyond ASCII: the capital Ü of the query has to match the small ü of
        // the decoded subject.
        QTest::newRow("encoded words decoded, found beyond ASCII") << q(u"MÜNCHEN"_s) << encoded << false;
        // Two characters are too few for a trigram, so this search has to take another way than
        // the index. The pair stands in "Grüße" and in no other mail.
        QTest::newRow("two characters") << q(u"üß"_s) << encoded << false;
        QTest::newRow("no Subject header") << q(u"lonely"_s)
                                           << u"(No subject)\n  From: nobody@example.org\n  Date: 2025-02-05T10:00:00\n"
                                              "  Folder: Inbox (folder_id: {inbox})\n  Id: {nosubject}"_s
                                           << false;
        // The first line of a block is the only one without indent, and that is all that separates
        // two mails, as no empty line stands between them. The mail without a date goes last.
        QTest::newRow("dated before undated, one newline between")
            << q(u"memo"_s)
            << u"Memo of the day\n  From: ann@example.org\n  Date: 2025-03-06T18:30:00\n"
               "  Folder: Inbox (folder_id: {inbox})\n  Id: {dated}\n"
               "Undated memo\n  From: ann@example.org\n  Folder: Inbox (folder_id: {inbox})\n  Id: {undated}"_s
            << false;
        // Both memo mails match, so this shows that the list is cut after sorting and not before.
        QTest::newRow("limit 1 keeps the newest") << with(u"memo"_s, u"limit"_s, 1)
                                                  << u"Memo of the day\n  From: ann@example.org\n"
                                                     "  Date: 2025-03-06T18:30:00\n"
                                                     "  Folder: Inbox (folder_id: {inbox})\n  Id: {dated}"_s
                                                  << false;
        // A Date header that cannot be parsed is treated like a missing one: the mail is listed
        // and only the line is left out.
        QTest::newRow("unreadable Date: no Date line")
            << q(u"baddate"_s)
            << u"Baddate offer\n  From: spam@example.com\n  Folder: Inbox (folder_id: {inbox})\n  Id: {baddate}"_s
            << false;
        // Had the name been filled in with one QString::arg() call and followed by another, the
        // second would take the "%1" in the folder name for its own placeholder.
        QTest::newRow("folder name with a placeholder's look")
            << q(u"percentage"_s)
            << u"Percent folder\n  From: ann@example.org\n  Date: 2025-03-03T08:00:00\n"
               "  Folder: Sale 100%1 off (folder_id: {percent})\n  Id: {percentmail}"_s
            << false;
        // Without a name the whole line goes, folder_id included, while the mail itself is still
        // listed.
        QTest::newRow("folder without a name: no Folder line")
            << q(u"folderless"_s)
            << u"Folderless note\n  From: ann@example.org\n  Date: 2025-03-07T08:00:00\n  Id: {nameless}"_s << false;
        // The search matches two mails. The one without bytes leaves neither an empty block nor an
        // error, and the other is shown as usual.
        QTest::newRow("a mail without payload is skipped")
            << q(u"payload"_s)
            << u"Kept payload\n  From: ann@example.org\n  Date: 2025-03-08T08:00:00\n"
               "  Folder: Inbox (folder_id: {inbox})\n  Id: {kept}"_s
            << false;
        // When every match is skipped, the answer is the same as for no match at all, instead of
        // an empty text.
        QTest::newRow("only a mail without payload: nothing found")
            << q(u"vanishing"_s) << u"No mail found for \"vanishing\""_s << false;
        QTest::newRow("nothing found quotes the trimmed query")
            << q(u"  no such words "_s) << u"No mail found for \"no such words\""_s << false;

        QTest::newRow("field subject") << with(u"quarterly"_s, u"field"_s, u"subject"_s) << report << false;
        QTest::newRow("field subject misses the body")
            << with(u"figures"_s, u"field"_s, u"subject"_s) << u"No mail found for \"figures\""_s << false;
        QTest::newRow("field body") << with(u"figures"_s, u"field"_s, u"body"_s) << report << false;
        QTest::newRow("field body misses the subject")
            << with(u"quarterly"_s, u"field"_s, u"body"_s) << u"No mail found for \"quarterly\""_s << false;
        // The field "to" covers all recipients: "zed" occurs in this mail's Cc header and not in
        // its To header.
        QTest::newRow("field to finds the Cc header") << with(u"zed"_s, u"field"_s, u"to"_s) << budget << false;
        QTest::newRow("field to finds the To header") << with(u"bob example"_s, u"field"_s, u"to"_s) << report << false;
        QTest::newRow("field from misses the Cc header")
            << with(u"zed"_s, u"field"_s, u"from"_s) << u"No mail found for \"zed\""_s << false;
        QTest::newRow("field from finds the sender") << with(u"carol"_s, u"field"_s, u"from"_s) << budget << false;
        QTest::newRow("field all") << with(u"zed"_s, u"field"_s, u"all"_s) << budget << false;
        // The word is found through the Cc header, which shows that null leads to the default of
        // searching all fields and is not refused as a wrong type.
        QTest::newRow("field null reads as absent") << with(u"zed"_s, u"field"_s, QJsonValue()) << budget << false;
        QTest::newRow("limit 100") << with(u"zed"_s, u"limit"_s, 100) << budget << false;
        // JSON knows only one kind of number, so 3.0 is the integer 3. What counts is the value,
        // as the row with 2.5 further down shows.
        QTest::newRow("limit as an integral double") << with(u"zed"_s, u"limit"_s, 3.0) << budget << false;
        QTest::newRow("limit null reads as absent") << with(u"zed"_s, u"limit"_s, QJsonValue()) << budget << false;

        QTest::newRow("query absent") << QJsonObject() << queryError << true;
        QTest::newRow("query of blanks") << q(u" \t\n "_s) << queryError << true;
        QTest::newRow("query not a string") << QJsonObject{{u"query"_s, 7}} << queryError << true;
        // The first character lies outside the Basic Multilingual Plane and takes two UTF-16
        // units. The text thus has 1000 characters but a QString size of 999 * 2 + 1 = 1999, so
        // counting units instead of characters would refuse it.
        const QString longest = u"\U0001D400"_s.repeated(999) + u"x"_s;
        QTest::newRow("query of the longest length")
            << q(longest) << u"No mail found for \"%1\""_s.arg(longest) << false;
        QTest::newRow("query one character longer")
            << q(longest + u"y"_s) << u"Argument query must be a string of at most 1000 characters"_s << true;
        // Both arguments are wrong here, and the error names the query. Together with the row for
        // a bad field and a bad limit, this fixes the order of the checks: query, field, limit.
        QTest::newRow("empty query and a bad field: the query is named")
            << with(QString(), u"field"_s, u"Subject"_s) << queryError << true;
        QTest::newRow("field words are case-sensitive")
            << with(u"zed"_s, u"field"_s, u"Subject"_s) << u"Unknown mail field: Subject"_s << true;
        // The word is quoted as it came, so two blanks follow the colon: one of the message and
        // one of the argument.
        QTest::newRow("field words are not trimmed")
            << with(u"zed"_s, u"field"_s, u" to"_s) << u"Unknown mail field:  to"_s << true;
        // Only null or a missing key gives the default. A string without characters is still a
        // string, so it is looked up among the field words and refused there.
        QTest::newRow("field empty") << with(u"zed"_s, u"field"_s, QString()) << u"Unknown mail field: "_s << true;
        QTest::newRow("field a number") << with(u"zed"_s, u"field"_s, 2) << u"Argument field must be a string"_s
                                        << true;
        QTest::newRow("field an array") << with(u"zed"_s, u"field"_s, QJsonArray{u"to"_s})
                                        << u"Argument field must be a string"_s << true;
        // The limit of 0 is out of range as well but is not reported: one error is returned, for
        // the first argument that fails.
        QTest::newRow("bad field and bad limit: the field is named")
            << QJsonObject{{u"query"_s, u"zed"_s}, {u"field"_s, true}, {u"limit"_s, 0}}
            << u"Argument field must be a string"_s << true;
        QTest::newRow("limit 0") << with(u"zed"_s, u"limit"_s, 0) << limitRange << true;
        QTest::newRow("limit 101") << with(u"zed"_s, u"limit"_s, 101) << limitRange << true;
        QTest::newRow("limit negative") << with(u"zed"_s, u"limit"_s, -5) << limitRange << true;
        QTest::newRow("limit a string") << with(u"zed"_s, u"limit"_s, u"5"_s) << limitType << true;
        // A fraction is refused, not rounded to 2 or 3, and the boolean in the next row is not
        // read as 1.
        QTest::newRow("limit a fraction") << with(u"zed"_s, u"limit"_s, 2.5) << limitType << true;
        QTest::newRow("limit a boolean") << with(u"zed"_s, u"limit"_s, true) << limitType << true;
    }

    // Each row gets a new tool, so nothing can carry over from one call to the next.
    void search()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        QFETCH(bool, isError);
        SearchMailTool tool;
        const CallResult result = callTool(tool, arguments);
        QVERIFY(result.finished);
        // Compared before isError, so that on a mismatch the log shows the text the tool gave and
        // not just a wrong flag.
        QCOMPARE(result.text, withIds(expected));
        QCOMPARE(result.isError, isError);
    }

    // With a limit smaller than the number of matches, the mails listed are the newest of
    // all matches in every folder, whatever order they were stored in; for queries the
    // trigram index serves and for the two-character ones it cannot.
    void newestFirst_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<int>("count");

        QTest::newRow("limit 5") << QJsonObject{{u"query"_s, u"ledger"_s}, {u"limit"_s, 5}} << 5;
        // "qx" stands in the subject of all 31 ledger mails, so this row expects the same five as
        // the one before, reached without the trigram index.
        QTest::newRow("limit 5, two characters") << QJsonObject{{u"query"_s, u"qx"_s}, {u"limit"_s, 5}} << 5;
        QTest::newRow("limit 5, in the body") << QJsonObject{{u"query"_s, u"entry"_s}, {u"limit"_s, 5}} << 5;
        QTest::newRow("default limit 20") << QJsonObject{{u"query"_s, u"ledger"_s}} << 20;
        // 30 dated mails and the undated one. As the only row that reaches the end of the list, it
        // alone checks where the undated mail goes.
        QTest::newRow("limit above the matches") << QJsonObject{{u"query"_s, u"ledger"_s}, {u"limit"_s, 100}} << 31;
    }

    void newestFirst()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(int, count);
        // The slot runs once per data row, but the mails may be stored only once: a second round
        // would double the matches, 62 instead of 31, and break the counts.
        if (mLedgerByDate.isEmpty()) {
            // 30 dated mails stored in an order unrelated to their dates, half of them in
            // another folder, and one undated, stored last.
            QList<QPair<QDateTime, Corvel::Item::Id>> stored;
            for (int i = 0; i < 30; ++i) {
                // 7 and 30 have no common factor, so no day comes up twice: i = 0, 1, 2, 3, 4, 5
                // gives the days 1, 8, 15, 22, 29, 6. June has 30 days, so each date is valid.
                const int day = (i * 7) % 30 + 1; // a permutation of 1..30
                const QDateTime date(QDate(2024, 6, day), QTime(12, 0), Qt::UTC);
                const QByteArray raw = mail("From: clerk@example.org\r\nSubject: Ledger qx " + QByteArray::number(i) +
                                                "\r\nDate: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n",
                                            "entry");
                // Odd numbers go to the Archive and even ones to the Inbox, 15 each, so the newest
                // five of all come from both folders.
                const Corvel::Item item = storeMail(raw, i % 2 ? mArchive : mInbox);
                QVERIFY(item.isValid());
                stored.append({date, item.id()});
            }
            // Stored last but expected last in a list that starts with the newest. Sorting by the
            // time of storage, or reading a missing date as now, would put it first.
            const Corvel::Item undated = storeMail(mail("Subject: Ledger qx undated\r\n", "entry"), mInbox);
            QVERIFY(undated.isValid());
            // The dates are all different, so the order is fixed although std::sort() does not
            // keep equal entries in place.
            std::sort(stored.begin(), stored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
            for (const auto &entry : std::as_const(stored)) {
                mLedgerByDate.append(entry.second);
            }
            mLedgerByDate.append(undated.id());
        }
        SearchMailTool tool;
        const CallResult result = callTool(tool, arguments);
        QVERIFY(result.finished);
        QVERIFY2(!result.isError, qPrintable(result.text));
        // Checks which mails are listed and their order at once. The count of a row must not
        // exceed the 31 ids held here, as first() requires.
        QCOMPARE(listedIds(result.text), mLedgerByDate.first(count));
    }

    // The Date line shows the mail's instant in the local zone (Europe/Berlin here) on
    // either side of a change to summer time, and at and beyond the ends of 32-bit time.
    void localDate_data()
    {
        // The expected texts carry no offset. Berlin is one hour ahead of UTC in winter and two in
        // summer, so each row shows which of the two was applied.
        QTest::addColumn<QByteArray>("dateHeader");
        QTest::addColumn<QString>("expected");

        QTest::newRow("summer time") << "Tue, 01 Jul 2025 12:00:00 +0000"_ba << u"2025-07-01T14:00:00"_s;
        QTest::newRow("last second of winter time") << "Sun, 30 Mar 2025 00:59:59 +0000"_ba << u"2025-03-30T01:59:59"_s;
        // One second after the row above, yet the local clock goes from 01:59:59 to 03:00:00: the
        // offset grows to two hours and the hour from 02:00 is left out.
        QTest::newRow("first second of summer time")
            << "Sun, 30 Mar 2025 01:00:00 +0000"_ba << u"2025-03-30T03:00:00"_s;
        // 02:30 at +0200 is 00:30 UTC, half an hour before the change back at 01:00 UTC, so summer
        // time still applies. The clock shows 02:30 twice that night, and the text is the same for
        // both.
        QTest::newRow("other zone, back to winter time")
            << "Sun, 26 Oct 2025 02:30:00 +0200"_ba << u"2025-10-26T02:30:00"_s;
        QTest::newRow("the epoch") << "Thu, 01 Jan 1970 00:00:00 +0000"_ba << u"1970-01-01T01:00:00"_s;
        // The seconds since 1970 are negative here. Berlin had no summer time in 1969, hence one
        // hour and not two, even in June.
        QTest::newRow("before the epoch") << "Mon, 30 Jun 1969 12:00:00 +0000"_ba << u"1969-06-30T13:00:00"_s;
        // 2^31 - 1 seconds after the epoch, the last value a signed 32-bit number holds.
        QTest::newRow("last second of 32-bit time") << "Tue, 19 Jan 2038 03:14:07 +0000"_ba << u"2038-01-19T04:14:07"_s;
        // The two hours show that the rule for summer time is still applied after 2038, not just
        // the plain offset of the zone.
        QTest::newRow("beyond 32-bit time") << "Sun, 01 Jul 2040 12:00:00 +0000"_ba << u"2040-07-01T14:00:00"_s;
        QTest::newRow("single digits padded") << "Fri, 02 Feb 2001 03:04:05 +0000"_ba << u"2001-02-02T04:04:05"_s;
    }

    void localDate()
    {
        QFETCH(QByteArray, dateHeader);
        QFETCH(QString, expected);
        // A word of its own per row, so that each search finds the one mail.
        const QByteArray word = "zonerow" + QByteArray(QTest::currentDataTag()).toHex();
        // The row's name goes in as hex because it contains blanks and punctuation, and hex keeps
        // the word in one piece: "the epoch" starts as zonerow746865. No row name is the beginning
        // of another, so no word can be found inside another row's mail.
        const Corvel::Item item = storeMail(
            mail("From: ann@example.org\r\nSubject: " + word + "\r\nDate: " + dateHeader + "\r\n", "x"), mInbox);
        QVERIFY(item.isValid());
        SearchMailTool tool;
        const CallResult result = callTool(tool, QJsonObject{{u"query"_s, QString::fromLatin1(word)}});
        QVERIFY(result.finished);
        QVERIFY2(!result.isError, qPrintable(result.text));
        QCOMPARE(listedIds(result.text), QList<Corvel::Item::Id>{item.id()});
        const QStringList lines = result.text.split(u'\n');
        // Comparing whole lists also checks that there is exactly one Date line.
        QCOMPARE(lines.filter(u"  Date: "_s), QStringList{u"  Date: "_s + expected});
    }

    // A zone changed while the server runs shows in the next search.
    void zoneChangeSeen()
    {
        // Returns all Date lines of the report mail, so a missing or doubled line shows in the
        // comparison as well.
        const auto dateLine = [] {
            SearchMailTool tool;
            const CallResult result = callTool(tool, QJsonObject{{u"query"_s, u"quarterly"_s}});
            return result.text.split(u'\n').filter(u"  Date: "_s);
        };
        QCOMPARE(dateLine(), QStringList{u"  Date: 2025-03-04T09:15:00"_s});
        // Only the environment variable changes; the test tells the tool nothing, so the search
        // has to look at the zone anew. 09:15 at +0100 is 08:15 UTC, and New York is five hours
        // behind on 4 March, hence 03:15.
        qputenv("TZ", "America/New_York");
        const QStringList inNewYork = dateLine();
        // Set back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the wrong zone to the tests that follow.
        qputenv("TZ", "Europe/Berlin");
        QCOMPARE(inNewYork, QStringList{u"  Date: 2025-03-04T03:15:00"_s});
        QCOMPARE(dateLine(), QStringList{u"  Date: 2025-03-04T09:15:00"_s});
    }

    void definition()
    {
        const McpProtocolTool tool = SearchMailTool().definition();
        QCOMPARE(tool.name(), u"mail_search"_s);
        QCOMPARE(tool.title(), std::optional<QString>(u"Search Mail"_s));
        QCOMPARE(tool.description(),
                 u"Search mails in the Corvel mail folders by subject, sender, recipient or body text, most recent "
                 "first"_s);
        QCOMPARE(tool.annotations().value().readOnlyHint(), std::optional<bool>(true));
        const QJsonObject schema = tool.inputSchema();
        // Field and limit are not required, which fits the defaults the tool uses when they are
        // absent.
        QCOMPARE(schema.value(u"required"_s).toArray(), QJsonArray{u"query"_s});
        const QJsonObject properties = schema.value(u"properties"_s).toObject();
        // QJsonObject::keys() returns the names sorted, so this order says nothing about how the
        // schema was written.
        QCOMPARE(properties.keys(), (QStringList{u"field"_s, u"limit"_s, u"query"_s}));
        // The whole object is compared, so any further key fails the test. The longest length of a
        // query is therefore not told to clients, and neither is the limit's range below, except
        // in its description.
        QCOMPARE(properties.value(u"query"_s).toObject(),
                 (QJsonObject{{u"type"_s, u"string"_s}, {u"description"_s, u"Text to search for"_s}}));
        const QJsonObject field = properties.value(u"field"_s).toObject();
        QCOMPARE(field.value(u"enum"_s).toArray(), (QJsonArray{u"all"_s, u"subject"_s, u"from"_s, u"to"_s, u"body"_s}));
        QCOMPARE(field.value(u"description"_s).toString(), u"Mail field to search in (default all)"_s);
        QCOMPARE(properties.value(u"limit"_s).toObject(),
                 (QJsonObject{{u"type"_s, u"integer"_s},
                              {u"description"_s, u"Maximum number of mails to return, from 1 to 100 (default 20)"_s}}));
    }

    // The job checks its own arguments, whoever made it.
    void jobThatCannotStart_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("limit");
        // All three rows expect the same text, so a limit below 1 is also reported as a missing
        // search string.
        QTest::newRow("no query") << QString() << 20;
        QTest::newRow("limit 0") << u"report"_s << 0;
        QTest::newRow("negative limit") << u"report"_s << -1;
    }

    // Makes the job without the tool, so the checks of the tool cannot catch the bad values first.
    void jobThatCannotStart()
    {
        QFETCH(QString, query);
        QFETCH(int, limit);
        McpProtocolServerToolCall call(u"mail_search"_s, {});
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        // The call is the job's parent and outlives it here, so the pointer turning null at the
        // end means that the job deleted itself.
        QPointer<SearchMailToolJob> job = new SearchMailToolJob(&call);
        job->setToolCall(&call);
        job->setQuery(query);
        job->setLimit(limit);
        // Has to be set before start(). It also makes the test fail if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "SearchMailToolJob can't start");
        job->start();
        QCOMPARE(singleError(finished), u"Search string must be a non-empty string"_s);
        QTRY_VERIFY(job.isNull());
    }

    void storeFailure()
    {
        // The arguments are valid, so the error cannot come from the argument checks.
        SearchMailTool tool;
        verifyStoreFailure(tool, {{u"query"_s, u"report"_s}}, u"Mail search failed: "_s);
    }

    // A cancelled call gets no text, and the job goes with its store search.
    void cancelled()
    {
        SearchMailTool tool;
        verifyCancelDropsJobs<SearchMailToolJob>(tool, {{u"query"_s, u"report"_s}});
    }
};

QTEST_GUILESS_MAIN(SearchMailToolTest)
#include "tst_searchmailtool.moc"
