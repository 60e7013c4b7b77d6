/*
 * Presents one mail message as a handle, d, on a MessagePrivate that holds the GMime objects.
 * Reading methods first test d and answer a null message with an empty or default value; otherwise
 * they fetch from GMime and mostly leave the conversion to Qt values to the Internal helpers. A
 * handle is filled by parsing bytes, by detached(), or by the first valid setHeader() on a null
 * message. Copying a handle shares the GMime objects behind it, so a message and its copies must
 * stay on one thread.
 */
#include "mimemessage.h"

#include "mimelibrary.h"
#include "mimemessage_p.h"

namespace Mime
{
// Defaulted here rather than inline, because copying or destroying d can need the full
// MessagePrivate from the private header.
Message::Message() = default;
Message::Message(const Message &other) = default;
Message::Message(Message &&other) noexcept = default;
Message &Message::operator=(const Message &other) = default;
Message &Message::operator=(Message &&other) noexcept = default;
Message::~Message() = default;

Message::Message(MessagePrivate *d)
    : d(d)
{ }

Message Message::fromBytes(QByteArrayView raw)
{
    // Allocates whatever the bytes hold, so even empty input gives a message whose isNull() is
    // false.
    return Message(new MessagePrivate(Internal::parseMessage(raw)));
}

QByteArray Message::mimeType()
{
    return QByteArrayLiteral("message/rfc822");
}

bool Message::isNull() const
{
    return !d;
}

Message Message::detached() const
{
    if (!d) {
        return {};
    }
    // Copies the private object itself; returning *this would only share it.
    return Message(new MessagePrivate(*d));
}

QString Message::subject() const
{
    return d ? Internal::subject(d->message.get()) : QString();
}

QList<Mailbox> Message::from() const
{
    return d ? Internal::addressHeader(d->message.get(), GMIME_ADDRESS_TYPE_FROM) : QList<Mailbox>();
}

QList<Mailbox> Message::sender() const
{
    return d ? Internal::addressHeader(d->message.get(), GMIME_ADDRESS_TYPE_SENDER) : QList<Mailbox>();
}

QList<Mailbox> Message::replyTo() const
{
    return d ? Internal::addressHeader(d->message.get(), GMIME_ADDRESS_TYPE_REPLY_TO) : QList<Mailbox>();
}

QList<Mailbox> Message::to() const
{
    return d ? Internal::addressHeader(d->message.get(), GMIME_ADDRESS_TYPE_TO) : QList<Mailbox>();
}

QList<Mailbox> Message::cc() const
{
    return d ? Internal::addressHeader(d->message.get(), GMIME_ADDRESS_TYPE_CC) : QList<Mailbox>();
}

QList<Mailbox> Message::bcc() const
{
    return d ? Internal::addressHeader(d->message.get(), GMIME_ADDRESS_TYPE_BCC) : QList<Mailbox>();
}

QDateTime Message::date() const
{
    // A missing Date header arrives as a null pointer, so parseDate() has to accept one.
    return d ? Internal::parseDate(g_mime_object_get_header(d->object(), "Date")) : QDateTime();
}

QByteArray Message::messageId() const
{
    return d ? QByteArray(g_mime_message_get_message_id(d->message.get())) : QByteArray();
}

QByteArray Message::inReplyTo() const
{
    if (!d) {
        return {};
    }
    const QList<QByteArray> ids = Internal::messageIds(g_mime_object_get_header(d->object(), "In-Reply-To"));
    // Of several ids, say two parents, only the first is returned; references() gives its whole
    // list.
    return ids.isEmpty() ? QByteArray() : ids.first();
}

QList<QByteArray> Message::references() const
{
    return d ? Internal::messageIds(g_mime_object_get_header(d->object(), "References")) : QList<QByteArray>();
}

Envelope Message::envelope() const
{
    return d ? Internal::envelope(d->message.get()) : Envelope();
}

bool Message::hasHeader(QByteArrayView name) const
{
    if (!d) {
        return false;
    }
    // A view need not end in a NUL byte, which the C call relies on, hence the copy.
    const QByteArray key = name.toByteArray();
    return g_mime_header_list_contains(g_mime_object_get_header_list(d->object()), key.constData());
}

QString Message::header(QByteArrayView name) const
{
    if (!d) {
        return {};
    }
    const QByteArray key = name.toByteArray();
    return Internal::headerText(g_mime_object_get_header(d->object(), key.constData()));
}

QStringList Message::headers(QByteArrayView name) const
{
    QStringList values;
    if (!d) {
        return values;
    }
    // Walks the whole list because a lookup by name yields a single value, while fields such as
    // Received repeat.
    GMimeHeaderList *list = g_mime_object_get_header_list(d->object());
    const int count = g_mime_header_list_get_count(list);
    for (int i = 0; i < count; ++i) {
        GMimeHeader *header = g_mime_header_list_get_header_at(list, i);
        const char *headerName = g_mime_header_get_name(header);
        if (headerName && QByteArrayView(headerName).compare(name, Qt::CaseInsensitive) == 0) {
            const char *value = g_mime_header_get_value(header);
            // A field without a value still adds an entry, so the result has one item per matching
            // field.
            values.append(Internal::headerText(value ? value : ""));
        }
    }
    return values;
}

QList<QByteArray> Message::headerNames() const
{
    QList<QByteArray> names;
    if (!d) {
        return names;
    }
    GMimeHeaderList *list = g_mime_object_get_header_list(d->object());
    const int count = g_mime_header_list_get_count(list);
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Repeated fields are listed repeatedly, in header order and with their stored spelling.
        names.append(QByteArray(g_mime_header_get_name(g_mime_header_list_get_header_at(list, i))));
    }
    return names;
}

