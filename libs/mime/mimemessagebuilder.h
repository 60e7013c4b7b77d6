#pragma once

#include "mimeattachment.h"
#include "mimeenums.h"
#include "mimemailbox.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace Mime
{
class Message;

// Assembles a new text/plain message with a UTF-8 body; with attachments, a multipart/mixed one
// whose first part is that text.
//
// Setters take Unicode; build() encodes what needs encoding (RFC 2047 words in headers, the
// body in the transfer encoding, quoted-printable unless told otherwise). A header whose value
// was never set, or whose address list is empty, is not written at all. Line breaks in header
// values become blanks, so no value can start a header of its own.
class MessageBuilder
{
public:
    MessageBuilder();
    ~MessageBuilder();
    MessageBuilder(const MessageBuilder &other);
    MessageBuilder &operator=(const MessageBuilder &other);

    MessageBuilder &setSubject(const QString &subject);
    // Address lists, either parsed from text ("Ann <ann@example.org>, bob@example.org") or given.
    MessageBuilder &setFrom(const QString &addresses);
    MessageBuilder &setFrom(const QList<Mailbox> &mailboxes);
    MessageBuilder &setReplyTo(const QString &addresses);
    MessageBuilder &setReplyTo(const QList<Mailbox> &mailboxes);
    MessageBuilder &setTo(const QString &addresses);
    MessageBuilder &setTo(const QList<Mailbox> &mailboxes);
    MessageBuilder &setCc(const QString &addresses);
    MessageBuilder &setCc(const QList<Mailbox> &mailboxes);
    MessageBuilder &setBcc(const QString &addresses);
    MessageBuilder &setBcc(const QList<Mailbox> &mailboxes);
    // Written with the date-time's own UTC offset; an invalid date-time writes no Date header.
    MessageBuilder &setDate(const QDateTime &date);
    // Message ids without angle brackets.
    MessageBuilder &setMessageId(const QByteArray &messageId);
    MessageBuilder &setInReplyTo(const QByteArray &messageId);
    MessageBuilder &setReferences(const QList<QByteArray> &messageIds);
    // Adds a header of any other name, after the standard ones and in the order added. A name
    // that is empty, not printable ASCII or holds a colon is ignored.
    MessageBuilder &addHeader(const QByteArray &name, const QString &value);
    // The plain text of the body; line ends may be LF or CRLF, and a text that does not end
    // with one gets a final line break, as every line of a mail does.
    MessageBuilder &setBody(const QString &text);
    // Appends a file (base64-encoded) or, for "message/rfc822", a whole message (kept as it is) as
    // an attachment, in the order added.
    MessageBuilder &addAttachment(const Attachment &attachment);
    // QuotedPrintable by default; Base64 and EightBit are the other sensible choices.
    MessageBuilder &setTransferEncoding(TransferEncoding encoding);

    // The assembled message: MIME-Version 1.0, Content-Type text/plain; charset=utf-8.
    Message build() const;

    // A new globally unique message id (without angle brackets) in the given domain, for
    // callers that want one; build() never invents one.
    static QByteArray generateMessageId(const QString &domain);

private:
    QString mSubject;
    bool mHasSubject = false;
    QList<Mailbox> mFrom;
    QList<Mailbox> mReplyTo;
    QList<Mailbox> mTo;
    QList<Mailbox> mCc;
    QList<Mailbox> mBcc;
    QDateTime mDate;
    QByteArray mMessageId;
    QByteArray mInReplyTo;
    QList<QByteArray> mReferences;
    QList<QPair<QByteArray, QString>> mHeaders;
    QString mBody;
    QList<Attachment> mAttachments;
    TransferEncoding mEncoding = TransferEncoding::QuotedPrintable;
};
} // namespace Mime
