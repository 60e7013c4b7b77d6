// mail_open, mail_reply, mail_forward and mail_edit against a real store and the mail-client
// peer, which the test bus starts from a service file: the arguments, the one method call
// each tool sends with its D-Bus types, how each answer of the mail client reads, records
// that are no mail, which mails count as drafts, a mail client that cannot be started, and
// cancellation.

#include "mailtooltestutils.h"

#include <editmailtooljob.h>
#include <forwardmailtooljob.h>
#include <mailclientpeerservice.h>
#include <openmailtooljob.h>
#include <quillodbustooljobbase.h>
#include <replymailtooljob.h>
#include <tooltable.h>

#include <calendar/calendartypes.h>
#include <contacts/addressee.h>
#include <identity/identitymanager.h>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace MailToolTest;
using Peer = CorvelTest::MailClientPeerService;
// Lets the enum be a QTest column and be read with QFETCH in unsuccessfulAnswers(). The macro
// specialises a Qt template and therefore has to stand outside any namespace.
Q_DECLARE_METATYPE(CorvelTest::MailClientPeerService::Answer)

namespace
{
// Looks the tool up in the tool table, so the tests depend on the registered names as well as on
// the tool classes. The result is null for an unknown name or an entry without a create function.
std::unique_ptr<ToolBase> toolNamed(const QString &name)
{
    for (const ToolTable::Entry &entry : ToolTable::entries()) {
        if (name == QLatin1StringView(entry.name) && entry.create) {
            return entry.create();
        }
    }
    return nullptr;
}

// The calls of our own bus connection that the mail client bridge makes, as a bus monitor
// sees them arrive at the bus, in that order.
class BusMonitor
{
public:
    bool start()
    {
        // Filters by the unique name of this process's bus connection, so calls made by the peer
        // or by other programs on the bus do not appear in the output.
        const QString rule = u"type='method_call',sender='%1'"_s.arg(QDBusConnection::sessionBus().baseService());
        // Error output goes to the test's own, where it can be read after a failure, and stays out
        // of the text that calls() parses.
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(u"dbus-monitor"_s, {u"--session"_s, rule});
        if (!mProcess.waitForStarted(10000)) {
            return false;
        }
        // It lost its own name once it is a monitor; from then on it sees every call.
        return waitFor([this] { return mOutput.contains("member=NameLost"); });
    }

    ~BusMonitor()
    {
        // dbus-monitor runs until it is stopped. Waiting after the kill keeps the QProcess from
        // being destroyed while its program still runs.
        if (mProcess.state() != QProcess::NotRunning) {
            mProcess.kill();
            mProcess.waitForFinished(5000);
        }
    }

    // The bridge's calls seen so far, as "Member(arguments)".
    QStringList calls()
    {
        // Fetches what has arrived since the last time and then parses the whole output again, so
        // a call whose lines were incomplete in one poll is complete in a later one.
        read();
        // A call is a line starting with "method call" and ending in the member name, followed by
        // argument lines indented by three spaces. For example "... member=showMail" and then "
        // int64 7" becomes "showMail(int64 7)". The multiline option lets ^ match at each line
        // start instead of only at the start of the output.
        static const QRegularExpression call(u"^method call .* member=(\\w+)\\n((?:   .*\\n)*)"_s,
                                             QRegularExpression::MultilineOption);
        // The same connection carries other calls too, such as the match rules QtDBus registers
        // with the bus. Only these members are kept, so a further method the bridge is to be
        // watched for must be added here.
        static const QStringList members{u"StartServiceByName"_s, u"showMail"_s, u"replyMailWithStrategy"_s,
                                         u"forwardMail"_s, u"editMail"_s};
        QStringList calls;
        for (auto it = call.globalMatch(QString::fromUtf8(mOutput)); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            if (members.contains(match.captured(1))) {
                // The captured block ends with a newline; without SkipEmptyParts it would yield an
                // empty last argument.
                QStringList arguments = match.captured(2).split(u'\n', Qt::SkipEmptyParts);
                for (QString &argument : arguments) {
                    argument = argument.trimmed();
                }
                calls.append(match.captured(1) + u'(' + arguments.join(u", "_s) + u')');
            }
        }
        return calls;
    }

private:
    // Only appends, so calls() covers everything since start() and not just what is new since the
    // previous call.
    void read() { mOutput += mProcess.readAllStandardOutput(); }

