// The viewer's content, and saving from the composer: where a draft goes (the identity's Drafts
// folder, else the store's default one), what it carries, and that saving again or saving an
// edited draft replaces the stored draft instead of adding another.

#include "../../corvel/storetestutils.h"

#include "mailcomposer.h"
#include "mailviewer.h"

#include <corvel/corvelcollectioncreatejob.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelspecialmailcollectionsrequestjob.h>
#include <corvel/corvelstore.h>

#include <identity/identitymanager.h>

#include <mime/mimemessage.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
// The store gives its inbox this fixed id. initTestCase() creates the "Work drafts" folder below
// it.
constexpr Corvel::Collection::Id InboxId = 4;

// Lists what a folder holds at the moment of the call. The tests call it before and after a save
// and compare the sizes, so it has to ask the store each time and must not reuse an earlier list.
Corvel::Item::List itemsOf(const Corvel::Collection &folder)
{
    Corvel::Item::List items;
    auto *job = new Corvel::ItemFetchJob(folder);
    // The callers read subject, body and headers from the returned items through
    // payload<Mime::Message>(), so the whole mail has to be fetched, not just the ids.
    job->fetchScope().fetchFullPayload();
    runJob(job, [&](Corvel::ItemFetchJob *done) { items = done->items(); });
    return items;
}

// Clicks Save and waits for its outcome.
bool clickSave(Quillo::MailComposer &composer)
{
    // The spy has to be connected before the click, because a signal emitted while the click is
    // being handled would otherwise be lost.
    QSignalSpy saved(&composer, &Quillo::MailComposer::saved);
    QTest::mouseClick(composer.findChild<QPushButton *>(u"save"_s), Qt::LeftButton);
    // wait() reacts only to further signals. If saved() arrived during the click, waiting would
    // use up the 20 seconds and report a failure, so the spy is looked at first.
    if (saved.isEmpty() && !saved.wait(20000)) {
        return false;
    }
    // The signal carries the success as its first argument and a text as its second. The text is
    // logged because the caller sees only the boolean.
    if (!saved.constFirst().at(0).toBool()) {
        qWarning() << "save failed:" << saved.constFirst().at(1).toString();
    }
    return saved.constFirst().at(0).toBool();
}
} // namespace

