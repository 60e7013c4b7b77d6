// Sending from the composer, as a person does it with the Send button, to a local SMTP
// server that wants STARTTLS and a PLAIN login: the envelope, what the recipients get, the
// copy in Sent, and what happens to the draft when the server takes the mail or refuses it.

#include "../../corvel/storetestutils.h"

#include "mailcomposer.h"

#include <keyringdaemonprocess.h>
#include <smtpsinkprocess.h>

#include <corvel/corvelspecialmailcollectionsrequestjob.h>

#include <mime/mimemessage.h>

#include <transport/smtpsendjob.h>
#include <transport/transportmanager.h>
#include <transport/transportpasswordjob.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using CorvelTest::SmtpSinkProcess;
using Transports::Transport;

namespace
{
// The sink and the transports share this login, so a refusal comes only from a transport that is
// given another password, as in refused().
const QString sUser = u"me@work.example"_s;
const QString sPassword = u"right one"_s;

// The callback fills the local variable, so the folder is known only once runJob() has run it.
// initTestCase() checks both results with isValid().
Corvel::Collection specialFolder(Corvel::SpecialMailCollections::Type type)
{
    Corvel::Collection folder;
    auto *request = new Corvel::SpecialMailCollectionsRequestJob;
    request->requestDefaultCollection(type);
    runJob(request, [&](Corvel::SpecialMailCollectionsRequestJob *job) { folder = job->collection(); });
    return folder;
}

// Each call fetches the folder anew with whole payloads: the tests compare counts before and after
// a send, and sent() also parses the copy it finds.
Corvel::Item::List itemsOf(const Corvel::Collection &folder)
{
    Corvel::Item::List items;
    auto *job = new Corvel::ItemFetchJob(folder);
    job->fetchScope().fetchFullPayload();
    runJob(job, [&](Corvel::ItemFetchJob *done) { items = done->items(); });
    return items;
}

// Looks for the stored item's id, not its content, so another mail with the same text does not
// count.
bool holds(const Corvel::Item::List &items, Corvel::Item::Id id)
{
    return std::any_of(items.cbegin(), items.cend(), [id](const Corvel::Item &item) { return item.id() == id; });
}

// A STARTTLS transport with a PLAIN login to the port, its password in the Secret Service.
Transport addTransport(const QString &name, int port, const QString &password)
{
    Transports::TransportManager *manager = Transports::TransportManager::self();
    Transport transport = manager->createTransport();
    transport.setIdentifier(u"SMTP"_s);
    transport.setName(name);
    transport.setHost(u"127.0.0.1"_s);
    transport.setPort(port);
    transport.setEncryption(Transport::EncryptionMode::TLS);
    transport.setRequiresAuthentication(true);
    transport.setUserName(sUser);
    transport.setAuthenticationType(Transport::AuthenticationType::Plain);
    transport.setStorePassword(true);
    // A transport that cannot be added comes back as a default one, which the callers catch with
    // isValid() before they compose anything.
    if (!manager->addTransport(transport)) {
        qWarning() << "cannot add the transport:" << manager->errorString();
        return Transport();
    }
    // The password is not part of the transport's settings here: it is stored by a job of its own,
    // under the transport's id.
    auto *store =
        new Transports::TransportPasswordJob(Transports::TransportPasswordJob::Operation::Store, transport.id());
    store->setPassword(password);
    // A failure here only warns and the transport is still returned, so it shows up later as a
    // send that does not succeed.
    if (runJob(store).error != 0) {
        qWarning("cannot store the password");
    }
    return transport;
}
} // namespace

// Each test adds a transport, has compose() store a draft and open a composer on it, clicks Send,
// and then compares three places: the sink's mails, the Sent folder and Drafts. The keyring, sink,
// store and folders are set up once in initTestCase() and shared, so mails and transports pile up
// from test to test. That is why tests count before they send and expect a difference, such as one
// more, instead of a total.
class MailSendingTest : public QObject
{
    Q_OBJECT
private:
    // A draft stored in Drafts and a composer opened on it, writing as the work identity,
    // which sends through the transport.
    struct Composing
    {
        // The item as the create job returned it. Its id is what the tests later look for in
        // Drafts.
        Corvel::Item draft;
        std::unique_ptr<Quillo::MailComposer> composer;
    };

