// mail_create against a real store and a real identity file: the arguments and their order,
// the draft that is stored (headers, encoding, flag, folder), which identity it is written
// with, and that a caller's text cannot add headers.

#include "mailtooltestutils.h"

#include <createmailtool.h>
#include <searchmailtool.h>

#include <corvel/corvelcollectiondeletejob.h>
#include <corvel/corvelspecialmailcollectionsrequestjob.h>
#include <identity/identitymanager.h>
#include <mime/mimemessage.h>

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace MailToolTest;
using Identities::IdentityManager;

namespace
{
// Returns the collection the store's request job reports as the default Drafts folder. The local
// collection stays default-constructed unless the callback assigns it, so callers must check
// isValid() before using the result.
Corvel::Collection defaultDrafts()
{
    Corvel::Collection drafts;
    auto *job = new Corvel::SpecialMailCollectionsRequestJob;
    job->requestDefaultCollection(Corvel::SpecialMailCollections::Drafts);
    runStoreJob<Corvel::SpecialMailCollectionsRequestJob>(
        job, [&](Corvel::SpecialMailCollectionsRequestJob *done) { drafts = done->collection(); });
    return drafts;
}

// The id in a success text "... (item id: N). ..."; -1 without one.
Corvel::Item::Id createdId(const QString &text)
{
    // The id is the digits between "(item id: " and ")", so "(item id: 42)" yields 42. The
    // surrounding words are part of the pattern: if the tool's success text changes, createdId()
    // returns -1 and the tests that read the draft back fail.
    static const QRegularExpression id(u"\\(item id: (\\d+)\\)"_s);
    const QRegularExpressionMatch match = id.match(text);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

QJsonArray strings(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}
} // namespace

// The slots share one store, so drafts from earlier tests stay in it and checks compare counts or
// look up ids instead of expecting an empty store. The identity file, in contrast, is written anew
// before each test function and data row.
class CreateMailToolTest : public QObject
{
    Q_OBJECT
private:
    // Set once in initTestCase() and compared with the parent collection of a stored draft.
    Corvel::Collection mDrafts;
    // The identity manager assigns these numbers, so they are taken from it on each
    // writeIdentities() and must not be assumed constant between rows.
    quint32 mHome = 0;
    quint32 mWork = 0;

    // Creates the draft and reads it back; fails the test when either does not work.
    Corvel::Item create(const QJsonObject &arguments)
    {
        // A failed call is logged with the tool's own text and gives a default-constructed item.
        // The callers' QVERIFY(item.isValid()) is what then ends the test.
        CreateMailTool tool;
        const CallResult result = callTool(tool, arguments);
        if (!result.finished || result.isError) {
            qWarning() << "mail_create:" << result.text;
            return {};
        }
        return fetchItem(createdId(result.text));
    }

    void writeIdentities()
    {
        // Starting without a file keeps identities from an earlier row out of the new set.
        QFile::remove(IdentityManager::defaultFilePath());
        IdentityManager manager(IdentityManager::defaultFilePath());
        Identities::Identity &home = manager.newFromScratch(u"Home"_s);
        home.setPrimaryEmailAddress(u"ann@home.example"_s);
        home.setFullName(u"Ann Exämple"_s);
        // The number is copied before the second newFromScratch() call, so nothing depends on the
        // reference home staying valid while the manager adds another identity.
        mHome = home.uoid();
        Identities::Identity &work = manager.newFromScratch(u"Work"_s);
        work.setPrimaryEmailAddress(u"ann@work.example"_s);
        mWork = work.uoid();
        // Home has to be the default, because the rows without a usable identity argument expect
        // its address as the sender. The commit comes last so that the file holds both identities
        // and this choice.
        QVERIFY(manager.setAsDefault(mHome));
        QVERIFY(manager.commit());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // The store must be open before defaultDrafts() runs a job against it.
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        QVERIFY(setAskModify(false));
        mDrafts = defaultDrafts();
        QVERIFY(mDrafts.isValid());
    }

    // QTest calls this before each data row too. That matters for identity(), whose "none at all"
    // rows delete the file. If a QVERIFY in writeIdentities() fails, QTest skips the test function
    // for that row.
    void init() { writeIdentities(); }