// The tests share one store and the two folders found by initTestCase(), and Qt Test runs them in
// the order of declaration. Tests that save to mDrafts therefore compare with a count taken
// beforehand. saveToIdentityDrafts() expects exactly one mail in mWorkDrafts, so no test before it
// may save there.
class MailWindowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Opens the store, asks for its default Drafts folder and creates a second folder to play the
    // identity's own. If a check fails here, Qt Test runs none of the tests, so they can use both
    // members without checking them again.
    void initTestCase()
    {
        QVERIFY(Corvel::Store::open());
        auto *request = new Corvel::SpecialMailCollectionsRequestJob;
        request->requestDefaultCollection(Corvel::SpecialMailCollections::Drafts);
        QCOMPARE(
            runJob(request, [&](Corvel::SpecialMailCollectionsRequestJob *job) { mDrafts = job->collection(); }).error,
            0);
        QVERIFY(mDrafts.isValid());
        Corvel::Collection folder;
        folder.setName(u"Work drafts"_s);
        folder.setParentCollection(Corvel::Collection(InboxId));
        folder.setContentMimeTypes({QString::fromLatin1(Mime::Message::mimeType())});
        folder.setRights(Corvel::Collection::Right::AllRights);
        // The collection returned by the job replaces the local description, which has no id.
        // saveToIdentityDrafts() needs that id to name the folder in an identity.
        QCOMPARE(runJob(new Corvel::CollectionCreateJob(folder),
                        [&](Corvel::CollectionCreateJob *job) { mWorkDrafts = job->collection(); })
                     .error,
                 0);
        QVERIFY(mWorkDrafts.isValid());
    }

    // An HTML-only mail reads as text; its attachments are listed, and its headers shown.
    void viewer()
    {
        Corvel::Item item(QString::fromLatin1(Mime::Message::mimeType()));
        // The item is built by hand and not stored; the viewer gets the complete mail through its
        // payload.
        item.setId(7);
        item.setPayloadData("From: Ann <ann@example.org>\nTo: me@example.org\nSubject: News\nMIME-Version: 1.0\n"
                            "Content-Type: multipart/mixed; boundary=b\n\n"
                            "--b\nContent-Type: text/html; charset=utf-8\n\n<html><body><p>Big <b>news</b></p>"
                            "<script>hidden()</script></body></html>\n"
                            "--b\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=news.pdf\n"
                            "Content-Transfer-Encoding: base64\n\nJVBERi0x\n--b--\n");
        Quillo::MailViewer viewer(item);
        // The window is a local variable. If closing it deleted it, it would be destroyed a second
        // time at the end of the function, so the attribute is switched off here and for each
        // composer below.
        viewer.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(viewer.windowTitle(), u"News"_s);
        const QString body = viewer.findChild<QPlainTextEdit *>(u"body"_s)->toPlainText();
        // Three things are checked at once: the words around the <b> tag join up as "Big news", no
        // tag is left in the text, and the content of the script element does not appear as text.
        QVERIFY2(body.contains(u"Big news"_s) && !body.contains(u"<b>"_s) && !body.contains(u"hidden"_s),
                 qPrintable(body));
        QVERIFY(viewer.findChild<QPlainTextEdit *>(u"body"_s)->isReadOnly());
        const QListWidget *attachments = viewer.findChild<QListWidget *>(u"attachments"_s);
        QVERIFY(attachments);
        // The mail has two parts, but the HTML part is the body, so only the PDF counts as an
        // attachment.
        QCOMPARE(attachments->count(), 1);
        // Only the name and the type are compared; whatever follows the comma is left open.
        QVERIFY2(attachments->item(0)->text().startsWith(u"news.pdf (application/pdf, "_s),
                 qPrintable(attachments->item(0)->text()));
        // The header values are looked for among the texts of all labels, so the test does not
        // depend on their order or object names.
        QStringList labels;
        for (const QLabel *label : viewer.findChildren<QLabel *>()) {
            labels.append(label->text());
        }
        QVERIFY2(labels.contains(u"Ann <ann@example.org>"_s) && labels.contains(u"me@example.org"_s),
                 qPrintable(labels.join(u" | "_s)));
    }

    // Without an identity the mail goes to the default Drafts folder without a sender, read
    // already; a second save replaces it.
    void saveWithoutIdentity()
    {
        // The folder may already hold mails, so the test looks for growth by one and not for a
        // fixed size.
        const qsizetype before = itemsOf(mDrafts).size();
        Quillo::Draft draft;
        draft.to = Mime::Mailbox::listFromString(u"Bob <bob@example.org>"_s);
        draft.subject = u"Re: Plans"_s;
        draft.body = u"Gr\u00fc\u00dfe\n"_s;
        draft.inReplyTo = "m1@example.org";
        // The empty list means there is no identity to choose, which is why the sender is expected
        // to be empty below.
        Quillo::MailComposer composer(draft, {}, u"Reply"_s);
        composer.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(clickSave(composer));
        const Corvel::Item::List saved = itemsOf(mDrafts);
        QCOMPARE(saved.size(), before + 1);
        // The new mail is expected at the end of the list. Comparing its id with savedItem()
        // proves that this is the one the composer stored.
        const Corvel::Item item = saved.constLast();
        QCOMPARE(item.id(), composer.savedItem().id());
        QVERIFY(item.hasFlag(Corvel::MessageFlags::Seen));
        const Mime::Message message = item.payload<Mime::Message>();
        QCOMPARE(message.subject(), u"Re: Plans"_s);
        QCOMPARE(Mime::prettyAddresses(message.to()), u"Bob <bob@example.org>"_s);
        QVERIFY(message.from().isEmpty());
        // The umlaut and the sharp s show that text outside ASCII survives being written to the
        // store and read back.
        QCOMPARE(message.bodyText(), u"Gr\u00fc\u00dfe\n"_s);
        QCOMPARE(message.inReplyTo(), QByteArray("m1@example.org"));
        // The draft sets neither a message id nor a date, so both must have been added on the way
        // to the store.
        QVERIFY(!message.messageId().isEmpty());
        QVERIFY(message.date().isValid());

        // The same composer saves again without any change. The count must stay at before + 1 and
        // the id must stay the same, so deleting the mail and adding a new one would fail as well.
        QVERIFY(clickSave(composer));
        QCOMPARE(itemsOf(mDrafts).size(), before + 1);
        QCOMPARE(composer.savedItem().id(), item.id());
    }

    // The identity writes the sender and names itself; its Drafts folder takes the mail.
    void saveToIdentityDrafts()
    {
        Quillo::SenderIdentity work;
        work.uoid = 17;
        work.name = u"Work"_s;
        work.fullName = u"Me Myself"_s;
        work.address = u"me@work.example"_s;
        // An identity names its folder by the collection id written as a decimal number.
        work.draftsFolder = QString::number(mWorkDrafts.id());
        Quillo::SenderIdentity home;
        home.uoid = 5;
        home.name = u"Home"_s;
        home.address = u"me@home.example"_s;
        Quillo::Draft draft;
        draft.subject = u"Fwd: Report"_s;
        // A mail that reached the work address is forwarded as work.
        draft.identityHints = Mime::Mailbox::listFromString(u"me@work.example"_s);
        // The fields are the file name, the MIME type and the content.
        draft.attachments.append({u"report.txt"_s, "text/plain", "figures\n"});
        // Home comes first in the list, so taking simply the first identity would fail the test.
        // Only the hint with the work address leads to the second one.
        Quillo::MailComposer composer(draft, {home, work}, u"Forward"_s);
        composer.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(clickSave(composer));
        const Corvel::Item::List saved = itemsOf(mWorkDrafts);
        // An exact count works here because this folder was created for the test run and nothing
        // has been saved to it before.
        QCOMPARE(saved.size(), 1);
        const Mime::Message message = saved.constFirst().payload<Mime::Message>();
        // The sender is made of fullName and address; name, here "Work", does not appear in it.
        // The header carries the uoid 17 as text, and the message id ends in the domain of the
        // sender's address.
        QCOMPARE(Mime::prettyAddresses(message.from()), u"Me Myself <me@work.example>"_s);
        QCOMPARE(message.header("X-Quillo-Identity"), u"17"_s);
        QVERIFY(message.messageId().endsWith("@work.example"));
        QCOMPARE(message.attachments().size(), 1);
        QCOMPARE(message.attachments().constFirst().data, QByteArray("figures\n"));
    }

    // An edited draft is saved over itself, wherever it lies.
    void saveEditedDraft()
    {
        Corvel::Item stored(QString::fromLatin1(Mime::Message::mimeType()));
        stored.setPayloadData("To: bob@example.org\nSubject: Old\n\nold text\n");
        // The callback replaces the local item with the stored one. Its id is needed later, both
        // by setEditedItem() and to find the mail again.
        QCOMPARE(runJob(new Corvel::ItemCreateJob(stored, mDrafts),
                        [&](Corvel::ItemCreateJob *job) { stored = job->item(); })
                     .error,
                 0);
        // Counted after the draft was stored, so a correct save leaves the number unchanged,
        // unlike in saveWithoutIdentity(), where it grows by one.
        const qsizetype before = itemsOf(mDrafts).size();
        Quillo::Draft draft = Quillo::MailTemplates::edit(Mime::Message::fromBytes(stored.payloadData()));
        draft.subject = u"New"_s;
        Quillo::MailComposer composer(draft, {}, u"Edit"_s);
        composer.setAttribute(Qt::WA_DeleteOnClose, false);
        // Tells the composer which stored item the draft came from. The Draft itself is built from
        // the mail's bytes alone and knows nothing of the item.
        composer.setEditedItem(stored);
        QVERIFY(clickSave(composer));
        const Corvel::Item::List after = itemsOf(mDrafts);
        QCOMPARE(after.size(), before);
        // The local item still has the old subject in its payload, so this search relies on items
        // being equal even though their contents differ.
        const auto found = std::find(after.cbegin(), after.cend(), stored);
        QVERIFY(found != after.cend());
        QCOMPARE(found->payload<Mime::Message>().subject(), u"New"_s);
        QCOMPARE(found->payload<Mime::Message>().bodyText(), u"old text\n"_s);
    }

    // The identities as the identity manager keeps them, the default first; a new mail gets
    // the identity's Cc, Bcc and enabled signature.
    void identitiesOfTheManager()
    {
        Identities::IdentityManager *manager = Identities::IdentityManager::self();
        Identities::Identity &home = manager->newFromScratch(u"Home"_s);
        home.setPrimaryEmailAddress(u"me@home.example"_s);
        // The second value switches the signature off. Its text must then not reach the loaded
        // identity, which is checked below by the empty signature.
        home.setSignature({u"not added"_s, false});
        Identities::Identity &work = manager->newFromScratch(u"Work"_s);
        work.setPrimaryEmailAddress(u"me@work.example"_s);
        work.setEmailAliases({u"boss@work.example"_s});
        work.setCc(u"archive@work.example"_s);
        work.setBcc(u"audit@work.example"_s);
        work.setSignature({u"Me, at work"_s, true});
        work.setDrafts(QString::number(mWorkDrafts.id()));
        work.setTransport(u"3"_s);
        // The uoid is copied while the reference is at hand; after commit() only the number is
        // used.
        const quint32 workUoid = work.uoid();
        QVERIFY(manager->commit());
        // Work was created second, so finding it first in the loaded list shows that the default
        // is moved to the front.
        QVERIFY(manager->setAsDefault(workUoid));
        QVERIFY(manager->commit());

        const QList<Quillo::SenderIdentity> identities = Quillo::loadIdentities();
        QCOMPARE(identities.size(), 2);
        QCOMPARE(identities.at(0).uoid, workUoid);
        // The primary address comes first, followed by the aliases.
        QCOMPARE(identities.at(0).addresses(), (QStringList{u"me@work.example"_s, u"boss@work.example"_s}));
        QCOMPARE(identities.at(0).draftsFolder, QString::number(mWorkDrafts.id()));
        QCOMPARE(identities.at(0).transport, u"3"_s);
        QVERIFY(identities.at(1).transport.isEmpty());
        QCOMPARE(identities.at(1).name, u"Home"_s);
        QVERIFY(identities.at(1).signature.isEmpty());

        Quillo::Draft draft;
        draft.cc = Mime::Mailbox::listFromString(u"bob@example.org"_s);
        draft.body = u"text\n"_s;
        // The draft has no hints this time, so the first identity, the default, is used. The
        // X-Quillo-Identity check at the end confirms it.
        Quillo::MailComposer composer(draft, identities, u"Reply"_s);
        composer.setAttribute(Qt::WA_DeleteOnClose, false);
        // A separate call, made here for a new mail. saveEditedDraft() does without it and expects
        // the body to stay exactly "old text".
        composer.addIdentityDefaults();
        // The mail is taken straight from the composer without clicking Save, so the folders stay
        // as they are.
        const Mime::Message message = Mime::Message::fromBytes(composer.composedMail());
        // The identity's address is added after the draft's own Cc and does not replace it.
        QCOMPARE(Mime::prettyAddresses(message.cc()), u"bob@example.org, archive@work.example"_s);
        QCOMPARE(Mime::prettyAddresses(message.bcc()), u"audit@work.example"_s);
        // The body "text\n" is followed by an empty line, the usual separator "-- " with its
        // trailing space, and the signature with a line end.
        QCOMPARE(message.bodyText(), u"text\n\n-- \nMe, at work\n"_s);
        QCOMPARE(message.header("X-Quillo-Identity"), QString::number(workUoid));
    }

private:
    // Both folders are set once by initTestCase() and only read afterwards.
    Corvel::Collection mDrafts;
    Corvel::Collection mWorkDrafts;
};

// The viewer and the composer are widgets, so the test needs a full application object and not
// just an event loop.
QTEST_MAIN(MailWindowsTest)
#include "tst_mailwindows.moc"