    // Polls in slices of 100 ms for at most 20 seconds and gives up at once when the process has
    // ended. The probe is tested before the first wait, so output already collected is enough.
    template<typename Probe> bool waitFor(Probe probe)
    {
        QDeadlineTimer deadline(20000);
        while (!probe()) {
            if (deadline.hasExpired() || mProcess.state() != QProcess::Running) {
                return false;
            }
            mProcess.waitForReadyRead(100);
            read();
        }
        return true;
    }

    QProcess mProcess;
    // Kept as bytes because a read may stop in the middle of a UTF-8 sequence; it is decoded only
    // as a whole.
    QByteArray mOutput;
};
} // namespace

// The mails, the contact, the event and the identities are created once and shared by the tests,
// while the peer is installed afresh before each row. Tables name the records by placeholders such
// as "{mail}", which withIds() replaces in arguments and expected texts alike.
class MailClientToolsTest : public QObject
{
    Q_OBJECT
private:
    // Stands in for the mail client: the bus starts it on demand, it answers as install() was
    // told, and it records the calls it receives.
    Peer mPeer;
    // Holds the gate files that keep a started peer from taking its bus name until a test creates
    // them.
    QTemporaryDir mDir;
    Corvel::Collection mInbox;
    Corvel::Collection mDrafts;
    // Ids of the fixture by the names the tables use: "{mail}" (in the Inbox), "{draft}" (in
    // the store's default Drafts folder), "{identitydraft}" (in the Drafts folder of an
    // identity), "{elsewhere}" (in a folder nobody calls Drafts), "{contact}", "{event}".
    QHash<QString, qint64> mIds;

    // Replaces each known placeholder: with mail stored as 12, "Mail {mail} not found" becomes
    // "Mail 12 not found". The braces belong to the search text, so "{draft}" does not match
    // inside "{identitydraft}".
    QString withIds(QString text) const
    {
        for (auto it = mIds.cbegin(); it != mIds.cend(); ++it) {
            text.replace(u'{' + it.key() + u'}', QString::number(it.value()));
        }
        return text;
    }

    // Turns a placeholder value into a JSON number, since the tools refuse an id given as a
    // string. Only top-level strings starting with a brace are touched, so "smart" or a plain "3"
    // passes through unchanged.
    QJsonObject withIds(const QJsonObject &arguments) const
    {
        QJsonObject result = arguments;
        for (auto it = result.begin(); it != result.end(); ++it) {
            // "{mail}" loses its first and last character and is looked up as "mail". A misspelt
            // name gives 0, which the tools refuse as not positive.
            if (it->isString() && it->toString().startsWith(u'{')) {
                *it = mIds.value(it->toString().mid(1).chopped(1));
            }
        }
        return result;
    }

    // Runs a tool by its registered name with the placeholders resolved. An unknown name gives a
    // default-constructed result instead of a crash.
    CallResult call(const QString &toolName, const QJsonObject &arguments)
    {
        const std::unique_ptr<ToolBase> tool = toolNamed(toolName);
        if (!tool) {
            return {};
        }
        return callTool(*tool, withIds(arguments));
    }

