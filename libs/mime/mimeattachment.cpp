/*
 * Lists the attachments of a message by walking its MIME tree depth first, so they come out in the
 * order of the message. At each node collect() descends, skips or appends one Attachment, going by
 * the node's kind, type and disposition. A message without data gives an empty list.
 */
#include "mimeattachment.h"

#include "mimegmime_p.h"
#include "mimemessage.h"
#include "mimemessage_p.h"

using namespace Qt::StringLiterals;

namespace Mime
{
namespace
{
using Internal::GObjectPtr;

// Bounds our recursion through nested messages whatever GMime's own limit is.
constexpr int MaxDepth = 32;

bool hasAttachmentDisposition(GMimeObject *object)
{
    GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
    return disposition && g_mime_content_disposition_is_attachment(disposition);
}

// Lowercased because collect() compares the result with lowercase literals.
QByteArray mimeTypeOf(GMimeObject *object)
{
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (!type) {
        return QByteArrayLiteral("application/octet-stream");
    }
    const Internal::GCharPtr text(g_mime_content_type_get_mime_type(type));
    return text ? QByteArray(text.get()).toLower() : QByteArrayLiteral("application/octet-stream");
}

QByteArray partContent(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content) {
        return {};
    }
    // The data wrapper decodes the transfer encoding as it writes, so base64 arrives as the
    // original bytes. The byte array belongs to the stream and is copied out before sink goes.
    GObjectPtr<GMimeStream> sink(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, sink.get());
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.get()));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}

void collect(GMimeObject *object, QList<Attachment> &found, int depth)
{
    // The top part has depth 0 and each multipart or nested message adds one, so depth 32 is still
    // read and anything at 33 is left out silently.
    if (!object || depth > MaxDepth) {
        return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        // A nested message not marked as an attachment counts as part of this one, so its own
        // attachments are listed. A marked one becomes a single entry holding the whole message
        // and is not opened.
        if (!hasAttachmentDisposition(object)) {
            if (inner) {
                collect(g_mime_message_get_mime_part(inner), found, depth + 1);
            }
            return;
        }
        Attachment attachment;
        attachment.mimeType = mimeTypeOf(object);
        attachment.fileName = Internal::fromUtf8(g_mime_object_get_content_disposition_parameter(object, "filename"));
        if (inner) {
            attachment.data = Internal::toBytes(GMIME_OBJECT(inner));
            if (attachment.fileName.isEmpty()) {
                attachment.fileName = Internal::subject(inner);
            }
        }
        found.append(attachment);
        return;
    }
    if (GMIME_IS_MULTIPART(object)) {
        // An encrypted multipart is a multipart as well, so it is tested before the loop, which
        // would list its control part and ciphertext.
        if (GMIME_IS_MULTIPART_ENCRYPTED(object)) {
            return;
        }
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i) {
            collect(g_mime_multipart_get_part(multipart, i), found, depth + 1);
        }
        return;
    }
    if (!GMIME_IS_PART(object)) {
        return;
    }
    const QByteArray type = mimeTypeOf(object);
    const bool bodyText = type == "text/plain" || type == "text/html";
    // Signatures belong to the signed structure, not to what the sender attached.
    const bool signature = type == "application/pgp-signature" || type == "application/pkcs7-signature" ||
        type == "application/x-pkcs7-signature";
    // Text is listed only when marked as an attachment, a signature not even then. Other types are
    // listed even when marked inline, such as an image shown in the body.
    if ((bodyText && !hasAttachmentDisposition(object)) || signature) {
        return;
    }
    GMimePart *part = GMIME_PART(object);
    Attachment attachment;
    attachment.mimeType = type;
    attachment.fileName = Internal::fromUtf8(g_mime_part_get_filename(part));
    attachment.data = partContent(part);
    found.append(attachment);
}
} // namespace

QList<Attachment> Message::attachments() const
{
    QList<Attachment> found;
    if (d) {
        collect(g_mime_message_get_mime_part(d->message.get()), found, 0);
    }
    return found;
}
} // namespace Mime
