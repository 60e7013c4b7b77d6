/*
 * Runs the tools that create and list mail identities, checks their answer texts, and reads the
 * result back through IdentityManager::self(). init() deletes the identity and transport files
 * before each test, and the tests build on that: they expect an empty list at the start and id 1
 * for the first transport. The uoid at the end of a success text leads back to the stored
 * identity, which ties the answer to the data. Refused arguments come from a table, and each row
 * must leave neither an identity in the manager nor an identity file on disk.
 */
#include <tooltestutils.h>

#include <createidentitytool.h>
#include <listidentitiestool.h>

#include <identity/identitymanager.h>
#include <transport/transportmanager.h>

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace ToolTest;
using Identities::Identity;
using Identities::IdentityManager;

namespace
{
IdentityManager *manager()
{
    return IdentityManager::self();
}

// The names keep the manager's order and are not sorted, so a comparison with this list checks the
// order of creation too.
QStringList identityNames()
{
    QStringList names;
    for (const Identity &identity : manager()->identities()) {
        names.append(identity.identityName());
    }
    return names;
}

// The identity of a success text "Identity "…" created (uoid N)"; null when the text is
// not one.
Identity createdIdentity(const CallResult &result)
{
    // Searching from the end keeps a name that itself contains "(uoid " from being taken for the
    // number. The marker is six characters long: from "(uoid 42)" mid(at + 6) leaves "42)", and
    // chopped(1) leaves "42".
    const qsizetype at = result.text.lastIndexOf(u"(uoid "_s);
    if (result.isError || at < 0 || !result.text.endsWith(u')')) {
        return Identity();
    }
    return manager()->identityForUoid(result.text.mid(at + 6).chopped(1).toUInt());
}
} // namespace

class IdentityToolsTest : public QObject
{
    Q_OBJECT
private:
    // Qt Test runs all test functions on one object, so every test and data row calls these same
    // two tool instances.
    ListIdentitiesTool mList;
    CreateIdentityTool mCreate;

private Q_SLOTS:
    // A failure here ends the run, since Qt Test skips the test functions when initTestCase()
    // fails.
    void initTestCase() { QVERIFY(setAskModify(false)); }

    void init()
    {
        // The results are ignored on purpose: remove() returns false when there is no file, as
        // after a test that stored nothing.
        QFile::remove(IdentityManager::defaultFilePath());
        QFile::remove(Transports::TransportManager::fileName());
    }

    void listing()
    {
        verifyAnswer(mList, {}, u"No Identity found"_s);

        Identity &work = manager()->newFromScratch(u"Work"_s);
        work.setPrimaryEmailAddress(u"anna@work.example"_s);
        // The uoid is copied at once, and work is not used after the second newFromScratch(), so
        // the test does not rely on the reference staying valid while the list grows.
        const quint32 workUoid = work.uoid();
        Identity &home = manager()->newFromScratch(u"Home"_s);
        home.setPrimaryEmailAddress(u"anna@home.example"_s);
        const quint32 homeUoid = home.uoid();
        // The second identity becomes the default, so the expected text shows that the mark
        // follows the setting and that the default is not moved to the front.
        QVERIFY(manager()->setAsDefault(homeUoid));
        QVERIFY2(manager()->commit(), qPrintable(manager()->errorString()));

        verifyAnswer(
            mList, {},
            u"Work anna@work.example (uoid %1)\nHome anna@home.example (uoid %2) [default]"_s.arg(workUoid).arg(
                homeUoid));
    }

    // Each row pairs the arguments with the full error text. The row with the bad alias also names
    // transport 99, which does not exist, so its expected error shows that aliases are checked
    // before the transport.
    void argumentErrors_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("error");
        const QString email = u"anna@example.org"_s;