    // Searches all levels below the root by name. Without a match the result stays an invalid
    // collection; among several folders of the same name the last one listed wins.
    Corvel::Collection folder(const QString &name)
    {
        Corvel::Collection found;
        auto *job = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
        runStoreJob<Corvel::CollectionFetchJob>(job, [&](Corvel::CollectionFetchJob *done) {
            for (const Corvel::Collection &collection : done->collections()) {
                if (collection.name() == name) {
                    found = collection;
                }
            }
        });
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        QVERIFY(mDir.isValid());
        // Both folders are looked up, not created: the store has to provide them itself once it is
        // open.
        mInbox = folder(u"Inbox"_s);
        mDrafts = folder(u"Drafts"_s);
        QVERIFY(mInbox.isValid() && mDrafts.isValid());

        // The same bytes are stored in all four folders. Whether mail_edit accepts one of these
        // mails can thus depend on its folder alone and not on its content.
        const QByteArray raw = "From: ann@example.org\r\nTo: bob@example.org\r\nSubject: Hello\r\n\r\nHi Bob\r\n";
        mIds[u"mail"_s] = storeMail(raw, mInbox).id();
        mIds[u"draft"_s] = storeMail(raw, mDrafts).id();
        // Both new folders are made in the same way, next to the Inbox. What tells them apart is
        // that the Work identity below names one of them as its drafts folder.
        const Corvel::Collection identityDrafts = createMailFolder(u"Work drafts"_s, mInbox.parentCollection());
        const Corvel::Collection elsewhere = createMailFolder(u"Elsewhere"_s, mInbox.parentCollection());
        QVERIFY(identityDrafts.isValid() && elsewhere.isValid());
        mIds[u"identitydraft"_s] = storeMail(raw, identityDrafts).id();
        mIds[u"elsewhere"_s] = storeMail(raw, elsewhere).id();
        Identities::IdentityManager *identities = Identities::IdentityManager::self();
        identities->newFromScratch(u"Default"_s);
        // An identity refers to its drafts folder by the collection id written as a decimal
        // string, so the folder must exist before the identity is set up.
        identities->newFromScratch(u"Work"_s).setDrafts(QString::number(identityDrafts.id()));
        QVERIFY2(identities->commit(), qPrintable(identities->errorString()));
        // A contact and an event give the tools items that exist but are no mail, as opposed to an
        // id that is missing altogether.
        Contacts::Addressee contact;
        contact.setFormattedName(u"Ann Example"_s);
        mIds[u"contact"_s] =
            storeItem(Contacts::Addressee::mimeType(), contact, firstCollectionFor(Contacts::Addressee::mimeType()))
                .id();
        const QByteArray event = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:e1\r\n"
                                 "DTSTAMP:20250101T000000Z\r\nDTSTART:20250301T100000Z\r\nSUMMARY:Talk\r\n"
                                 "END:VEVENT\r\nEND:VCALENDAR\r\n";
        const QString eventType(Calendar::EventMimeType);
        mIds[u"event"_s] = storePayload(event, firstCollectionFor(eventType), eventType).id();
        // An id that no item has.
        mIds[u"missing"_s] = 999999;
        // Checks in one place the stores above whose results were not checked one by one, and
        // names the entry that went wrong. The invented "missing" id passes as well, being
        // positive.
        for (auto it = mIds.cbegin(); it != mIds.cend(); ++it) {
            QVERIFY2(it.value() > 0, qPrintable(it.key()));
        }
    }

    void init()
    {
        // Undoes what the previous row may have left: another answer, a gate, a failing command or
        // no service file at all. Tests that check !mPeer.isRunning() also rely on no earlier peer
        // running after this.
        QVERIFY2(mPeer.install(Peer::Answer::True), qPrintable(mPeer.errorString()));
        mPeer.clearCalls();
    }

    // The service is installed before each row, so it is taken away once at the end.
    void cleanupTestCase() { QVERIFY2(mPeer.uninstall(), qPrintable(mPeer.errorString())); }