    // Takes the way of a saved draft: the mail is stored first, and the composer is filled from
    // the stored payload by MailTemplates::edit(). A draft that could not be stored stays a
    // default item, so callers check composing.draft.isValid() before they send.
    Composing compose(const Transport &transport)
    {
        Composing composing;
        Corvel::Item item(QString::fromLatin1(Mime::Message::mimeType()));
        // Chosen for what can go wrong on the way: recipients with and without names in To, Cc and
        // Bcc, and a body line that is a lone dot, which ends the data in SMTP unless the sender
        // doubles it. There is no From, so the sender must come from the identity.
        item.setPayloadData("To: Bob <bob@example.org>, carol@example.org\nCc: dave@example.org\n"
                            "Bcc: Hidden One <hidden@example.org>\nSubject: Quarterly figures\n\n"
                            "Here they are.\n.\nThat line above was a dot.\n");
        runJob(new Corvel::ItemCreateJob(item, mDrafts),
               [&](Corvel::ItemCreateJob *job) { composing.draft = job->item(); });
        Quillo::SenderIdentity work;
        work.uoid = 17;
        work.name = u"Work"_s;
        work.fullName = u"Me Myself"_s;
        work.address = u"me@work.example"_s;
        // The identity names its transport by the id written as text, for example "5" for id 5.
        work.transport = QString::number(transport.id());
        composing.composer = std::make_unique<Quillo::MailComposer>(
            Quillo::MailTemplates::edit(Mime::Message::fromBytes(composing.draft.payloadData())),
            QList<Quillo::SenderIdentity>{work}, u"Edit"_s);
        // The unique_ptr owns the composer. If closing deleted it too, it would be freed twice,
        // and the tests could not ask isVisible() after the send.
        composing.composer->setAttribute(Qt::WA_DeleteOnClose, false);
        // The text of the draft does not say which item it came from. This gives the composer the
        // stored item, which sent() expects to be gone from Drafts afterwards.
        composing.composer->setEditedItem(composing.draft);
        composing.composer->show();
        return composing;
    }

    // Clicks Send and waits for the outcome; the signal's arguments, or empty on a time-out.
    static QList<QVariant> clickSend(Quillo::MailComposer &composer)
    {
        // The spy has to exist before the click, or a signal emitted during the click would be
        // missed.
        QSignalSpy sent(&composer, &Quillo::MailComposer::sent);
        QTest::mouseClick(composer.findChild<QPushButton *>(u"send"_s), Qt::LeftButton);
        // wait() only returns true for a new emission, so a signal that has already come must be
        // looked for first.
        if (sent.isEmpty() && !sent.wait(60000)) {
            return {};
        }
        return sent.constFirst();
    }

private Q_SLOTS:
    // The order matters: the keyring runs before any password is stored, the sink has started
    // before its certificate and port are used, and the variable naming the certificate is set
    // before the first send.
    void initTestCase()
    {
        QVERIFY2(mKeyring.start(), qPrintable(mKeyring.errorString()));
        QVERIFY2(mSink.start(), qPrintable(mSink.errorString()));
        qputenv(Transports::SmtpSendJob::caFileVariable(), QFile::encodeName(mSink.certificateFile()));
        QVERIFY(Corvel::Store::open());
        mDrafts = specialFolder(Corvel::SpecialMailCollections::Drafts);
        mSent = specialFolder(Corvel::SpecialMailCollections::SentMail);
        QVERIFY(mDrafts.isValid() && mSent.isValid());

        // The default transport leads nowhere: only the identity's may be used.
        const Transport nowhere = addTransport(u"Nowhere"_s, 1, sPassword);
        QVERIFY(nowhere.isValid());
        // Were the composer to fall back to the default transport, it would connect to port 1
        // instead of the sink's port, and sent() would fail.
        QVERIFY(Transports::TransportManager::self()->setDefaultTransport(nowhere.id()));
    }

    void sent()
    {
        const Transport transport = addTransport(u"Work server"_s, mSink.port(), sPassword);
        QVERIFY(transport.isValid());
        Composing composing = compose(transport);
        QVERIFY(composing.draft.isValid());
        const qsizetype sentBefore = itemsOf(mSent).size();

        const QList<QVariant> outcome = clickSend(*composing.composer);
        // The signal carries success and an error text. After a time-out the list is empty, so
        // this fails before at(0) and at(1) are reached.
        QCOMPARE(outcome.size(), 2);
        QVERIFY2(outcome.at(0).toBool() && outcome.at(1).toString().isEmpty(), qPrintable(outcome.at(1).toString()));

        const QList<SmtpSinkProcess::Mail> mails = mSink.mails();
        // An exact total works here because this is the first test to send; Qt Test runs the slots
        // in the order they are declared.
        QCOMPARE(mails.size(), 1);
        const SmtpSinkProcess::Mail &mail = mails.constFirst();
        QVERIFY(mail.tls);
        QCOMPARE(mail.login, sUser);
        QCOMPARE(mail.from, u"me@work.example"_s);
        // The envelope holds bare addresses from To, Cc and Bcc in that order. Hidden One has to
        // be here to get the mail, though the data checked next must not mention that recipient.
        QCOMPARE(mail.recipients,
                 (QStringList{u"bob@example.org"_s, u"carol@example.org"_s, u"dave@example.org"_s,
                              u"hidden@example.org"_s}));
        QVERIFY2(!mail.data.contains("hidden@example.org") && !mail.data.contains("Hidden One"), mail.data.constData());
        QVERIFY2(!mail.data.contains("X-Quillo-Identity"), mail.data.constData());
        const Mime::Message delivered = Mime::Message::fromBytes(mail.data);
        QCOMPARE(delivered.subject(), u"Quarterly figures"_s);
        QCOMPARE(Mime::prettyAddresses(delivered.from()), u"Me Myself <me@work.example>"_s);
        // The lone dot arrives once, and the line after it is still there: the mail was not cut
        // off at the dot.
        QCOMPARE(delivered.bodyText(), u"Here they are.\n.\nThat line above was a dot.\n"_s);

        // Kept in Sent, read, the Bcc there for the sender; the draft is gone.
        const Corvel::Item::List sentItems = itemsOf(mSent);
        QCOMPARE(sentItems.size(), sentBefore + 1);
        const Corvel::Item kept = sentItems.constLast();
        QVERIFY(kept.hasFlag(Corvel::MessageFlags::Seen));
        const Mime::Message keptMail = kept.payload<Mime::Message>();
        // The same Message-ID shows that the copy in Sent is the mail that was delivered, not a
        // second one built for filing.
        QCOMPARE(keptMail.messageId(), delivered.messageId());
        QCOMPARE(Mime::prettyAddresses(keptMail.bcc()), u"Hidden One <hidden@example.org>"_s);
        QVERIFY(!holds(itemsOf(mDrafts), composing.draft.id()));
        QVERIFY(!composing.composer->isVisible());
    }

