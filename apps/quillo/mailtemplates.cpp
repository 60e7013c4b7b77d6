/*
 * Turns a parsed mail into the Draft a composer opens with. For a reply, the strategy picks the
 * recipients, and the subject, quoted text and thread headers follow in the same way for each
 * strategy. A forward carries the mail inline or whole, and an edit copies the stored fields back.
 * Where To and Cc are both built from the original, To is filled first, because the Cc step is
 * given it to leave out people already addressed. Nothing is kept between calls except one
 * compiled pattern.
 */
#include "mailtemplates.h"

#include <mime/mimemessage.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace Quillo::MailTemplates
{
namespace
{
// Compares whole addresses, letter case aside. With an empty ownAddresses nothing is the user's
// own, which reply() uses to switch the filter off.
bool isOwn(const Mime::Mailbox &mailbox, const QStringList &ownAddresses)
{
    return ownAddresses.contains(mailbox.address, Qt::CaseInsensitive);
}

// Appends the mailboxes that have an address and are not there yet (addresses compare
// without regard to case) and not the user's own.
void addUnique(QList<Mime::Mailbox> &list, const QList<Mime::Mailbox> &more, const QStringList &ownAddresses,
               const QList<Mime::Mailbox> &besides = {})
{
    const auto listed = [](const QList<Mime::Mailbox> &in, const Mime::Mailbox &mailbox) {
        return std::any_of(in.cbegin(), in.cend(), [&](const Mime::Mailbox &other) {
            return other.address.compare(mailbox.address, Qt::CaseInsensitive) == 0;
        });
    };
    // The list grows while the loop runs, so duplicates within more are dropped too: the same
    // address twice in different case leaves one entry, with the first one's name. besides is only
    // looked at, never changed.
    for (const Mime::Mailbox &mailbox : more) {
        if (!mailbox.address.isEmpty() && !isOwn(mailbox, ownAddresses) && !listed(list, mailbox) &&
            !listed(besides, mailbox)) {
            list.append(mailbox);
        }
    }
}

// Where the author wants answers: Reply-To when the mail has one, else From.
QList<Mime::Mailbox> authorOf(const Mime::Message &message)
{
    const QList<Mime::Mailbox> replyTo = message.replyTo();
    return replyTo.isEmpty() ? message.from() : replyTo;
}

bool isFromUser(const Mime::Message &message, const QStringList &ownAddresses)
{
    const QList<Mime::Mailbox> from = message.from();
    // The first From mailbox alone decides. A mail without From is not the user's, and that test
    // must come before constFirst(), which needs a non-empty list.
    return !from.isEmpty() && isOwn(from.constFirst(), ownAddresses);
}

// The identity a mail of the user's own names (a sent mail, a draft); 0 for none.
quint32 identityOf(const Mime::Message &message)
{
    bool ok = false;
    // An empty, non-numeric or too large value clears ok and so counts as no identity.
    const quint32 uoid = message.header("X-Quillo-Identity").trimmed().toUInt(&ok);
    return ok ? uoid : 0;
}

// Prefixes each line for a reply and returns the text without a final line break, which reply()
// adds. "a\n>b\n" splits into "a", ">b" and an empty last part; that part is dropped and the
// result is "> a\n>>b". Empty text stays empty.
QString quoted(const QString &text)
{
    QStringList lines = text.split(u'\n');
    // The last line break ends the text; it opens no line of its own.
    if (!lines.isEmpty() && lines.constLast().isEmpty()) {
        lines.removeLast();
    }
    for (QString &line : lines) {
        // Quoted quotes stay compact (">>"), the way mail programs read levels.
        line.prepend(line.startsWith(u'>') ? u">"_s : u"> "_s);
    }
    return lines.join(u'\n');
}

// The date in the local time zone and a fixed format. Empty for an invalid date, on which the
// callers leave the date out.
QString dateText(const Mime::Message &message)
{
    const QDateTime date = message.date();
    return date.isValid() ? date.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s) : QString();
}

// The prefix is compared without its trailing blank and without regard to case, so "RE:Lunch"
// comes back unchanged while "Lunch" becomes "Re: Lunch". Only the start is examined: forwarding
// "Re: Lunch" gives "Fwd: Re: Lunch".
QString withPrefix(const QString &subject, const QString &prefix)
{
    const QString trimmed = subject.trimmed();
    if (trimmed.startsWith(prefix.trimmed(), Qt::CaseInsensitive)) {
        return trimmed;
    }
    return prefix + trimmed;
}
} // namespace

QString replySubject(const QString &subject)
{
    return withPrefix(subject, u"Re: "_s);
}

QString forwardSubject(const QString &subject)
{
    return withPrefix(subject, u"Fwd: "_s);
}

QString listPostAddress(const Mime::Message &message)
{
    // List-Post: <mailto:list@example.org?subject=...>, or NO when the list takes no posts.
    static const QRegularExpression mailto(u"<mailto:([^>?]+)"_s, QRegularExpression::CaseInsensitiveOption);
    // The capture ends at "?" or ">", so mail parameters such as a subject stay out of the
    // address. Percent codes are decoded afterwards, "%2B" to "+". A NO has no mailto part, does
    // not match and gives an empty string.
    const QRegularExpressionMatch match = mailto.match(message.header("List-Post"));
    return match.hasMatch() ? QUrl::fromPercentEncoding(match.captured(1).toUtf8()).trimmed() : QString();
}