    // Each refusal comes before any job, so the mail client is neither started nor called.
    void argumentErrors_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        const QString integer = u"Argument id must be an integer"_s;
        const QString positive = u"Argument id must be a positive integer"_s;
        const QString strategies = u"Argument strategy must be one of: smart, author, list, all"_s;
        const QString modes = u"Argument mode must be one of: inline, attachment"_s;
        // The id rules are the same for the four tools, so each gets the same four rows. An absent
        // id and the string "3" both count as not an integer, while 0 and -5 are integers out of
        // range.
        for (const QString &tool : {u"mail_open"_s, u"mail_reply"_s, u"mail_forward"_s, u"mail_edit"_s}) {
            QTest::addRow("%s: id absent", qPrintable(tool)) << tool << QJsonObject() << integer;
            QTest::addRow("%s: id a string", qPrintable(tool)) << tool << QJsonObject{{u"id"_s, u"3"_s}} << integer;
            QTest::addRow("%s: id 0", qPrintable(tool)) << tool << QJsonObject{{u"id"_s, 0}} << positive;
            QTest::addRow("%s: id -5", qPrintable(tool)) << tool << QJsonObject{{u"id"_s, -5}} << positive;
        }
        QTest::newRow("mail_open: id a fraction") << u"mail_open"_s << QJsonObject{{u"id"_s, 2.5}} << integer;
        // Strategy names are matched exactly: neither another case nor, in the next row, a leading
        // space is accepted. The id 1 need not exist, since the refusal comes before any lookup.
        QTest::newRow("strategy All") << u"mail_reply"_s << QJsonObject{{u"id"_s, 1}, {u"strategy"_s, u"All"_s}}
                                      << strategies;
        QTest::newRow("strategy padded") << u"mail_reply"_s << QJsonObject{{u"id"_s, 1}, {u"strategy"_s, u" all"_s}}
                                         << strategies;
        QTest::newRow("strategy empty") << u"mail_reply"_s << QJsonObject{{u"id"_s, 1}, {u"strategy"_s, u""_s}}
                                        << strategies;
        QTest::newRow("strategy a number")
            << u"mail_reply"_s << QJsonObject{{u"id"_s, 1}, {u"strategy"_s, 3}} << strategies;
        // Both arguments are wrong and the message is about the id, which pins the order of the
        // checks. The row "id before mode" does the same for mail_forward.
        QTest::newRow("id before strategy")
            << u"mail_reply"_s << QJsonObject{{u"id"_s, 0}, {u"strategy"_s, u"All"_s}} << positive;
        QTest::newRow("mode a number") << u"mail_forward"_s << QJsonObject{{u"id"_s, 1}, {u"mode"_s, 1}} << modes;
        QTest::newRow("mode a boolean") << u"mail_forward"_s << QJsonObject{{u"id"_s, 1}, {u"mode"_s, true}} << modes;
        QTest::newRow("mode Attachment") << u"mail_forward"_s << QJsonObject{{u"id"_s, 1}, {u"mode"_s, u"Attachment"_s}}
                                         << modes;
        QTest::newRow("id before mode") << u"mail_forward"_s << QJsonObject{{u"mode"_s, u"bogus"_s}} << integer;
    }

    void argumentErrors()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        const CallResult result = call(tool, arguments);
        QVERIFY(result.finished);
        QCOMPARE(result.text, expected);
        QVERIFY(result.isError);
        // An empty call list alone would not show that the bus was never asked to start the mail
        // client; this check does.
        QVERIFY(!mPeer.isRunning());
        QCOMPARE(mPeer.calls().size(), 0);
    }

    // The one call each tool makes, and its D-Bus argument types.
    void methodCalls_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("method");
        // Each entry is the D-Bus type letter and the value: x is a 64-bit integer, i a 32-bit
        // integer and b a boolean. A value sent with the right number but the wrong type therefore
        // fails.
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("expected");
        const QJsonObject mail{{u"id"_s, u"{mail}"_s}};
        // Copies the basic arguments and adds one more, leaving mail itself unchanged for the
        // other rows.
        auto with = [&](const QString &name, const QJsonValue &value) {
            QJsonObject arguments = mail;
            arguments.insert(name, value);
            return arguments;
        };
        QTest::newRow("open") << u"mail_open"_s << mail << u"showMail"_s << QStringList{u"x:{mail}"_s}
                              << u"Mail {mail} displayed in a read-only Quillo viewer, it can't be modified there"_s;
        const QString replied = u"Reply composer opened in Quillo for mail {mail}"_s;
        // An absent strategy is sent as 0, the same number as "smart"; the next row expects this
        // of an explicit null too.
        QTest::newRow("reply, no strategy")
            << u"mail_reply"_s << mail << u"replyMailWithStrategy"_s << QStringList{u"x:{mail}"_s, u"i:0"_s} << replied;
        QTest::newRow("reply, strategy null")
            << u"mail_reply"_s << with(u"strategy"_s, QJsonValue::Null) << u"replyMailWithStrategy"_s
            << QStringList{u"x:{mail}"_s, u"i:0"_s} << replied;
        const QStringList strategies{u"smart"_s, u"author"_s, u"list"_s, u"all"_s};
        // The position in the list is the number expected on the bus: "list" is at index 2 and
        // must arrive as "i:2". Reordering the list would change what the rows demand.
        for (qsizetype value = 0; value < strategies.size(); ++value) {
            QTest::addRow("reply, %s", qPrintable(strategies.at(value)))
                << u"mail_reply"_s << with(u"strategy"_s, strategies.at(value)) << u"replyMailWithStrategy"_s
                << QStringList{u"x:{mail}"_s, u"i:%1"_s.arg(value)} << replied;
        }
        const QString forwarded = u"Forward composer opened in Quillo for mail {mail}"_s;
        // Without a mode the boolean is false, the same as for "inline"; only "attachment" sends
        // true.
        QTest::newRow("forward, no mode")
            << u"mail_forward"_s << mail << u"forwardMail"_s << QStringList{u"x:{mail}"_s, u"b:false"_s} << forwarded;
        QTest::newRow("forward, inline") << u"mail_forward"_s << with(u"mode"_s, u"inline"_s) << u"forwardMail"_s
                                         << QStringList{u"x:{mail}"_s, u"b:false"_s} << forwarded;
        QTest::newRow("forward, attachment")
            << u"mail_forward"_s << with(u"mode"_s, u"attachment"_s) << u"forwardMail"_s
            << QStringList{u"x:{mail}"_s, u"b:true"_s} << forwarded;
        // Uses the mail in the Drafts folder, because mail_edit turns down "{mail}" before it
        // calls the mail client.
        QTest::newRow("edit") << u"mail_edit"_s << QJsonObject{{u"id"_s, u"{draft}"_s}} << u"editMail"_s
                              << QStringList{u"x:{draft}"_s} << u"Draft mail {draft} opened in a Quillo composer"_s;
    }

    void methodCalls()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, method);
        QFETCH(QStringList, sent);
        QFETCH(QString, expected);
        const CallResult result = call(tool, arguments);
        QVERIFY(result.finished);
        QCOMPARE(result.text, withIds(expected));
        QVERIFY(!result.isError);
        const QList<Peer::Call> calls = mPeer.calls();
        // QCOMPARE leaves the function on a mismatch, so first() below is not reached with an
        // empty list.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().method, method);
        QCOMPARE(calls.first().path, u"/Quillo"_s);
        QCOMPARE(calls.first().interface, u"org.veltra.quillo.quillo"_s);
        // The table's arguments contain placeholders too and have to be resolved before they are
        // compared with what the peer recorded.
        for (QString &argument : sent) {
            argument = withIds(argument);
        }
        QCOMPARE(calls.first().arguments, sent);
        QCOMPARE(calls.first().answered, u"true"_s);
    }

    // The mail client answering false, or failing on the bus.
    void unsuccessfulAnswers_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<Peer::Answer>("answer");
        QTest::addColumn<QString>("expected");
        const QString failed = u"The mail client peer was told to fail"_s;
        // For mail_open a false answer can mean either of two things, and the text names both. The
        // other three tools blame the main window alone.
        QTest::newRow("open, false") << u"mail_open"_s << Peer::Answer::False
                                     << u"Mail {mail} not found or Quillo main window is not available"_s;
        QTest::newRow("open, error") << u"mail_open"_s << Peer::Answer::Error
                                     << u"Unable to open mail {mail}: "_s + failed;
        QTest::newRow("reply, false") << u"mail_reply"_s << Peer::Answer::False
                                      << u"Unable to reply to mail {mail}: Quillo main window is not available"_s;
        QTest::newRow("reply, error") << u"mail_reply"_s << Peer::Answer::Error
                                      << u"Unable to reply to mail {mail}: "_s + failed;
        QTest::newRow("forward, false") << u"mail_forward"_s << Peer::Answer::False
                                        << u"Unable to forward mail {mail}: Quillo main window is not available"_s;
        QTest::newRow("forward, error") << u"mail_forward"_s << Peer::Answer::Error
                                        << u"Unable to forward mail {mail}: "_s + failed;
        QTest::newRow("edit, false") << u"mail_edit"_s << Peer::Answer::False
                                     << u"Unable to edit mail {draft}: Quillo main window is not available"_s;
        QTest::newRow("edit, error") << u"mail_edit"_s << Peer::Answer::Error
                                     << u"Unable to edit mail {draft}: "_s + failed;
    }

    void unsuccessfulAnswers()
    {
        QFETCH(QString, tool);
        QFETCH(Peer::Answer, answer);
        QFETCH(QString, expected);
        // Replaces the peer that init() set up to answer true with one giving this row's answer.
        QVERIFY2(mPeer.install(answer), qPrintable(mPeer.errorString()));
        // An edit has to target a draft; with the Inbox mail it would be refused earlier and the
        // mail client's answer would never be seen.
        const QString target = tool == "mail_edit"_L1 ? u"{draft}"_s : u"{mail}"_s;
        const CallResult result = call(tool, {{u"id"_s, target}});
        QVERIFY(result.finished);
        QCOMPARE(result.text, withIds(expected));
        QVERIFY(result.isError);
        // One call even after a failure: the tools do not try again.
        QCOMPARE(mPeer.calls().size(), 1);
    }

    // Jobs given what no tool would give them refuse to start, before any D-Bus call.
    void jobsRefuseBadValues_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("expected");
        const QString id = u"Mail id must be a positive integer"_s;
        QTest::newRow("open without id") << u"open"_s << id;
        QTest::newRow("forward without id") << u"forward"_s << id;
        QTest::newRow("edit without id") << u"edit"_s << id;
        // Strategies run from 0 to 3, so 4 is the first value beyond them. The message is shared
        // by both conditions and mentions the id although only the strategy is wrong.
        QTest::newRow("reply with strategy 4")
            << u"reply"_s
            << u"Mail id must be a positive integer and reply strategy must be smart, author, list or all"_s;
    }

    void jobsRefuseBadValues()
    {
        QFETCH(QString, job);
        QFETCH(QString, expected);
        McpProtocolServerToolCall toolCall(u"test"_s, {});
        // Connected before any job starts, so that a refusal sent from within start() is caught as
        // well.
        QSignalSpy finished(&toolCall, &McpProtocolServerToolCall::finished);
        if (job == "open"_L1) {
            ToolJobBase::create<OpenMailToolJob>(&toolCall)->start();
        } else if (job == "forward"_L1) {
            ToolJobBase::create<ForwardMailToolJob>(&toolCall)->start();
        } else if (job == "edit"_L1) {
            ToolJobBase::create<EditMailToolJob>(&toolCall)->start();
        } else {
            auto *reply = ToolJobBase::create<ReplyMailToolJob>(&toolCall);
            // A valid id is set so that the strategy is the only thing left to refuse. The cast
            // below produces a value for which the enum has no name.
            reply->setMailId(mIds.value(u"mail"_s));
            reply->setStrategy(ReplyMailToolJob::ReplyStrategy(4));
            reply->start();
        }
        QCOMPARE(singleError(finished), expected);
        QVERIFY(!mPeer.isRunning());
    }

    // The reply's first argument, read as a boolean.
    void replyBoolean_data()
    {
        // The rows cover answers of an unexpected shape. Numbers convert as QVariant does, 1 to
        // true and 0 to false; further arguments are ignored; an empty reply or a value that
        // cannot be converted reads as false.
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QVariantList{true} << true;
        QTest::newRow("false") << QVariantList{false} << false;
        QTest::newRow("true, then more") << QVariantList{true, u"extra"_s} << true;
        QTest::newRow("a number") << QVariantList{1} << true;
        QTest::newRow("zero") << QVariantList{0} << false;
        QTest::newRow("nothing") << QVariantList() << false;
        QTest::newRow("no boolean in it") << QVariantList{QVariant::fromValue(QDBusObjectPath(u"/x"_s))} << false;
    }

    void replyBoolean()
    {
        QFETCH(QVariantList, arguments);
        QFETCH(bool, expected);
        // The reply is built in memory from a method call message and wrapped as an already
        // completed call, so neither the bus nor the peer takes part.
        QDBusMessage reply = QuilloDBusToolJobBase::quilloMethodCall(u"showMail"_s).createReply(arguments);
        QCOMPARE(QuilloDBusToolJobBase::replyBoolean(QDBusPendingCall::fromCompletedCall(reply)), expected);
    }

    // Records of another kind, and ids without a record, never reach the mail client.
    void notAMail_data()
    {
        QTest::addColumn<QString>("tool");
        // Holds the bare name without braces; notAMail() adds them for the argument, while the
        // expected texts carry their own.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("open a contact") << u"mail_open"_s << u"contact"_s << u"Item {contact} is not a mail"_s;
        QTest::newRow("reply to an event") << u"mail_reply"_s << u"event"_s << u"Item {event} is not a mail"_s;
        QTest::newRow("forward a contact") << u"mail_forward"_s << u"contact"_s << u"Item {contact} is not a mail"_s;
        // An event is not in a Drafts folder either, yet the expected text says it is no mail: the
        // kind of record is checked before the folder.
        QTest::newRow("edit an event") << u"mail_edit"_s << u"event"_s << u"Item {event} is not a mail"_s;
        QTest::newRow("open a missing id") << u"mail_open"_s << u"missing"_s << u"Mail {missing} not found"_s;
        QTest::newRow("edit a missing id") << u"mail_edit"_s << u"missing"_s << u"Mail {missing} not found"_s;
        // Only drafts can be edited.
        const QString notDraft = u"Mail %1 is not stored in a Drafts folder, it can't be edited. Use mail_open or "
                                 u"mail_reply instead"_s;
        QTest::newRow("edit a mail of the Inbox") << u"mail_edit"_s << u"mail"_s << notDraft.arg(u"{mail}"_s);
        // This folder holds mails just as "Work drafts" does, but no identity names it, so its
        // mail must not count as a draft.
        QTest::newRow("edit a mail of another folder")
            << u"mail_edit"_s << u"elsewhere"_s << notDraft.arg(u"{elsewhere}"_s);
    }

    void notAMail()
    {
        QFETCH(QString, tool);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        // The explicit QString gives the JSON value a real string even where + on strings builds a
        // QStringBuilder expression.
        const CallResult result = call(tool, {{u"id"_s, QString(u"{"_s + target + u"}"_s)}});
        QVERIFY(result.finished);
        QCOMPARE(result.text, withIds(expected));
        QVERIFY(result.isError);
        QVERIFY(!mPeer.isRunning());
        QCOMPARE(mPeer.calls().size(), 0);
    }

    // The Drafts folder an identity names counts as much as the store's default one.
    void editOfADraftOfAnIdentity()
    {
        const CallResult result = call(u"mail_edit"_s, {{u"id"_s, u"{identitydraft}"_s}});
        QCOMPARE(result.text, withIds(u"Draft mail {identitydraft} opened in a Quillo composer"_s));
        QVERIFY(!result.isError);
        QCOMPARE(mPeer.calls().size(), 1);
        // Checks that the id of exactly this mail was sent, beyond the success text that mentions
        // it.
        QCOMPARE(mPeer.calls().first().arguments, QStringList{withIds(u"x:{identitydraft}"_s)});
    }

    void storeFailure_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("open") << u"mail_open"_s;
        QTest::newRow("edit") << u"mail_edit"_s;
    }

    void storeFailure()
    {
        QFETCH(QString, tool);
        // The id 1 need not belong to an item: the arguments only have to be valid, since the
        // fetch itself is what fails here.
        verifyStoreFailure(*toolNamed(tool), {{u"id"_s, 1}}, u"Mail fetch failed: "_s);
        QVERIFY(!mPeer.isRunning());
    }

    // Also when the mail client runs already, the bridge asks the bus to start it first.
    void startServiceByNameBeforeEveryCall()
    {
        // Started before the first tool call, as the monitor does not show calls made earlier.
        BusMonitor monitor;
        QVERIFY(monitor.start());
        QVERIFY(!call(u"mail_open"_s, {{u"id"_s, u"{mail}"_s}}).isError);
        // Confirms the condition for the second call: the mail client is already on the bus, and a
        // start request must be seen all the same.
        QVERIFY(mPeer.isRunning());
        QVERIFY(!call(u"mail_reply"_s, {{u"id"_s, u"{mail}"_s}}).isError);
        const QString start = u"StartServiceByName(string \"org.veltra.quillo\", uint32 0)"_s;
        const QStringList expected{start, withIds(u"showMail(int64 {mail})"_s), start,
                                   withIds(u"replyMailWithStrategy(int64 {mail}, int32 0)"_s)};
        // The monitor is a separate process whose output may arrive after the tool has finished,
        // so the list is polled until it matches. It is compared in full, which also pins the
        // order of the start requests and method calls.
        QTRY_COMPARE_WITH_TIMEOUT(monitor.calls(), expected, 20000);
    }

    void mailClientNotStartable_data()
    {
        QTest::addColumn<QStringList>("exec");
        QTest::addColumn<QString>("tool");
        // No service file: the bus knows no such name.
        QTest::newRow("not installed") << QStringList() << u"mail_open"_s;
        // Its program ends without taking the name.
        QTest::newRow("program fails") << QStringList{u"/bin/false"_s} << u"mail_reply"_s;
    }

    void mailClientNotStartable()
    {
        QFETCH(QStringList, exec);
        QFETCH(QString, tool);
        // An empty command stands for no service file at all. Either change lasts for this row
        // only, because init() installs the normal peer again.
        if (exec.isEmpty()) {
            QVERIFY2(mPeer.uninstall(), qPrintable(mPeer.errorString()));
        } else {
            QVERIFY2(mPeer.installCommand(exec), qPrintable(mPeer.errorString()));
        }
        const CallResult result = call(tool, {{u"id"_s, u"{mail}"_s}});
        QVERIFY(result.finished);
        QVERIFY(result.isError);
        QVERIFY2(result.text.startsWith(u"Unable to start Quillo: "_s), qPrintable(result.text));
        // The prefix alone is not enough; some reason for the failure has to follow it.
        QVERIFY2(result.text.size() > u"Unable to start Quillo: "_s.size(), qPrintable(result.text));
    }

    // A mail client that starts but never shows up on the bus: the wait ends with the bus's
    // time-out instead of holding the call for ever.
    void mailClientNeverReady()
    {
        // The peer is started but takes its bus name only once this file exists, and the file is
        // not created until the time-out has been reported.
        const QString gate = mDir.filePath(u"never-ready"_s);
        QVERIFY2(mPeer.install(Peer::Answer::True, gate), qPrintable(mPeer.errorString()));
        const std::unique_ptr<ToolBase> tool = toolNamed(u"mail_forward"_s);
        McpProtocolServerToolCall toolCall(u"mail_forward"_s, toArguments({{u"id"_s, mIds.value(u"mail"_s)}}));
        QSignalSpy finished(&toolCall, &McpProtocolServerToolCall::finished);
        tool->handleCall(&toolCall);
        // The tool call is made by hand so that the test sets the waiting time itself. The 90
        // seconds must be longer than the bus waits for a started service, or the test would give
        // up before the tool reports anything.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 90000);
        // The finished signal carries the text as its first argument and the error flag as its
        // second.
        const QString text = finished.first().at(0).toString();
        QVERIFY2(text.startsWith(u"Unable to start Quillo: "_s), qPrintable(text));
        QVERIFY(finished.first().at(1).toBool());
        // Let the peer take its name, so that the next test can end it.
        QFile(gate).open(QIODevice::WriteOnly);
        QTRY_VERIFY_WITH_TIMEOUT(mPeer.isRunning(), 20000);
        // The mail client is up now, but the call that already failed must not reach it belatedly.
        QCOMPARE(mPeer.calls().size(), 0);
    }

    // Cancelled while the bus starts the mail client: nothing is sent to it afterwards and
    // the call gets no text.
    void cancelWhileStarting()
    {
        // A file name of its own: the gate from mailClientNeverReady() still exists in the shared
        // directory and would let this peer through at once.
        const QString gate = mDir.filePath(u"cancel-gate"_s);
        QVERIFY2(mPeer.install(Peer::Answer::True, gate), qPrintable(mPeer.errorString()));
        BusMonitor monitor;
        QVERIFY(monitor.start());
        const std::unique_ptr<ToolBase> tool = toolNamed(u"mail_open"_s);
        McpProtocolServerToolCall toolCall(u"mail_open"_s, toArguments({{u"id"_s, mIds.value(u"mail"_s)}}));
        QSignalSpy finished(&toolCall, &McpProtocolServerToolCall::finished);
        tool->handleCall(&toolCall);
        // The job is a child of the tool call, which is how the test finds it. The QPointer turns
        // null when the job is deleted and so shows the end of the job after the cancel.
        QPointer<QuilloDBusToolJobBase> job = toolCall.findChild<QuilloDBusToolJobBase *>();
        QVERIFY(job);
        // Waits until the start request is visible on the bus. Cancelling earlier could hit the
        // job while it is still reading the store, which is the case of
        // cancelWhileReadingTheStore().
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.calls().isEmpty(), 20000);
        QVERIFY(monitor.calls().first().startsWith(u"StartServiceByName"_s));
        toolCall.cancel();
        // The job must be gone before the gate opens; otherwise it could still receive the bus's
        // answer and go on to call showMail.
        QTRY_VERIFY(job.isNull());
        // Now the mail client comes up and the bus answers the start request.
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        QTRY_VERIFY_WITH_TIMEOUT(mPeer.isRunning(), 20000);
        // A round trip to the peer after the bus's answer to the start went out.
        QVERIFY(mPeer.stopRunning());
        // Both sides are checked: the peer recorded nothing, and the monitor saw no more than the
        // one start request.
        QCOMPARE(mPeer.calls().size(), 0);
        QCOMPARE(monitor.calls().size(), 1);
        // A cancelled call ends silently, without a result and without an error.
        QCOMPARE(finished.size(), 0);
    }

    void cancelWhileReadingTheStore()
    {
        const std::unique_ptr<ToolBase> tool = toolNamed(u"mail_open"_s);
        // Covers the stage before cancelWhileStarting(): the cancel comes while the mail is being
        // fetched, so the bus has not been asked for the mail client and it must not be running
        // afterwards.
        verifyCancelDropsJobs<QuilloDBusToolJobBase>(*tool, {{u"id"_s, mIds.value(u"mail"_s)}});
        QVERIFY(!mPeer.isRunning());
    }
};

QTEST_GUILESS_MAIN(MailClientToolsTest)
#include "tst_mailclienttools.moc"
