#pragma once

#include "replystrategy.h"

#include <mime/mimeattachment.h>
#include <mime/mimemailbox.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Mime
{
class Message;
}

namespace Quillo
{
// What a composer opens with.
struct Draft
{
    QList<Mime::Mailbox> to;
    QList<Mime::Mailbox> cc;
    QList<Mime::Mailbox> bcc;
    QString subject;
    QString body;
    QByteArray inReplyTo;
    QList<QByteArray> references;
    QList<Mime::Attachment> attachments;
    // The identity the mail names in its X-Quillo-Identity header; 0 when it names none.
    quint32 identity = 0;
    // Without that: the first identity with one of these addresses writes the mail (a reply
    // or forward is written as whom the mail reached).
    QList<Mime::Mailbox> identityHints;
};

// The drafts that reply, forward and edit start from. ownAddresses are the user's addresses
// (every identity's, aliases included): a reply never goes back to the user.
namespace MailTemplates
{
Draft reply(const Mime::Message &original, ReplyStrategy strategy, const QStringList &ownAddresses);
// Inline: the mail's text quoted below a short header block, its attachments carried along;
// as attachment: the mail's bytes attached whole.
Draft forward(const Mime::Message &original, const QByteArray &raw, bool asAttachment);
// A stored draft as it was saved.
Draft edit(const Mime::Message &draft);

// "Re: " or "Fwd: " in front, unless the subject starts with it already.
QString replySubject(const QString &subject);
QString forwardSubject(const QString &subject);
// The mailing list's posting address from List-Post ("<mailto:list@example.org>"); empty
// when the mail came through no list or the list takes no posts.
QString listPostAddress(const Mime::Message &message);
} // namespace MailTemplates
} // namespace Quillo
