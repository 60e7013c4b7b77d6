// The drafts that reply, forward and edit open with: who a reply goes to under each strategy,
// the subject prefixes, the quoted text, the threading headers, and what forwarding carries.

#include "mailtemplates.h"

#include <mime/mimemessage.h>
#include <mime/mimemessagebuilder.h>

#include <QTest>

using namespace Qt::StringLiterals;
using Quillo::ReplyStrategy;
namespace MailTemplates = Quillo::MailTemplates;

namespace
{
// The addresses that count as oneself. The second is an alias, so that mail written under it is
// also recognised as one's own.
const QStringList sOwn{u"me@example.org"_s, u"me.alias@example.org"_s};

// Puts the subject and the empty line after the given headers, so each header line must end with a
// newline and none may be empty: an empty one would end the headers early.
Mime::Message mail(const QByteArray &headers, const QByteArray &body = "text\n")
{
    return Mime::Message::fromBytes(QByteArray(headers + "Subject: Plans\n\n" + body));
}
} // namespace

// Calls the MailTemplates functions directly on mails parsed from text and compares the drafts
// they return; no store, transport or window takes part. Recipients and subjects are checked by
// tables, where a _data() slot fills the rows and the slot of the same name runs once for each
// row. Quoting, forwarding and editing have one test each.
class MailTemplatesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The strategy travels as an int and is cast back in replyRecipients(). The rows pair a few
    // sample header blocks with several strategies, so the same mail shows how the strategies
    // differ.
    void replyRecipients_data()
    {
        QTest::addColumn<int>("strategy");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");

        // One's own address stands in To and again in capitals in Cc; both must be recognised.
        const QByteArray plain = "From: Ann <ann@example.org>\nTo: me@example.org, bob@example.org\n"
                                 "Cc: Carol <carol@example.org>, ME@EXAMPLE.ORG\n";
        const QByteArray replyTo = "From: ann@example.org\nReply-To: team@example.org\nTo: me@example.org\n"
                                   "Cc: bob@example.org\n";
        const QByteArray list = "From: ann@example.org\nTo: dev@lists.example.org\nCc: bob@example.org\n"
                                "List-Post: <mailto:dev@lists.example.org?subject=help>\n";
        const QByteArray own = "From: Me <me.alias@example.org>\nTo: bob@example.org, me@example.org\n"
                               "Cc: carol@example.org\n";
        // NO in List-Post means that the list takes no posts, so a reply has to go to the author
        // instead.
        const QByteArray noPosts = "From: ann@example.org\nTo: news@lists.example.org\nList-Post: NO\n";
        // Ann is both author and recipient, in another case, and Bob is in To without a name and
        // in Cc with one.
        const QByteArray repeated = "From: ann@example.org\nTo: ANN@example.org, bob@example.org\n"
                                    "Cc: Bob <bob@example.org>\n";
        const int smart = int(ReplyStrategy::Smart), author = int(ReplyStrategy::Author),
                  toList = int(ReplyStrategy::List), all = int(ReplyStrategy::All);

        QTest::newRow("smart: the author") << smart << plain << u"Ann <ann@example.org>"_s << QString();
        QTest::newRow("smart: Reply-To over From") << smart << replyTo << u"team@example.org"_s << QString();
        // The list wins over the author under Smart, and Bob in Cc is dropped; the Author strategy
        // below gives Ann for the same mail.
        QTest::newRow("smart: the list") << smart << list << u"dev@lists.example.org"_s << QString();
        QTest::newRow("smart: own mail goes to its recipients")
            << smart << own << u"bob@example.org"_s << u"carol@example.org"_s;
        QTest::newRow("smart: a list without posts is no list")
            << smart << noPosts << u"ann@example.org"_s << QString();
        QTest::newRow("author: not the list") << author << list << u"ann@example.org"_s << QString();
        QTest::newRow("author: Reply-To") << author << replyTo << u"team@example.org"_s << QString();
        QTest::newRow("list: the list") << toList << list << u"dev@lists.example.org"_s << QString();
        QTest::newRow("list: no list, the author") << toList << plain << u"Ann <ann@example.org>"_s << QString();
        // To and Cc of the mail are joined in the reply's Cc: me, bob, Carol, ME becomes bob,
        // Carol, and Ann as the author goes to To.
        QTest::newRow("all: oneself left out, in any case")
            << all << plain << u"Ann <ann@example.org>"_s << u"bob@example.org, Carol <carol@example.org>"_s;
        QTest::newRow("all: Reply-To and the rest") << all << replyTo << u"team@example.org"_s << u"bob@example.org"_s;
        // The author is in To, and the list keeps its place in Cc as one of the mail's recipients;
        // its List-Post address does not add it again.
        QTest::newRow("all: the list once")
            << all << list << u"ann@example.org"_s << u"dev@lists.example.org, bob@example.org"_s;
        QTest::newRow("all: own mail") << all << own << u"bob@example.org"_s << u"carol@example.org"_s;
        // ANN is dropped from Cc because ann is in To already. Bob is kept as first met, so the
        // result has the bare address from To and not the named one from Cc.
        QTest::newRow("all: each address once") << all << repeated << u"ann@example.org"_s << u"bob@example.org"_s;
    }

    // Compares the addresses as text, so their order and display names count too. A reply never
    // starts with a Bcc, whatever the row.
    void replyRecipients()
    {
        QFETCH(int, strategy);
        QFETCH(QByteArray, headers);
        QFETCH(QString, to);
        QFETCH(QString, cc);
        const Quillo::Draft draft = MailTemplates::reply(mail(headers), ReplyStrategy(strategy), sOwn);
        QCOMPARE(Mime::prettyAddresses(draft.to), to);
        QCOMPARE(Mime::prettyAddresses(draft.cc), cc);
        QVERIFY(draft.bcc.isEmpty());
    }

    // Each row gives one subject and what both functions make of it.
    void subjects_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("forward");
        QTest::newRow("plain") << u"Plans"_s << u"Re: Plans"_s << u"Fwd: Plans"_s;
        // A prefix is found in any case and left as it was written. Only the function's own prefix
        // counts: forwarding "RE: Plans" still puts "Fwd: " in front.
        QTest::newRow("prefixed already") << u"RE: Plans"_s << u"RE: Plans"_s << u"Fwd: RE: Plans"_s;
        QTest::newRow("forwarded already") << u"fwd: Plans"_s << u"Re: fwd: Plans"_s << u"fwd: Plans"_s;
        QTest::newRow("empty") << QString() << u"Re: "_s << u"Fwd: "_s;
        // "Report" starts with the letters of "Re" but has no colon after them, so it gets the
        // prefix.
        QTest::newRow("a word that starts alike") << u"Report"_s << u"Re: Report"_s << u"Fwd: Report"_s;
    }

    void subjects()
    {
        QFETCH(QString, subject);
        QFETCH(QString, reply);
        QFETCH(QString, forward);
        QCOMPARE(MailTemplates::replySubject(subject), reply);
        QCOMPARE(MailTemplates::forwardSubject(subject), forward);
    }

    // The reply quotes the text under a line naming the author, and threads: In-Reply-To is
    // the mail's id, References its references and then its id.
    void replyQuotesAndThreads()
    {
        const Mime::Message original =
            mail("From: Ann <ann@example.org>\nMessage-ID: <m2@example.org>\nReferences: <m1@example.org>\n",
                 "first line\n> earlier quote\n\nlast\n");
        const Quillo::Draft draft = MailTemplates::reply(original, ReplyStrategy::Author, sOwn);
        QCOMPARE(draft.subject, u"Re: Plans"_s);
        // Two line breaks leave room for the answer above the quote. Plain lines get "> ", also
        // the empty one, while a line already quoted gets only ">", so "> earlier quote" becomes
        // ">> earlier quote".
        QCOMPARE(draft.body, u"\n\nAnn wrote:\n> first line\n>> earlier quote\n> \n> last\n"_s);
        // Ids are held without their angle brackets, here and in references.
        QCOMPARE(draft.inReplyTo, QByteArray("m2@example.org"));
        QCOMPARE(draft.references, (QList<QByteArray>{"m1@example.org", "m2@example.org"}));
    }

    // forward() takes the parsed mail and its raw bytes. The last argument chooses between text
    // quoted in the body (false) and the whole mail as an attachment (true).
    void forward()
    {
        const QByteArray raw = Mime::MessageBuilder()
                                   .setFrom(u"Ann <ann@example.org>"_s)
                                   .setTo(u"me@example.org"_s)
                                   .setSubject(u"Plans"_s)
                                   .setBody(u"the text\n"_s)
                                   .addAttachment({u"plan.pdf"_s, "application/pdf", "%PDF-1.4"})
                                   .build()
                                   .toBytes();
        const Mime::Message original = Mime::Message::fromBytes(raw);

        const Quillo::Draft inlined = MailTemplates::forward(original, raw, false);
        QCOMPARE(inlined.subject, u"Fwd: Plans"_s);
        QVERIFY(inlined.to.isEmpty());
        // Only a part of the body is compared, so text before or after this block does not matter.
        // The block is the header lines, an empty line and then the mail's text.
        QVERIFY2(inlined.body.contains(u"From: Ann <ann@example.org>\nTo: me@example.org\n\nthe text\n"_s),
                 qPrintable(inlined.body));
        // The mail's own attachment moves into the new draft with its content decoded.
        QCOMPARE(inlined.attachments.size(), 1);
        QCOMPARE(inlined.attachments.constFirst().data, QByteArray("%PDF-1.4"));
        // Written as the identity the mail reached.
        QCOMPARE(Mime::prettyAddresses(inlined.identityHints).contains(u"me@example.org"_s), true);

        const Quillo::Draft attached = MailTemplates::forward(original, raw, true);
        QCOMPARE(attached.subject, u"Fwd: Plans"_s);
        QVERIFY(attached.body.isEmpty());
        // One attachment, not two: plan.pdf travels inside the attached mail.
        QCOMPARE(attached.attachments.size(), 1);
        QCOMPARE(attached.attachments.constFirst().mimeType, Mime::Message::mimeType());
        // The attached mail must be the raw input byte for byte, not a message written anew from
        // the parsed one.
        QCOMPARE(attached.attachments.constFirst().data, raw);
    }

    // A draft opens as it was saved, with the identity it names.
    void edit()
    {
        // Bcc and the X-Quillo-Identity header are in the saved draft, so both must survive
        // opening it.
        const Mime::Message draft = Mime::Message::fromBytes(
            "From: me@example.org\nTo: Bob <bob@example.org>\nCc: carol@example.org\nBcc: dave@example.org\n"
            "Subject: Draft\nX-Quillo-Identity: 4711\nIn-Reply-To: <m1@example.org>\n\nhalf written\n");
        const Quillo::Draft opened = MailTemplates::edit(draft);
        QCOMPARE(Mime::prettyAddresses(opened.to), u"Bob <bob@example.org>"_s);
        QCOMPARE(Mime::prettyAddresses(opened.cc), u"carol@example.org"_s);
        QCOMPARE(Mime::prettyAddresses(opened.bcc), u"dave@example.org"_s);
        QCOMPARE(opened.subject, u"Draft"_s);
        // No quote marks, author line or leading line breaks are added, unlike in a reply.
        QCOMPARE(opened.body, u"half written\n"_s);
        QCOMPARE(opened.identity, 4711u);
        QCOMPARE(opened.inReplyTo, QByteArray("m1@example.org"));
        // An identity that is not a number gives 0 and no failure.
        QCOMPARE(MailTemplates::edit(Mime::Message::fromBytes("Subject: x\nX-Quillo-Identity: none\n\n")).identity, 0u);
    }
};

// Drafts are plain data, so this test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(MailTemplatesTest)
#include "tst_mailtemplates.moc"