Draft reply(const Mime::Message &original, ReplyStrategy strategy, const QStringList &ownAddresses)
{
    Draft draft;
    const QString list = listPostAddress(original);
    const bool ownMail = isFromUser(original, ownAddresses);
    switch (strategy) {
    case ReplyStrategy::Smart:
        if (!list.isEmpty()) {
            draft.to = {Mime::Mailbox{{}, list}};
        } else if (ownMail) {
            // A reply to one's own mail goes on to the people it was written to.
            addUnique(draft.to, original.to(), ownAddresses);
            addUnique(draft.cc, original.cc(), ownAddresses, draft.to);
        } else {
            // The empty list turns the own-address filter off: the author's answer address is
            // taken even if it is one of the user's. Empty and repeated addresses still drop out.
            addUnique(draft.to, authorOf(original), {});
        }
        break;
    case ReplyStrategy::Author:
        addUnique(draft.to, authorOf(original), {});
        break;
    case ReplyStrategy::List:
        if (!list.isEmpty()) {
            draft.to = {Mime::Mailbox{{}, list}};
        } else {
            addUnique(draft.to, authorOf(original), {});
        }
        break;
    case ReplyStrategy::All:
        if (ownMail) {
            addUnique(draft.to, original.to(), ownAddresses);
        } else {
            // The author goes to To and the other recipients to Cc. A mail from A to the user and
            // B, with Cc to B and C, gives To A and Cc B, C.
            addUnique(draft.to, authorOf(original), ownAddresses);
            addUnique(draft.cc, original.to(), ownAddresses, draft.to);
        }
        addUnique(draft.cc, original.cc(), ownAddresses, draft.to);
        if (!list.isEmpty()) {
            // The list is often among the original recipients already; addUnique then adds
            // nothing, so it does not get the reply twice.
            addUnique(draft.cc, {Mime::Mailbox{{}, list}}, ownAddresses, draft.to);
        }
        break;
    }
    draft.identity = identityOf(original);
    // From is included because the To and Cc of the user's own mail may name only other people;
    // its sender can still lead to the identity that wrote it.
    draft.identityHints = original.to() + original.cc() + original.from();
    draft.subject = replySubject(original.subject());
    const QList<Mime::Mailbox> from = original.from();
    const QString author =
        from.isEmpty() ? QCoreApplication::translate("Quillo", "someone") : from.first().displayName();
    const QString date = dateText(original);
    // Passing both values to one arg() call fills them in a single pass, so a "%1" inside a name
    // is not taken for a placeholder.
    const QString intro = date.isEmpty() ? QCoreApplication::translate("Quillo", "%1 wrote:").arg(author)
                                         : QCoreApplication::translate("Quillo", "On %1, %2 wrote:").arg(date, author);
    draft.body = u"\n\n"_s + intro + u'\n' + quoted(original.bodyText()) + u'\n';
    draft.inReplyTo = original.messageId();
    // The thread chain is the original's references followed by its own id: references a, b and id
    // c give a, b, c. Without a message id the chain is copied as it is.
    draft.references = original.references();
    if (!draft.inReplyTo.isEmpty()) {
        draft.references.append(draft.inReplyTo);
    }
    return draft;
}

// raw is used only for the attachment form. Recipients and thread headers stay empty in both
// forms: the user chooses whom to send to, and the mail is not marked as an answer.
Draft forward(const Mime::Message &original, const QByteArray &raw, bool asAttachment)
{
    Draft draft;
    draft.identity = identityOf(original);
    draft.identityHints = original.to() + original.cc() + original.from();
    draft.subject = forwardSubject(original.subject());
    if (asAttachment) {
        // The text stays empty, and the original's attachments are not listed separately since the
        // raw bytes already hold them.
        draft.attachments.append({original.subject(), Mime::Message::mimeType(), raw});
        return draft;
    }
    QStringList header{QCoreApplication::translate("Quillo", "-------- Forwarded Message --------")};
    // Skips fields without a value, so a mail without Cc gets no bare "Cc:" line.
    const auto add = [&](const QString &label, const QString &value) {
        if (!value.isEmpty()) {
            header.append(label.arg(value));
        }
    };
    add(QCoreApplication::translate("Quillo", "Subject: %1"), original.subject());
    add(QCoreApplication::translate("Quillo", "Date: %1"), dateText(original));
    add(QCoreApplication::translate("Quillo", "From: %1"), Mime::prettyAddresses(original.from()));
    add(QCoreApplication::translate("Quillo", "To: %1"), Mime::prettyAddresses(original.to()));
    add(QCoreApplication::translate("Quillo", "Cc: %1"), Mime::prettyAddresses(original.cc()));
    draft.body = u"\n\n"_s + header.join(u'\n') + u"\n\n"_s + original.bodyText();
    draft.attachments = original.attachments();
    return draft;
}

// Unlike reply(), this leaves the subject and references as they are, since the mail keeps its
// place in the thread. It sets no identityHints, so only the identity header can name a sender.
Draft edit(const Mime::Message &message)
{
    Draft draft;
    draft.to = message.to();
    draft.cc = message.cc();
    draft.bcc = message.bcc();
    draft.subject = message.subject();
    draft.body = message.bodyText();
    draft.inReplyTo = message.inReplyTo();
    draft.references = message.references();
    draft.attachments = message.attachments();
    draft.identity = identityOf(message);
    return draft;
}
} // namespace Quillo::MailTemplates
