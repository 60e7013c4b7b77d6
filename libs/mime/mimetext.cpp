#include "mimetext.h"

#include "mimegmime_p.h"
#include "mimehtmltotext.h"
#include "mimemessage.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace Mime
{
namespace
{
using Internal::GObjectPtr;

// GMime stops at its own nesting limit already; this only bounds our recursion through
// forwarded messages whatever GMime does.
constexpr int MaxDepth = 32;

bool isAttachment(GMimeObject *object)
{
    GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
    return disposition && g_mime_content_disposition_is_attachment(disposition);
}

bool isType(GMimeObject *object, const char *type, const char *subtype)
{
    GMimeContentType *contentType = g_mime_object_get_content_type(object);
    return contentType && g_mime_content_type_is_type(contentType, type, subtype);
}

QString partText(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content) {
        return QString(u""_s);
    }
    // Writing the data wrapper undoes the transfer encoding (base64, quoted-printable, uuencode).
    GObjectPtr<GMimeStream> sink(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, sink.get());
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.get()));
    const char *charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    QString text = Internal::decodeText(
        QByteArrayView(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len)), charset);
    text.replace(u"\r\n"_s, u"\n"_s);
    return text;
}

void collect(GMimeObject *object, QStringList &texts, int depth);

// The alternatives say the same thing; take one. Plain text is what the sender wrote for
// readers without HTML, and cheaper to index; but some senders put only a stub there, so a
// blank plain part falls back to the others, the richest (last) first.
void collectAlternative(GMimeMultipart *multipart, QStringList &texts, int depth)
{
    const int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count; ++i) {
        GMimeObject *child = g_mime_multipart_get_part(multipart, i);
        if (GMIME_IS_PART(child) && isType(child, "text", "plain") && !isAttachment(child)) {
            QStringList plain;
            collect(child, plain, depth + 1);
            if (!plain.join(QString()).trimmed().isEmpty()) {
                texts.append(plain);
                return;
            }
        }
    }
    for (int i = count - 1; i >= 0; --i) {
        QStringList other;
        collect(g_mime_multipart_get_part(multipart, i), other, depth + 1);
        if (!other.join(QString()).trimmed().isEmpty()) {
            texts.append(other);
            return;
        }
    }
}

void collect(GMimeObject *object, QStringList &texts, int depth)
{
    if (!object || depth > MaxDepth) {
        return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        // A message forwarded inline is part of what the reader sees; one sent as an
        // attachment is not.
        if (isAttachment(object)) {
            return;
        }
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner) {
            collect(g_mime_message_get_mime_part(inner), texts, depth + 1);
        }
        return;
    }
    if (GMIME_IS_MULTIPART(object)) {
        if (GMIME_IS_MULTIPART_ENCRYPTED(object)) {
            return;
        }
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        if (isType(object, "multipart", "alternative")) {
            collectAlternative(multipart, texts, depth);
            return;
        }
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i) {
            collect(g_mime_multipart_get_part(multipart, i), texts, depth + 1);
        }
        return;
    }
    if (GMIME_IS_PART(object) && !isAttachment(object)) {
        if (isType(object, "text", "plain")) {
            texts.append(partText(GMIME_PART(object)));
        } else if (isType(object, "text", "html")) {
            texts.append(htmlToText(partText(GMIME_PART(object))));
        }
        // Other types (calendar data, delivery reports, images) carry no prose to show.
    }
}
} // namespace

namespace Internal
{
QString bodyText(GMimeMessage *message)
{
    QStringList texts;
    if (message) {
        collect(g_mime_message_get_mime_part(message), texts, 0);
    }
    return texts.join(u'\n');
}
} // namespace Internal

QString searchableText(const Message &message)
{
    return message.bodyText().simplified();
}

QString searchableText(QByteArrayView raw)
{
    const GObjectPtr<GMimeMessage> message = Internal::parseMessage(raw);
    return Internal::bodyText(message.get()).simplified();
}
} // namespace Mime