    void badArguments_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        const QJsonValue subject = u"Hello"_s;
        QTest::newRow("no subject") << QJsonObject() << u"Argument subject must be a non-empty string"_s;
        // Whitespace alone counts as empty, in line with the trimming that storesTheDraft()
        // expects of a padded subject.
        QTest::newRow("blank subject") << QJsonObject{{u"subject"_s, u" \t "_s}}
                                       << u"Argument subject must be a non-empty string"_s;
        QTest::newRow("subject a number")
            << QJsonObject{{u"subject"_s, 4}} << u"Argument subject must be a non-empty string"_s;
        // The first bad argument is the one reported.
        QTest::newRow("subject before to")
            << QJsonObject{{u"subject"_s, u""_s}, {u"to"_s, 3}} << u"Argument subject must be a non-empty string"_s;
        QTest::newRow("to a string") << QJsonObject{{u"subject"_s, subject}, {u"to"_s, u"bob@example.org"_s}}
                                     << u"Argument to must be an array of strings"_s;
        // One element of the wrong type is enough to refuse the whole array, even after a valid
        // address.
        QTest::newRow("to with a number") << QJsonObject{{u"subject"_s, subject}, {u"to"_s, QJsonArray{u"a@b.c"_s, 1}}}
                                          << u"Argument to must be an array of strings"_s;
        QTest::newRow("cc an object") << QJsonObject{{u"subject"_s, subject}, {u"cc"_s, QJsonObject()}}
                                      << u"Argument cc must be an array of strings"_s;
        // Both bcc and body are wrong here; the expected text names bcc, which pins that it is
        // checked before body.
        QTest::newRow("bcc before body") << QJsonObject{{u"subject"_s, subject}, {u"bcc"_s, true}, {u"body"_s, 1}}
                                         << u"Argument bcc must be an array of strings"_s;
        QTest::newRow("body a number") << QJsonObject{{u"subject"_s, subject}, {u"body"_s, 12}}
                                       << u"Argument body must be a string"_s;
        // 0 and -1 are integers, so they get the "positive" message, while a string or 1.5 gets
        // the "integer" one.
        QTest::newRow("identity 0") << QJsonObject{{u"subject"_s, subject}, {u"identity"_s, 0}}
                                    << u"Argument identity must be a positive integer"_s;
        QTest::newRow("identity -1") << QJsonObject{{u"subject"_s, subject}, {u"identity"_s, -1}}
                                     << u"Argument identity must be a positive integer"_s;
        QTest::newRow("identity a string") << QJsonObject{{u"subject"_s, subject}, {u"identity"_s, u"3"_s}}
                                           << u"Argument identity must be an integer"_s;
        QTest::newRow("identity a fraction")
            << QJsonObject{{u"subject"_s, subject}, {u"identity"_s, 1.5}} << u"Argument identity must be an integer"_s;
    }