    // Closing the window while the mail is on its way waits for the send and its filing in
    // Sent instead of ending them half-way.
    void closedWhileSending()
    {
        const Transport transport = addTransport(u"Closed early"_s, mSink.port(), sPassword);
        QVERIFY(transport.isValid());
        Composing composing = compose(transport);
        QVERIFY(composing.draft.isValid());
        const qsizetype mailsBefore = mSink.mails().size();
        const qsizetype sentBefore = itemsOf(mSent).size();

        // clickSend() would wait for the outcome, and here the window has to be closed between the
        // click and the signal.
        QSignalSpy sent(composing.composer.get(), &Quillo::MailComposer::sent);
        QTest::mouseClick(composing.composer->findChild<QPushButton *>(u"send"_s), Qt::LeftButton);
        // Makes sure that the send is still under way; otherwise the close below would test
        // nothing.
        QVERIFY(sent.isEmpty());
        // close() returns false when the window turns the close event down.
        QVERIFY(!composing.composer->close());
        QVERIFY(composing.composer->isVisible());
        // The outcome may already be there, in which case waiting for another signal would time
        // out.
        QVERIFY(!sent.isEmpty() || sent.wait(60000));
        QVERIFY2(sent.constFirst().at(0).toBool(), qPrintable(sent.constFirst().at(1).toString()));

        QCOMPARE(mSink.mails().size(), mailsBefore + 1);
        QCOMPARE(itemsOf(mSent).size(), sentBefore + 1);
        QVERIFY(!holds(itemsOf(mDrafts), composing.draft.id()));
        QVERIFY(!composing.composer->isVisible());
    }

    // The server's answer is shown; nothing was sent, kept in Sent or taken from Drafts.
    void refused()
    {
        // Host, port and user are those of the sink; only the stored password differs, so the
        // login is what fails.
        const Transport transport = addTransport(u"Old password"_s, mSink.port(), u"wrong one"_s);
        QVERIFY(transport.isValid());
        Composing composing = compose(transport);
        QVERIFY(composing.draft.isValid());
        const qsizetype mailsBefore = mSink.mails().size();
        const qsizetype sentBefore = itemsOf(mSent).size();

        const QList<QVariant> outcome = clickSend(*composing.composer);
        QCOMPARE(outcome.size(), 2);
        QVERIFY(!outcome.at(0).toBool());
        // 535 is SMTP's reply code for a failed login. The server's own words must reach both the
        // signal and the label in the window.
        const QString reply = u"535 5.7.8 Authentication credentials invalid"_s;
        QVERIFY2(outcome.at(1).toString().contains(reply), qPrintable(outcome.at(1).toString()));
        const QString status = composing.composer->findChild<QLabel *>(u"status"_s)->text();
        QVERIFY2(status.contains(reply), qPrintable(status));

        QCOMPARE(mSink.mails().size(), mailsBefore);
        QCOMPARE(itemsOf(mSent).size(), sentBefore);
        const Corvel::Item::List drafts = itemsOf(mDrafts);
        QVERIFY(holds(drafts, composing.draft.id()));
        QVERIFY(composing.composer->isVisible());
        // The window stays usable, so the user can try again with the same draft.
        QVERIFY(composing.composer->findChild<QPushButton *>(u"send"_s)->isEnabled());
    }

private:
    CorvelTest::KeyringDaemonProcess mKeyring;
    // Started in initTestCase(); the tests ask it for its port when they add their transports.
    SmtpSinkProcess mSink{SmtpSinkProcess::Mode::StartTls, sUser, sPassword};
    Corvel::Collection mDrafts;
    Corvel::Collection mSent;
};

// The composer is a widget, so a full QApplication is needed here.
QTEST_MAIN(MailSendingTest)
#include "tst_mailsending.moc"
