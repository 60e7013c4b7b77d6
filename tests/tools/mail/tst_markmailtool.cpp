// mail_mark against a real store: the arguments and their order, which flags change and
// which stay, and that the stored message keeps its bytes.

#include "mailtooltestutils.h"

#include <markmailtool.h>

#include <corvel/corvelcollectionfetchjob.h>

using namespace Qt::StringLiterals;
using namespace MailToolTest;
using Flags = Corvel::Item::Flags;
namespace MessageFlags = Corvel::MessageFlags;

namespace
{
// Folded lines, an encoded word and a body without a final line break: bytes that a
// rewrite of the message would not give back as they were.
const QByteArray sRaw = "From: Ann <ann@example.org>\r\nSubject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\n"
                        "X-Long: one\r\n\ttwo\r\nMIME-Version: 1.0\r\n\r\nBody without a line end";
} // namespace

// Qt Test runs initTestCase() first and then the slots in the order they are declared, calling a
// _data slot before the test it feeds. The tests that change something read the item back from the
// store afterwards, so a tool that gives the right answer without doing the work still fails.
class MarkMailToolTest : public QObject
{
    Q_OBJECT
private:
    // Set once in initTestCase(). Test mails are stored here, and its parent is where refusals()
    // creates the locked folder.
    Corvel::Collection mInbox;

    // The flags are set before storing, so the tool meets them as existing state. Callers check
    // isValid() on the result before using its id. ignoreRights is handed on to storeItem() for
    // the folder that is read-only.
    Corvel::Item storeWithFlags(const Flags &flags, const Corvel::Collection &folder, bool ignoreRights = false)
    {
        Corvel::Item item(u"message/rfc822"_s);
        // The bytes go in as they are instead of through a parsed message, so changesFlagsOnly()
        // can compare against exactly sRaw.
        item.setPayloadData(sRaw);
        item.setFlags(flags);
        return storeItem(item, folder, ignoreRights);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // A failed check here makes Qt Test skip the test slots, so they can rely on an open store
        // and a valid mInbox.
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        QVERIFY(setAskModify(false));
        mInbox = firstCollectionFor(u"message/rfc822"_s);
        QVERIFY(mInbox.isValid());
    }

    void definition()
    {
        const McpProtocolTool tool = MarkMailTool().definition();
        QCOMPARE(tool.name(), u"mail_mark"_s);
        // Must come before the next check, which dereferences the optional. QVERIFY leaves the
        // slot on failure.
        QVERIFY(tool.annotations().has_value());
        QCOMPARE(tool.annotations()->idempotentHint(), true);
    }

    void badArguments_data()
    {
        // Column names and types have to match the QFETCH lines in badArguments(). The id 5 in the
        // rows below needs no stored mail, since the expected texts are about the arguments.
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no id") << QJsonObject{{u"read"_s, true}} << u"Argument id must be an integer"_s;
        // A numeric string is not converted: "5" gets the same answer as a missing id.
        QTest::newRow("id a string") << QJsonObject{{u"id"_s, u"5"_s}, {u"read"_s, true}}
                                     << u"Argument id must be an integer"_s;
        QTest::newRow("id 0") << QJsonObject{{u"id"_s, 0}, {u"read"_s, true}}
                              << u"Argument id must be a positive integer"_s;
        // The id is checked before the flags.
        QTest::newRow("id before read") << QJsonObject{{u"id"_s, -2}, {u"read"_s, u"x"_s}}
                                        << u"Argument id must be a positive integer"_s;
        QTest::newRow("id before neither") << QJsonObject() << u"Argument id must be an integer"_s;
        QTest::newRow("read a string") << QJsonObject{{u"id"_s, 5}, {u"read"_s, u"true"_s}}
                                       << u"Argument read must be a boolean"_s;
        // Both values have the wrong type, so the text shows which one is checked first.
        QTest::newRow("read before important")
            << QJsonObject{{u"id"_s, 5}, {u"read"_s, 1}, {u"important"_s, 1}} << u"Argument read must be a boolean"_s;
        QTest::newRow("important a number") << QJsonObject{{u"id"_s, 5}, {u"read"_s, true}, {u"important"_s, 1}}
                                            << u"Argument important must be a boolean"_s;
        QTest::newRow("neither") << QJsonObject{{u"id"_s, 5}} << u"At least one of read or important must be given"_s;
        // JSON null counts as not given, hence the same text as the row above and no type error.
        QTest::newRow("both null") << QJsonObject{{u"id"_s, 5},
                                                  {u"read"_s, QJsonValue::Null},
                                                  {u"important"_s, QJsonValue::Null}}
                                   << u"At least one of read or important must be given"_s;
    }

