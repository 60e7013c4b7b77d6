#pragma once

#include "mimeattachment.h"
#include "mimeenums.h"
#include "mimeenvelope.h"
#include "mimemailbox.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Mime
{
class MessagePrivate;

// An RFC 5322 message with its MIME structure, parsed by GMime.
//
// Implicitly shared: copies are cheap and share one GMime tree until one of them is changed.
// Reentrant, not thread-safe: a message and its copies are used by one thread at a time (see
// Mime::initialize()); detached() makes a copy that shares nothing, to hand to another thread.
//
// Every accessor copes with broken input: what is missing or unreadable comes back empty
// (an empty string or list, an invalid date-time), never as a failure.
class Message
{
public:
    // A null message: no headers, no body.
    Message();
    Message(const Message &other);
    Message(Message &&other) noexcept;
    Message &operator=(const Message &other);
    Message &operator=(Message &&other) noexcept;
    ~Message();

    void swap(Message &other) noexcept { d.swap(other.d); }

    // Parses raw bytes (LF or CRLF line ends, with or without a leading mbox "From " line).
    // Every input gives a message; bytes without a header block become its body.
    static Message fromBytes(QByteArrayView raw);

    // The MIME type of a stored mail: "message/rfc822".
    static QByteArray mimeType();

    bool isNull() const;

    // A deep copy that shares nothing with this message.
    Message detached() const;

    // Decoded Subject, white space runs as one blank; empty when absent.
    QString subject() const;
    QList<Mailbox> from() const;
    QList<Mailbox> sender() const;
    QList<Mailbox> replyTo() const;
    QList<Mailbox> to() const;
    QList<Mailbox> cc() const;
    QList<Mailbox> bcc() const;
    // The Date header; invalid when missing or unreadable. Keeps the header's UTC offset.
    QDateTime date() const;
    // Message ids without angle brackets.
    QByteArray messageId() const;
    QByteArray inReplyTo() const;
    QList<QByteArray> references() const;
    // The header fields above as one plain value.
    Envelope envelope() const;

    // Header names compare without regard to case.
    bool hasHeader(QByteArrayView name) const;
    // The decoded, unfolded text of the first header of that name; a null string when absent.
    QString header(QByteArrayView name) const;
    // The decoded texts of every header of that name, in message order.
    QStringList headers(QByteArrayView name) const;
    // The names of all headers in message order, as they were written.
    QList<QByteArray> headerNames() const;

    // Replaces every header of that name by one with the value (encoded as needed), or appends
    // it when there is none. Line breaks in the value become blanks, and an invalid name (empty,
    // not printable ASCII, or with a colon) changes nothing.
    void setHeader(QByteArrayView name, const QString &value);
    void removeHeader(QByteArrayView name);

    // The top-level Content-Type ("text/plain", lower case; "text/plain" by the rules when the
    // header is missing), its charset parameter, and the Content-Transfer-Encoding of a
    // single-part body (Default for multiparts).
    QByteArray contentType() const;
    QByteArray charset() const;
    TransferEncoding transferEncoding() const;

    // The body as a reader sees it: the text/plain parts decoded to Unicode, or HTML reduced to
    // text where a part has no plain alternative; inline forwarded messages included,
    // attachments left out; parts joined by a line break; LF line ends.
    QString bodyText() const;

    // The attachments in the order they appear (Attachment says what counts as one); a message
    // forwarded inline is read through, not listed.
    QList<Attachment> attachments() const;

    // The message as bytes with LF line ends; headers as they came in are written unchanged.
    QByteArray toBytes() const;

private:
    friend class MessageBuilder;
    explicit Message(MessagePrivate *d);

    QSharedDataPointer<MessagePrivate> d;
};
} // namespace Mime

Q_DECLARE_SHARED(Mime::Message)