    void badArguments()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        // Counted before the call because other tests may have left mails in the shared store; an
        // unchanged number shows that the refused call stored nothing.
        const qsizetype before = storedItems(u"message/rfc822"_s).size();
        CreateMailTool tool;
        const CallResult result = callTool(tool, arguments);
        QCOMPARE(result.text, expected);
        QVERIFY(result.isError);
        QCOMPARE(storedItems(u"message/rfc822"_s).size(), before);
    }

    void storesTheDraft()
    {
        // A mail's Date header holds whole seconds. A draft written at 12:00:00.700 reads back as
        // 12:00:00, which would lie before an unpadded start time, so the window is widened by a
        // second on each side.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        CreateMailTool tool;
        // The subject is padded with two spaces on both sides, and the later checks expect it
        // without them in the result text as well as in the mail.
        const CallResult result = callTool(tool,
                                           {{u"subject"_s, u"  Grüße aus Köln  "_s},
                                            {u"to"_s, strings({u"Bob <bob@example.org>"_s, u"carol@example.org"_s})},
                                            {u"cc"_s, strings({u"dave@example.org"_s})},
                                            {u"body"_s, u"Schöne Grüße\nzweite Zeile"_s}});
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        QVERIFY(!result.isError);
        const Corvel::Item::Id id = createdId(result.text);
        // The id is taken from this same text, so this comparison proves the wording but not the
        // id. Fetching the item by that id below does.
        QCOMPARE(result.text,
                 u"Mail \"Grüße aus Köln\" created in folder \"Drafts\" (item id: %1). It can be edited in Quillo "
                 "with mail_edit"_s.arg(id));

        const Corvel::Item item = fetchItem(id);
        QVERIFY(item.isValid());
        QCOMPARE(item.parentCollection().id(), mDrafts.id());
        // Compares the complete flag set, so a further flag would fail as well as a missing Seen.
        QCOMPARE(item.flags(), Corvel::Item::Flags({Corvel::MessageFlags::Seen}));

        // The raw bytes are checked besides the parsed message, since parsing decodes the body and
        // would hide how it was encoded.
        const QByteArray raw = item.payloadData();
        // ö as UTF-8, quoted-printable.
        QVERIFY2(raw.contains("Sch=C3=B6ne Gr=C3=BC=C3=9Fe"), raw.constData());
        const Mime::Message message = Mime::Message::fromBytes(raw);
        QCOMPARE(message.contentType(), "text/plain");
        QCOMPARE(message.charset(), "utf-8");
        QCOMPARE(message.transferEncoding(), Mime::TransferEncoding::QuotedPrintable);
        // The body was passed without a final newline and reads back with one.
        QCOMPARE(message.bodyText(), u"Schöne Grüße\nzweite Zeile\n"_s);
        QCOMPARE(message.subject(), u"Grüße aus Köln"_s);
        QCOMPARE(message.from(), QList<Mime::Mailbox>({{u"Ann Exämple"_s, u"ann@home.example"_s}}));
        QCOMPARE(message.header("X-Quillo-Identity"), QString::number(mHome));
        // Two array elements end up in a single To header, joined by a comma; two separate To
        // headers would give a list of two and fail.
        QCOMPARE(message.headers("To"), QStringList({u"Bob <bob@example.org>, carol@example.org"_s}));
        QCOMPARE(message.cc(), QList<Mime::Mailbox>({{QString(), u"dave@example.org"_s}}));
        // Not an empty header: none at all.
        QVERIFY(!message.hasHeader("Bcc"));
        QVERIFY(message.messageId().endsWith("@home.example"));
        QVERIFY2(message.date() >= before && message.date() <= after, qPrintable(message.date().toString()));

        // The search finds it at once, in the Drafts folder.
        SearchMailTool search;
        const CallResult found = callTool(search, {{u"query"_s, u"aus Köln"_s}});
        QVERIFY2(found.text.contains(u"  Folder: Drafts (folder_id: %1)\n  Id: %2"_s.arg(mDrafts.id()).arg(id)),
                 qPrintable(found.text));
    }

    void withoutAnything()
    {
        // A null body is accepted like an absent one, although a number is refused in
        // badArguments().
        const Corvel::Item item = create({{u"subject"_s, u"Empty"_s}, {u"body"_s, QJsonValue::Null}});
        QVERIFY(item.isValid());
        const Mime::Message message = Mime::Message::fromBytes(item.payloadData());
        for (const char *name : {"To", "Cc", "Bcc"}) {
            QVERIFY2(!message.hasHeader(name), name);
        }
        QVERIFY(message.bodyText().trimmed().isEmpty());
    }

    void identity_data()
    {
        // The table holds names instead of uoids because QTest builds it before init() writes the
        // identities for the first row. identity() turns the names into numbers.
        QTest::addColumn<bool>("withIdentities");
        // "home", "work", "unknown" or empty for no identity argument.
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("used");
        QTest::addColumn<bool>("warns");
        QTest::newRow("default") << true << QString() << u"Ann Exämple <ann@home.example>"_s << u"home"_s << false;
        QTest::newRow("chosen") << true << u"work"_s << u"ann@work.example"_s << u"work"_s << false;
        QTest::newRow("unknown falls back")
            << true << u"unknown"_s << u"Ann Exämple <ann@home.example>"_s << u"home"_s << true;
        QTest::newRow("beyond 32 bits falls back")
            << true << u"huge"_s << u"Ann Exämple <ann@home.example>"_s << u"home"_s << true;
        // Without identities the draft is still created, just without From and X-Quillo-Identity.
        // The fallback warning is expected only when an identity was asked for.
        QTest::newRow("none at all") << false << QString() << QString() << QString() << false;
        QTest::newRow("none at all, one asked for") << false << u"unknown"_s << QString() << QString() << true;
    }

    void identity()
    {
        QFETCH(bool, withIdentities);
        QFETCH(QString, given);
        QFETCH(QString, from);
        QFETCH(QString, used);
        QFETCH(bool, warns);
        if (!withIdentities) {
            // Deletes the file init() has just written; the next init() writes it again.
            QVERIFY(QFile::remove(IdentityManager::defaultFilePath()));
        }
        // XOR derives an id from the two real ones: 5 and 9 give 13, which is neither. 1 << 40 is
        // 1099511627776, whose low 32 bits are all 0, so it shows that the tool does not cut the
        // number down to a quint32 before the lookup.
        const QHash<QString, qint64> uoids{{u"home"_s, mHome},
                                           {u"work"_s, mWork},
                                           {u"unknown"_s, qint64(mHome ^ mWork ^ 1)},
                                           {u"huge"_s, qint64(1) << 40}};
        QJsonObject arguments{{u"subject"_s, u"Which sender"_s}};
        if (!given.isEmpty()) {
            arguments.insert(u"identity"_s, uoids.value(given));
            if (warns) {
                // Must be registered before the call that logs the warning. QTest also fails the
                // row if the message never arrives, so this checks the warning and does not merely
                // silence it.
                QTest::ignoreMessage(
                    QtWarningMsg,
                    qPrintable(u"Identity %1 not found, fallback to default identity"_s.arg(uoids.value(given))));
            }
        }
        const Corvel::Item item = create(arguments);
        QVERIFY(item.isValid());
        const Mime::Message message = Mime::Message::fromBytes(item.payloadData());
        QCOMPARE(message.header("From"), from.isEmpty() ? QString() : from);
        // Comparing the text cannot tell a missing header from an empty one, because QString
        // treats null and empty as equal; hence the separate check for presence.
        QCOMPARE(message.hasHeader("From"), !from.isEmpty());
        QCOMPARE(message.header("X-Quillo-Identity"), used.isEmpty() ? QString() : QString::number(uoids.value(used)));
    }

    void noHeaderInjection()
    {
        // The line breaks come in three forms, CR LF, a lone LF and a lone CR, spread over
        // subject, to and cc. The body holds a blank line followed by header-like text, which must
        // remain body text.
        const Corvel::Item item = create(
            {{u"subject"_s, u"Hi\r\nBcc: evil@example.org"_s},
             {u"to"_s, strings({u"bob@example.org\r\nX-Injected: 1"_s, u"carol@example.org\nReply-To: x@y.z"_s})},
             {u"cc"_s, strings({u"dave@example.org\rX-Other: 2"_s})},
             {u"body"_s, u"Text\r\n\r\nX-In-Body: 3\r\n"_s}});
        QVERIFY(item.isValid());
        // The header block as stored holds the tool's headers and nothing else: no caller's
        // text began a header of its own.
        const QByteArray raw = item.payloadData();
        // Collects the header names up to the first blank line. The search for "\n\n" relies on
        // the payload being stored with bare LF line ends; without a match left(-1) would return
        // the whole mail, and body lines would show up as names.
        QList<QByteArray> names;
        for (const QByteArray &line : raw.left(raw.indexOf("\n\n")).split('\n')) {
            if (!line.startsWith(' ') && !line.startsWith('\t')) { // not a folded line's continuation
                names.append(line.left(line.indexOf(':')));
            }
        }
        // Sorting makes the comparison independent of header order. It goes by bytes, which is why
        // "MIME-Version" stands before "Message-Id" in the expected list. A duplicate header would
        // appear twice and fail too.
        std::sort(names.begin(), names.end());
        QCOMPARE(names,
                 QList<QByteArray>({"Cc", "Content-Transfer-Encoding", "Content-Type", "Date", "From", "MIME-Version",
                                    "Message-Id", "Subject", "To", "X-Quillo-Identity"}));
        const Mime::Message message = Mime::Message::fromBytes(raw);
        // What replaces the line break is left open; only its absence and the start of the text
        // are fixed.
        QVERIFY(!message.subject().contains(u'\n'));
        QVERIFY(message.subject().startsWith(u"Hi"_s));
    }

    void noDraftsFolder()
    {
        // The Drafts folder is deleted below, so this happens in a scratch store and mDrafts stays
        // usable for the other tests. The object has to live until the end of the function, and
        // the final check expects no mail at all in this store.
        const ScratchStore scratch;
        const Corvel::Collection drafts = defaultDrafts();
        QVERIFY(drafts.isValid());
        QVERIFY(runStoreJob<Corvel::CollectionDeleteJob>(new Corvel::CollectionDeleteJob(drafts)));
        CreateMailTool tool;
        const CallResult result = callTool(tool, {{u"subject"_s, u"Nowhere"_s}});
        QCOMPARE(result.text, u"No Drafts folder found"_s);
        QVERIFY(result.isError);
        QVERIFY(storedItems(u"message/rfc822"_s).isEmpty());
    }

    void storeFailure()
    {
        // The arguments are valid, so the call gets past its argument checks and the failure
        // reported is that of the Drafts folder request.
        CreateMailTool tool;
        verifyStoreFailure(tool, {{u"subject"_s, u"Broken"_s}}, u"Drafts folder fetch failed: "_s);
    }
};

QTEST_GUILESS_MAIN(CreateMailToolTest)
#include "tst_createmailtool.moc"
