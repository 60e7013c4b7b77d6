/*
 * Collects the pieces of a mail in plain fields and leaves all GMime work on them to build(),
 * which fills a message tree, writes it out as bytes and parses those into the returned Message.
 * Setters can be called in any order and replace what an earlier call set, while addHeader() and
 * addAttachment() append. Message ids lose their angle brackets when set; header text is cleaned
 * by Internal::headerValue() before it enters the tree. Building changes no field, so one builder
 * can be adjusted and built again.
 */
#include "mimemessagebuilder.h"

#include "mimelibrary.h"
#include "mimemessage.h"

#include "mimegmime_p.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace Mime
{
namespace
{
using Internal::GObjectPtr;

// Fixed ranges keep the answer independent of the locale, and a byte above 127, negative where
// char is signed, is simply refused.
bool isAsciiLetterOrNumber(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Brings an id to the form the fields hold: "<a@b>" and "a@b" both give "a@b". Each end is checked
// on its own and loses at most one bracket.
QByteArray bareMessageId(QByteArray id)
{
    // Trimming has to come first, because the brackets are looked for only at the very ends.
    id = Internal::headerValue(QString::fromUtf8(id)).trimmed();
    if (id.startsWith('<')) {
        id.remove(0, 1);
    }
    if (id.endsWith('>')) {
        id.chop(1);
    }
    return id;
}

void addMailboxes(GMimeMessage *message, GMimeAddressType type, const QList<Mailbox> &mailboxes)
{
    // The list belongs to the message, so entries added to it land in the header directly and the
    // list must not be released here.
    InternetAddressList *list = g_mime_message_get_addresses(message, type);
    for (const Mailbox &mailbox : mailboxes) {
        const QByteArray name = Internal::headerValue(mailbox.name);
        const QByteArray address = Internal::headerValue(mailbox.address).trimmed();
        InternetAddress *entry = nullptr;
        if (!address.isEmpty()) {
            // A null name makes GMime write the bare address with no display name.
            entry = internet_address_mailbox_new(name.isEmpty() ? nullptr : name.constData(), address.constData());
        } else if (!name.isEmpty()) {
            // Text without an address ("undisclosed-recipients") is kept as an empty group,
            // which is how it reads back.
            entry = internet_address_group_new(name.constData());
        }
        // A mailbox with neither name nor address produced no entry and is skipped.
        if (entry) {
            internet_address_list_add(list, entry);
            // The list took its own reference when the entry was added, so the one from the
            // constructor is given back.
            g_object_unref(entry);
        }
    }
}

// Picks the encoding the text part is written in. SevenBit is the one choice that depends on the
// body: "Hello" stays 7bit, while "Grüße" contains bytes above 127 in UTF-8 and becomes
// quoted-printable.
GMimeContentEncoding contentEncoding(TransferEncoding encoding, const QByteArray &body)
{
    switch (encoding) {
    case TransferEncoding::Base64:
        return GMIME_CONTENT_ENCODING_BASE64;
    case TransferEncoding::EightBit:
        return GMIME_CONTENT_ENCODING_8BIT;
    case TransferEncoding::Binary:
        return GMIME_CONTENT_ENCODING_BINARY;
    case TransferEncoding::UuEncode:
        return GMIME_CONTENT_ENCODING_UUENCODE;
    case TransferEncoding::SevenBit:
        // Declaring 8-bit text as 7bit would be a lie that breaks on the way: encode instead.
        if (!g_mime_utils_text_is_8bit(reinterpret_cast<const unsigned char *>(body.constData()),
                                       size_t(body.size()))) {
            return GMIME_CONTENT_ENCODING_7BIT;
        }
        return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    case TransferEncoding::Default:
    case TransferEncoding::QuotedPrintable:
        break;
    }
    return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
}
// A new reference to the MIME part that carries one attachment.
GMimeObject *attachmentPart(const Attachment &attachment)
{
    const QByteArray fileName = Internal::headerValue(attachment.fileName).trimmed();
    if (attachment.mimeType == Message::mimeType()) {
        GObjectPtr<GMimeMessage> inner = Internal::parseMessage(attachment.data);
        // The message goes in as a parsed tree and not as base64 data. The part holds its own
        // reference to it, so inner can drop its reference on return.
        GMimeMessagePart *part = g_mime_message_part_new_with_message("rfc822", inner.get());
        g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
        if (!fileName.isEmpty()) {
            g_mime_object_set_content_disposition_parameter(GMIME_OBJECT(part), "filename", fileName.constData());
        }
        return GMIME_OBJECT(part);
    }
    const QByteArray type = attachment.mimeType.isEmpty()
        ? QByteArrayLiteral("application/octet-stream")
        : Internal::headerValue(QString::fromLatin1(attachment.mimeType));
    // Parsing splits the type, "image/png" into "image" and "png", because the part constructor
    // wants the two separately.
    GObjectPtr<GMimeContentType> contentType(g_mime_content_type_parse(Internal::parserOptions(), type.constData()));
    GMimePart *part = g_mime_part_new_with_type(g_mime_content_type_get_media_type(contentType.get()),
                                                g_mime_content_type_get_media_subtype(contentType.get()));
    GObjectPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(attachment.data.constData(), size_t(attachment.data.size())));
    // DEFAULT says that the stream holds raw bytes. Naming base64 here would make GMime decode
    // data that was never encoded; the encoding for writing is set on the part below.
    GObjectPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    if (!fileName.isEmpty()) {
        g_mime_part_set_filename(part, fileName.constData());
    }
    return GMIME_OBJECT(part);
}
} // namespace

MessageBuilder::MessageBuilder() = default;
MessageBuilder::~MessageBuilder() = default;
// Copies every field, so a partly filled builder can serve as a template: later setter calls on
// the copy leave the first one as it was.
MessageBuilder::MessageBuilder(const MessageBuilder &other) = default;
MessageBuilder &MessageBuilder::operator=(const MessageBuilder &other) = default;

// The flag records that a subject was given at all, so an empty one still reaches the message,
// which a test of the text could not tell from an unset one.
MessageBuilder &MessageBuilder::setSubject(const QString &subject)
{
    mSubject = subject;
    mHasSubject = true;
    return *this;
}

// The text overloads of the address setters parse and pass on to the list overloads, so both forms
// fill the same field and the later call wins.
MessageBuilder &MessageBuilder::setFrom(const QString &addresses)
{
    return setFrom(Mailbox::listFromString(addresses));
}

MessageBuilder &MessageBuilder::setFrom(const QList<Mailbox> &mailboxes)
{
    mFrom = mailboxes;
    return *this;
}

MessageBuilder &MessageBuilder::setReplyTo(const QString &addresses)
{
    return setReplyTo(Mailbox::listFromString(addresses));
}

MessageBuilder &MessageBuilder::setReplyTo(const QList<Mailbox> &mailboxes)
{
    mReplyTo = mailboxes;
    return *this;
}

MessageBuilder &MessageBuilder::setTo(const QString &addresses)
{
    return setTo(Mailbox::listFromString(addresses));
}

MessageBuilder &MessageBuilder::setTo(const QList<Mailbox> &mailboxes)
{
    mTo = mailboxes;
    return *this;
}

MessageBuilder &MessageBuilder::setCc(const QString &addresses)
{
    return setCc(Mailbox::listFromString(addresses));
}

MessageBuilder &MessageBuilder::setCc(const QList<Mailbox> &mailboxes)
{
    mCc = mailboxes;
    return *this;
}

MessageBuilder &MessageBuilder::setBcc(const QString &addresses)
{
    return setBcc(Mailbox::listFromString(addresses));
}

MessageBuilder &MessageBuilder::setBcc(const QList<Mailbox> &mailboxes)
{
    mBcc = mailboxes;
    return *this;
}

MessageBuilder &MessageBuilder::setDate(const QDateTime &date)
{
    mDate = date;
    return *this;
}

MessageBuilder &MessageBuilder::setMessageId(const QByteArray &messageId)
{
    mMessageId = bareMessageId(messageId);
    return *this;
}

MessageBuilder &MessageBuilder::setInReplyTo(const QByteArray &messageId)
{
    mInReplyTo = bareMessageId(messageId);
    return *this;
}

// Replaces the whole list. Ids that are empty once bare are dropped, since build() would otherwise
// write them as "<>".
MessageBuilder &MessageBuilder::setReferences(const QList<QByteArray> &messageIds)
{
    mReferences.clear();
    for (const QByteArray &id : messageIds) {
        const QByteArray bare = bareMessageId(id);
        if (!bare.isEmpty()) {
            mReferences.append(bare);
        }
    }
    return *this;
}

// Only the name is checked here; the value is cleaned in build(). An ignored name still returns
// the builder, so a chain of calls goes on.
MessageBuilder &MessageBuilder::addHeader(const QByteArray &name, const QString &value)
{
    if (Internal::isValidHeaderName(name)) {
        mHeaders.append({name, value});
    }
    return *this;
}

MessageBuilder &MessageBuilder::setBody(const QString &text)
{
    mBody = text;
    return *this;
}

MessageBuilder &MessageBuilder::addAttachment(const Attachment &attachment)
{
    mAttachments.append(attachment);
    return *this;
}

MessageBuilder &MessageBuilder::setTransferEncoding(TransferEncoding encoding)
{
    mEncoding = encoding;
    return *this;
}

Message MessageBuilder::build() const
{
    // GMime has to be set up before the first of its calls below.
    initialize();
    // TRUE makes GMime arrange the standard headers in its customary order, whatever the order of
    // the calls that fill them.
    GObjectPtr<GMimeMessage> message(g_mime_message_new(TRUE));
    GMimeObject *object = GMIME_OBJECT(message.get());

    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_FROM, mFrom);
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_REPLY_TO, mReplyTo);
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_TO, mTo);
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_CC, mCc);
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_BCC, mBcc);
    if (mHasSubject) {
        g_mime_message_set_subject(message.get(), Internal::headerValue(mSubject).constData(), "UTF-8");
    }
    // A null result leaves the Date header out. Otherwise the reference is ours to release, as the
    // message keeps its own.
    if (GDateTime *date = Internal::toGDateTime(mDate)) {
        g_mime_message_set_date(message.get(), date);
        g_date_time_unref(date);
    }
    if (!mMessageId.isEmpty()) {
        // GMime adds the angle brackets itself here, whereas the generic header setter used for
        // the next two headers does not.
        g_mime_message_set_message_id(message.get(), mMessageId.constData());
    }
    if (!mInReplyTo.isEmpty()) {
        const QByteArray inReplyTo = '<' + mInReplyTo + '>';
        g_mime_object_set_header(object, "In-Reply-To", inReplyTo.constData(), nullptr);
    }
    if (!mReferences.isEmpty()) {
        // The separator closes one id and opens the next: "a@b" and "c@d" become "<a@b> <c@d>".
        const QByteArray references = '<' + mReferences.join("> <") + '>';
        g_mime_object_set_header(object, "References", references.constData(), nullptr);
    }
    for (const auto &[name, value] : mHeaders) {
        // Appending, unlike setting, keeps earlier headers of the same name, so a name added twice
        // is written twice.
        g_mime_object_append_header(object, name.constData(), Internal::headerValue(value).constData(), "UTF-8");
    }

    // The body goes in as UTF-8 bytes with LF line ends, and GMime encodes it on writing.
    // GMime's own text setter would pick the smallest charset that fits (us-ascii or
    // ISO-8859-1), but a stored mail's charset should not depend on its text.
    QString text = mBody;
    // CRLF must be replaced before lone CR: the other way round, "a\r\nb" would turn into "a\n\nb"
    // and gain an empty line.
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    // Every line of a mail ends with a line break; GMime would add the last one on writing, so
    // add it here and the message reads back exactly as built.
    if (!text.isEmpty() && !text.endsWith(u'\n')) {
        text.append(u'\n');
    }
    const QByteArray body = text.toUtf8();
    GObjectPtr<GMimeTextPart> part(g_mime_text_part_new_with_subtype("plain"));
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(body.constData(), size_t(body.size())));
    GObjectPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part.get()), content.get());
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part.get()), "charset", "utf-8");
    // The choice is made from the same UTF-8 bytes that were put into the part, so the declared
    // encoding fits them.
    g_mime_part_set_content_encoding(GMIME_PART(part.get()), contentEncoding(mEncoding, body));
    if (mAttachments.isEmpty()) {
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(part.get()));
    } else {
        GObjectPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(part.get()));
        for (const Attachment &attachment : mAttachments) {
            // Takes over the new reference from attachmentPart() and releases it after each round;
            // the multipart holds its own.
            GObjectPtr<GMimeObject> child(attachmentPart(attachment));
            g_mime_multipart_add(mixed.get(), child.get());
        }
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }

    // What the caller gets is what a store reading the bytes back will see.
    return Message::fromBytes(Internal::toBytes(object));
}

QByteArray MessageBuilder::generateMessageId(const QString &domain)
{
    initialize();
    // Only what a host name may hold: the id must stay one unquoted token.
    QString name;
    // This first pass still lets non-ASCII letters through, because toAce() needs them:
    // "bücher.example" becomes "xn--bcher-kva.example". Blanks, "@" and angle brackets are
    // dropped.
    for (QChar c : domain) {
        if (c.isLetterOrNumber() || c == u'.' || c == u'-') {
            name.append(c);
        }
    }
    QByteArray fqdn;
    for (char c : QUrl::toAce(name)) {
        if (isAsciiLetterOrNumber(c) || c == '.' || c == '-') {
            fqdn.append(c);
        }
    }
    // Reached for an empty domain, for one with no usable character, and for a name toAce() cannot
    // convert, which it returns as empty.
    if (fqdn.isEmpty()) {
        // GMime would ask the resolver for the host's name, which leaks it and can block.
        fqdn = QByteArrayLiteral("localhost.localdomain");
    }
    const Internal::GCharPtr id(g_mime_utils_generate_message_id(fqdn.constData()));
    // Copies the text before the pointer frees GLib's string on return.
    return QByteArray(id.get());
}
} // namespace Mime