        QTest::newRow("no email") << QJsonObject{} << u"Argument email must be a non-empty string"_s;
        // An email of blanks counts as empty after trimming and gives the same error as a missing
        // one.
        QTest::newRow("blank email") << QJsonObject{{u"email"_s, u"   "_s}}
                                     << u"Argument email must be a non-empty string"_s;
        // The outer blanks are missing from the expected text: the address is trimmed before it is
        // checked and quoted.
        QTest::newRow("display name") << QJsonObject{{u"email"_s, u" Anna Berg <anna@example.org> "_s}}
                                      << u"Invalid email address \"Anna Berg <anna@example.org>\""_s;
        QTest::newRow("angle brackets") << QJsonObject{{u"email"_s, u"<anna@example.org>"_s}}
                                        << u"Invalid email address \"<anna@example.org>\""_s;
        QTest::newRow("no domain") << QJsonObject{{u"email"_s, u"anna@"_s}} << u"Invalid email address \"anna@\""_s;
        QTest::newRow("no at sign") << QJsonObject{{u"email"_s, u"anna"_s}} << u"Invalid email address \"anna\""_s;
        QTest::newRow("two addresses") << QJsonObject{{u"email"_s, u"a@example.org, b@example.org"_s}}
                                       << u"Invalid email address \"a@example.org, b@example.org\""_s;
        QTest::newRow("aliases not a list") << QJsonObject{{u"email"_s, email}, {u"email_aliases"_s, email}}
                                            << u"Argument email_aliases must be an array of strings"_s;
        QTest::newRow("alias not a string") << QJsonObject{{u"email"_s, email}, {u"email_aliases"_s, QJsonArray{1}}}
                                            << u"Argument email_aliases must be an array of strings"_s;
        // Aliases are checked as passed, untrimmed, and the first bad one is named.
        QTest::newRow("first bad alias") << QJsonObject{{u"email"_s, email},
                                                        {u"email_aliases"_s,
                                                         QJsonArray{u"a@example.org"_s, u" b@example.org"_s, u"c"_s}},
                                                        {u"transport_id"_s, 99}}
                                         << u"Invalid email alias \" b@example.org\""_s;
        QTest::newRow("unknown transport")
            << QJsonObject{{u"email"_s, email}, {u"transport_id"_s, 42}} << u"No mail transport found with id 42"_s;
        // 4294967297 is 2^32 + 1. Cut to 32 bits it would become 1, the id of the transport that
        // exists, and the call would wrongly succeed. A double holds this value exactly.
        QTest::newRow("transport beyond 32 bits") << QJsonObject{{u"email"_s, email}, {u"transport_id"_s, 4294967297.0}}
                                                  << u"No mail transport found with id 4294967297"_s;
        // The text names an id that exists, so only the JSON type can be the reason for the
        // refusal.
        QTest::newRow("transport as text") << QJsonObject{{u"email"_s, email}, {u"transport_id"_s, u"1"_s}}
                                           << u"Argument transport_id must be an integer"_s;
        QTest::newRow("set_as_default as text") << QJsonObject{{u"email"_s, email}, {u"set_as_default"_s, u"true"_s}}
                                                << u"Argument set_as_default must be a boolean"_s;
    }

    void argumentErrors()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, error);
        // A transport with id 1 exists, so that only a wrong id is unknown.
        Transports::Transport transport = Transports::TransportManager::self()->createTransport();
        transport.setName(u"Relay"_s);
        QVERIFY(Transports::TransportManager::self()->addTransport(transport));
        // The rows depend on this id, which in turn depends on init() having removed the transport
        // file of the row before.
        QCOMPARE(transport.id(), 1);

        const CallResult result = callTool(mCreate, arguments);
        QVERIFY(result.finished);
        QCOMPARE(result.text, error);
        QVERIFY(result.isError);
        // A refused call must change nothing, neither the list in memory nor, as the next check
        // shows, the file.
        QVERIFY(manager()->identities().isEmpty());
        QVERIFY(!QFile::exists(IdentityManager::defaultFilePath()));
    }

    void withTransport()
    {
        Transports::Transport transport = Transports::TransportManager::self()->createTransport();
        transport.setName(u"Relay"_s);
        QVERIFY(Transports::TransportManager::self()->addTransport(transport));

        // Email, identity name and full name are passed with outer blanks that must be gone
        // afterwards, while the signature must keep its leading blanks and its final line end.
        const CallResult result = callTool(mCreate,
                                           QJsonObject{{u"email"_s, u" anna@example.org "_s},
                                                       {u"identity_name"_s, u" Work "_s},
                                                       {u"full_name"_s, u" Anna Berg "_s},
                                                       {u"organization"_s, u"Example Ltd"_s},
                                                       {u"email_aliases"_s, QJsonArray{u"a.berg@example.org"_s}},
                                                       {u"reply_to"_s, u"team@example.org"_s},
                                                       {u"cc"_s, u"archive@example.org"_s},
                                                       {u"bcc"_s, u"me@example.org"_s},
                                                       {u"signature"_s, u"  -- \n  Anna\n"_s},
                                                       {u"transport_id"_s, transport.id()},
                                                       {u"set_as_default"_s, true}});
        const Identity identity = createdIdentity(result);
        QVERIFY2(!identity.isNull(), qPrintable(result.text));
        // createdIdentity() looks only at the end of the text, so the whole wording is compared
        // here.
        QCOMPARE(result.text, u"Identity \"Work\" created (uoid %1)"_s.arg(identity.uoid()));
        QCOMPARE(identity.identityName(), u"Work"_s);
        QCOMPARE(identity.primaryEmailAddress(), u"anna@example.org"_s);
        QCOMPARE(identity.emailAliases(), QStringList{u"a.berg@example.org"_s});
        QCOMPARE(identity.fullName(), u"Anna Berg"_s);
        QCOMPARE(identity.organization(), u"Example Ltd"_s);
        QCOMPARE(identity.replyToAddress(), u"team@example.org"_s);
        QCOMPARE(identity.cc(), u"archive@example.org"_s);
        QCOMPARE(identity.bcc(), u"me@example.org"_s);
        // The extra parentheses are needed because braces do not stop the preprocessor from
        // splitting the macro argument at the comma.
        QCOMPARE(identity.signature(), (Identities::Signature{u"  -- \n  Anna\n"_s, true}));
        QCOMPARE(identity.transport(), QString::number(transport.id()));
        QVERIFY(identity.isDefault());
    }

    // Optional values that are empty or blank must act as if they were not given: no aliases, no
    // full name, and a signature that is empty and not enabled.
    void withoutTransport()
    {
        const CallResult result = callTool(mCreate,
                                           QJsonObject{{u"email"_s, u"anna@example.org"_s},
                                                       {u"email_aliases"_s, QJsonArray{}},
                                                       {u"signature"_s, u" \n\t "_s},
                                                       {u"full_name"_s, u"  "_s}});
        const Identity identity = createdIdentity(result);
        QVERIFY2(!identity.isNull(), qPrintable(result.text));
        // Without an identity_name the email address serves as the name.
        QCOMPARE(identity.identityName(), u"anna@example.org"_s);
        QVERIFY(identity.emailAliases().isEmpty());
        QVERIFY(identity.signature().isEmpty());
        QVERIFY(!identity.signature().enabled);
        QVERIFY(identity.fullName().isEmpty());
        QVERIFY(identity.transport().isEmpty());
    }

    void uniqueNamesAndDefault()
    {
        const QJsonObject work{{u"email"_s, u"anna@example.org"_s}, {u"identity_name"_s, u"Work"_s}};
        const Identity first = createdIdentity(callTool(mCreate, work));
        QVERIFY(!first.isNull());
        // again is a copy, so inserting the extra key leaves work as it was. Both calls ask for
        // the same name and the same address; only the name is made unique.
        QJsonObject again = work;
        again.insert(u"set_as_default"_s, true);
        const CallResult result = callTool(mCreate, again);
        const Identity second = createdIdentity(result);
        QVERIFY2(!second.isNull(), qPrintable(result.text));
        QCOMPARE(result.text, u"Identity \"Work (2)\" created (uoid %1)"_s.arg(second.uoid()));
        QCOMPARE(manager()->defaultIdentity().uoid(), second.uoid());
        QCOMPARE(identityNames(), (QStringList{u"Work"_s, u"Work (2)"_s}));
    }

    // A failed store is reported, and the identity does not come back with the next call.
    void unwritableFileCreatesNothing()
    {
        // A directory in the place of the identity file makes the store fail, as no file can be
        // written at that path.
        QVERIFY(QDir().mkpath(IdentityManager::defaultFilePath()));
        const CallResult failed = callTool(mCreate, QJsonObject{{u"email"_s, u"lost@example.org"_s}});
        // The directory goes before the checks, because a failed check leaves the function at once
        // and init() cannot remove a directory with QFile::remove().
        QVERIFY(QDir().rmdir(IdentityManager::defaultFilePath()));
        QVERIFY(failed.isError);
        QVERIFY2(failed.text.startsWith(u"Creating the identity failed: "_s), qPrintable(failed.text));

        QVERIFY(!createdIdentity(callTool(mCreate, QJsonObject{{u"email"_s, u"kept@example.org"_s}})).isNull());
        QCOMPARE(identityNames(), QStringList{u"kept@example.org"_s});
    }
};

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(IdentityToolsTest)
#include "tst_identitytools.moc"