    void badArguments()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        MarkMailTool tool;
        const CallResult result = callTool(tool, arguments);
        QCOMPARE(result.text, expected);
        QVERIFY(result.isError);
    }

    void changesFlagsOnly_data()
    {
        // "before" is what the mail is stored with, "marks" the tool's arguments without the id,
        // and "after" the whole set expected, so a flag lost or added by mistake fails the row
        // too.
        QTest::addColumn<Flags>("before");
        QTest::addColumn<QJsonObject>("marks");
        QTest::addColumn<Flags>("after");
        // Neither argument stands for this flag. A tool that wrote a fresh set instead of editing
        // the old one would lose it.
        const Corvel::Item::Flag label = "$Label1";
        QTest::newRow("unread keeps important")
            << Flags{MessageFlags::Seen, MessageFlags::Flagged, label} << QJsonObject{{u"read"_s, false}}
            << Flags{MessageFlags::Flagged, label};
        QTest::newRow("important keeps read")
            << Flags{MessageFlags::Seen, MessageFlags::Answered} << QJsonObject{{u"important"_s, true}}
            << Flags{MessageFlags::Seen, MessageFlags::Answered, MessageFlags::Flagged};
        // One call sets one flag and clears the other: {Flagged} becomes {Seen}.
        QTest::newRow("both at once") << Flags{MessageFlags::Flagged}
                                      << QJsonObject{{u"read"_s, true}, {u"important"_s, false}}
                                      << Flags{MessageFlags::Seen};
        // A request that changes nothing is still answered with "modified", as changesFlagsOnly()
        // expects that text for this row too.
        QTest::newRow("already read") << Flags{MessageFlags::Seen} << QJsonObject{{u"read"_s, true}}
                                      << Flags{MessageFlags::Seen};
        // Null beside a real value means "leave as is". Read as false it would remove Seen and end
        // in {Flagged}.
        QTest::newRow("null leaves it") << Flags{MessageFlags::Seen}
                                        << QJsonObject{{u"read"_s, QJsonValue::Null}, {u"important"_s, true}}
                                        << Flags{MessageFlags::Seen, MessageFlags::Flagged};
    }

    void changesFlagsOnly()
    {
        QFETCH(Flags, before);
        QFETCH(QJsonObject, marks);
        QFETCH(Flags, after);
        const Corvel::Item stored = storeWithFlags(before, mInbox);
        QVERIFY(stored.isValid());
        // The id is known only once the mail is stored. QFETCH made a local copy, so the row's own
        // data stays unchanged.
        marks.insert(u"id"_s, stored.id());
        MarkMailTool tool;
        verifyAnswer(tool, marks, u"Mail %1 modified"_s.arg(stored.id()));
        // Fetched again because "stored" dates from before the tool ran.
        const Corvel::Item changed = fetchItem(stored.id());
        QCOMPARE(changed.flags(), after);
        QCOMPARE(changed.payloadData(), sRaw);
        QCOMPARE(changed.parentCollection().id(), mInbox.id());
    }

    void refusals()
    {
        MarkMailTool tool;
        const Corvel::Item mail = storeWithFlags({}, mInbox);
        QVERIFY(mail.isValid());
        // Relies on ids growing: if the new mail has id 12, the tool is asked for 1012.
        const Corvel::Item::Id missing = mail.id() + 1000;
        const CallResult notFound = callTool(tool, {{u"id"_s, missing}, {u"read"_s, true}});
        QCOMPARE(notFound.text, u"Mail %1 not found"_s.arg(missing));
        QVERIFY(notFound.isError);

        const Corvel::Collection book = firstCollectionFor(u"text/vcard"_s);
        QVERIFY(book.isValid());
        // The contact exists, so the refusal has to come from its type and not from a failed
        // lookup.
        const Corvel::Item contact =
            storePayload("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nN:;Ann;;;\r\nEND:VCARD\r\n", book, u"text/vcard"_s);
        QVERIFY(contact.isValid());
        const CallResult notMail = callTool(tool, {{u"id"_s, contact.id()}, {u"read"_s, true}});
        QCOMPARE(notMail.text, u"Item %1 is not a mail"_s.arg(contact.id()));
        QVERIFY(notMail.isError);
        // The contact was stored without naming any flags, so an empty set means the read mark was
        // not applied before the refusal.
        QVERIFY(fetchItem(contact.id()).flags().isEmpty());

        // A folder that lets clients only read keeps its mails' flags.
        const Corvel::Collection locked = createCollection(u"Locked"_s, mInbox.parentCollection(),
                                                           {u"message/rfc822"_s}, Corvel::Collection::Right::ReadOnly);
        QVERIFY(locked.isValid());
        // The last argument asks storeItem() to ignore the rights, as the test itself has to get a
        // mail into a read-only folder.
        const Corvel::Item lockedMail = storeWithFlags({}, locked, true);
        QVERIFY(lockedMail.isValid());
        const CallResult refused = callTool(tool, {{u"id"_s, lockedMail.id()}, {u"read"_s, true}});
        // Only the beginning is compared, leaving the reason after it free to vary. The full text
        // is printed on failure.
        QVERIFY2(refused.text.startsWith(u"Mail modification failed: "_s), qPrintable(refused.text));
        QVERIFY(refused.isError);
        QVERIFY(fetchItem(lockedMail.id()).flags().isEmpty());
    }

    void storeFailure()
    {
        MarkMailTool tool;
        // The expected text differs from "Mail 1 not found": a store that fails must not look like
        // a mail that is missing.
        verifyStoreFailure(tool, {{u"id"_s, 1}, {u"read"_s, true}}, u"Mail fetch failed: "_s);
    }
};

// Runs on QCoreApplication, so no display is needed. The moc include below is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(MarkMailToolTest)
#include "tst_markmailtool.moc"