void Message::setHeader(QByteArrayView name, const QString &value)
{
    // Checked before anything is created, so an invalid name leaves a null message null.
    if (!Internal::isValidHeaderName(name)) {
        return;
    }
    if (!d) {
        // Nothing has been parsed on this path, so GMime must be initialised before the message is
        // created.
        initialize();
        d = new MessagePrivate(Internal::GObjectPtr<GMimeMessage>(g_mime_message_new(TRUE)));
    }
    const QByteArray key = name.toByteArray();
    g_mime_object_set_header(d->object(), key.constData(), Internal::headerValue(value).constData(), "UTF-8");
}

void Message::removeHeader(QByteArrayView name)
{
    if (!d || !hasHeader(name)) {
        return;
    }
    const QByteArray key = name.toByteArray();
    // Each call removes one occurrence: with three Received fields, the fourth call returns false
    // and ends the loop.
    while (g_mime_object_remove_header(d->object(), key.constData())) { }
}

QByteArray Message::contentType() const
{
    if (!d) {
        return {};
    }
    GMimeObject *body = g_mime_message_get_mime_part(d->message.get());
    GMimeContentType *type = body ? g_mime_object_get_content_type(body) : nullptr;
    if (!type) {
        // Without a body object or type, the MIME default applies.
        return QByteArrayLiteral("text/plain");
    }
    const Internal::GCharPtr mimeType(g_mime_content_type_get_mime_type(type));
    // Lower case lets callers compare directly: "Text/HTML" becomes "text/html". GCharPtr frees
    // the string GMime allocated.
    return QByteArray(mimeType.get()).toLower();
}

QByteArray Message::charset() const
{
    if (!d) {
        return {};
    }
    GMimeObject *body = g_mime_message_get_mime_part(d->message.get());
    // Unlike contentType(), this assumes no default and keeps the case: a missing parameter gives
    // a null array.
    return body ? QByteArray(g_mime_object_get_content_type_parameter(body, "charset")) : QByteArray();
}

TransferEncoding Message::transferEncoding() const
{
    GMimeObject *body = d ? g_mime_message_get_mime_part(d->message.get()) : nullptr;
    // Only a leaf part has an encoding to read, so a multipart body reports Default; the cast
    // below depends on this test.
    if (!body || !GMIME_IS_PART(body)) {
        return TransferEncoding::Default;
    }
    switch (g_mime_part_get_content_encoding(GMIME_PART(body))) {
    case GMIME_CONTENT_ENCODING_DEFAULT:
        return TransferEncoding::Default;
    case GMIME_CONTENT_ENCODING_7BIT:
        return TransferEncoding::SevenBit;
    case GMIME_CONTENT_ENCODING_8BIT:
        return TransferEncoding::EightBit;
    case GMIME_CONTENT_ENCODING_BINARY:
        return TransferEncoding::Binary;
    case GMIME_CONTENT_ENCODING_BASE64:
        return TransferEncoding::Base64;
    case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE:
        return TransferEncoding::QuotedPrintable;
    case GMIME_CONTENT_ENCODING_UUENCODE:
        return TransferEncoding::UuEncode;
    }
    // Reached only for a value outside the cases above.
    return TransferEncoding::Default;
}

QString Message::bodyText() const
{
    return d ? Internal::bodyText(d->message.get()) : QString();
}

QByteArray Message::toBytes() const
{
    // Written from the GMime object, not from bytes kept since fromBytes(), so header changes are
    // included.
    return d ? Internal::toBytes(d->object()) : QByteArray();
}
} // namespace Mime
