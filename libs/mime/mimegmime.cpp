#include "mimegmime_p.h"

#include "mimelibrary.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace Mime::Internal
{
namespace
{
GMimeMessage *constructMessage(const char *data, size_t length)
{
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data ? data : "", length));
    GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return g_mime_parser_construct_message(parser.get(), parserOptions());
}

bool isUtf8OrAscii(const char *charset)
{
    return g_ascii_strcasecmp(charset, "UTF-8") == 0 || g_ascii_strcasecmp(charset, "us-ascii") == 0 ||
        g_ascii_strcasecmp(charset, "ANSI_X3.4-1968") == 0 || g_ascii_strcasecmp(charset, "ascii") == 0;
}

// Text with no trustworthy charset label: UTF-8 when it is valid UTF-8, else the fallback
// charsets of the parser options (windows-1252, which takes every byte).
QString decodeUnlabelled(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    GCharPtr decoded(g_mime_utils_decode_8bit(parserOptions(), bytes.data(), size_t(bytes.size())));
    return fromUtf8(decoded.get());
}

// Converts with iconv, replacing what cannot be converted by U+FFFD one byte at a time, and
// counts the replacements in *errors.
QByteArray convertLeniently(iconv_t converter, QByteArrayView bytes, int *errors)
{
    static constexpr char sReplacement[] = "\xEF\xBF\xBD";
    QByteArray out;
    out.resize(bytes.size() * 2 + 16);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char *outPos = out.data();
    size_t outLeft = size_t(out.size());
    auto grow = [&](size_t atLeast) {
        const qsizetype used = outPos - out.data();
        out.resize(qMax(out.size() * 2, used + qsizetype(atLeast)));
        outPos = out.data() + used;
        outLeft = size_t(out.size() - used);
    };
    *errors = 0;
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &outPos, &outLeft) != size_t(-1)) {
            break;
        }
        if (errno == E2BIG) {
            grow(64);
        } else if (errno == EILSEQ || errno == EINVAL) {
            // A byte the charset does not define, or a sequence cut off at the end.
            if (outLeft < sizeof(sReplacement)) {
                grow(64);
            }
            memcpy(outPos, sReplacement, sizeof(sReplacement) - 1);
            outPos += sizeof(sReplacement) - 1;
            outLeft -= sizeof(sReplacement) - 1;
            ++in;
            --inLeft;
            ++*errors;
        } else {
            ++*errors;
            break;
        }
    }
    // Stateful charsets (ISO-2022-JP) may owe a shift back to the initial state.
    if (outLeft < 16) {
        grow(16);
    }
    iconv(converter, nullptr, nullptr, &outPos, &outLeft);
    out.resize(outPos - out.data());
    return out;
}

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() is lazy: only the conversion to QString runs the decoder and sets the error.
    const QString decoded = utf8.decode(bytes);
    return !utf8.hasError();
}

// The raw text of the first header of that name when it holds 8-bit bytes that are no UTF-8
// (GMime has then read them in windows-1252, its last fallback), else null.
const char *undeclared8BitHeader(GMimeObject *object, const char *name)
{
    GMimeHeader *header = g_mime_header_list_get_header(g_mime_object_get_header_list(object), name);
    const char *raw = header ? g_mime_header_get_raw_value(header) : nullptr;
    if (!raw || !g_mime_utils_text_is_8bit(reinterpret_cast<const unsigned char *>(raw), strlen(raw))) {
        return nullptr;
    }
    return isValidUtf8(QByteArrayView(raw)) ? nullptr : raw;
}

// Mailers that write raw 8-bit headers write them in the charset of the body: a better guess
// for such text than windows-1252, when the message names one.
GMimeParserOptions *optionsForBodyCharset(GMimeObject *body)
{
    const char *charset = body ? g_mime_object_get_content_type_parameter(body, "charset") : nullptr;
    if (!charset || isUtf8OrAscii(g_mime_charset_canon_name(charset))) {
        return nullptr;
    }
    GMimeParserOptions *options = g_mime_parser_options_new();
    const char *fallback[] = {charset, "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(options, fallback);
    return options;
}

GMimeParserOptions *optionsForBodyCharset(GMimeMessage *message)
{
    return optionsForBodyCharset(g_mime_message_get_mime_part(message));
}
} // namespace

GObjectPtr<GMimeMessage> parseMessage(QByteArrayView raw)
{
    initialize();
    GMimeMessage *message = constructMessage(raw.data(), size_t(raw.size()));
    if (!message) {
        // GMime gives up when the very first line is no header (a digest body saved alone,
        // say). An empty line in front makes it all body.
        const QByteArray withEmptyHeader = '\n' + raw.toByteArray();
        message = constructMessage(withEmptyHeader.constData(), size_t(withEmptyHeader.size()));
    }
    if (!message) {
        message = g_mime_message_new(TRUE);
    }
    return GObjectPtr<GMimeMessage>(message);
}

qsizetype headerBlockLength(QByteArrayView raw)
{
    const char *begin = raw.data();
    const char *end = begin + raw.size();
    const char *line = begin;
    while (line < end) {
        if (*line == '\n') {
            return line + 1 - begin;
        }
        if (*line == '\r' && line + 1 < end && line[1] == '\n') {
            return line + 2 - begin;
        }
        const void *newline = memchr(line, '\n', size_t(end - line));
        if (!newline) {
            break;
        }
        line = static_cast<const char *>(newline) + 1;
    }
    return raw.size();
}

QString fromUtf8(const char *text)
{
    if (!text) {
        return {};
    }
    return QString::fromUtf8(text);
}

QString headerText(const char *value)
{
    if (!value) {
        return {};
    }
    QString text = QString::fromUtf8(value);
    if (text.isNull()) {
        text = u""_s;
    }
    return text;
}

QByteArray headerValue(const QString &text)
{
    QString flat = text;
    for (QChar &c : flat) {
        if (c == u'\r' || c == u'\n') {
            c = u' ';
        }
    }
    return flat.toUtf8();
}

bool isValidHeaderName(QByteArrayView name)
{
    if (name.isEmpty()) {
        return false;
    }
    for (char c : name) {
        if (c < 33 || c > 126 || c == ':') {
            return false;
        }
    }
    return true;
}

QString decodeText(QByteArrayView input, const char *charset)
{
    if (input.isEmpty()) {
        return QString(u""_s);
    }
    // NUL is no text in any charset; left in, it cuts strings short further down (GMime's
    // results, SQLite's text functions).
    QByteArray withoutNul;
    QByteArrayView bytes = input;
    if (input.contains('\0')) {
        withoutNul = input.toByteArray();
        withoutNul.removeIf([](char c) { return c == '\0'; });
        bytes = withoutNul;
    }
    if (!charset || !*charset || isUtf8OrAscii(g_mime_charset_canon_name(charset))) {
        return decodeUnlabelled(bytes);
    }
    const char *canonical = g_mime_charset_canon_name(charset);
    const bool singleByte = g_ascii_strncasecmp(canonical, "iso-8859-", 9) == 0 ||
        g_ascii_strncasecmp(canonical, "windows-", 8) == 0 || g_ascii_strncasecmp(canonical, "cp125", 5) == 0 ||
        g_ascii_strncasecmp(canonical, "koi8", 4) == 0;
    // "ISO-8859-1" on mail nearly always means windows-1252, whose extra printable
    // characters (curly quotes, dashes) sit where ISO-8859-1 has unused control codes.
    const char *effective = g_ascii_strcasecmp(canonical, "iso-8859-1") == 0 ? "windows-1252" : charset;
    iconv_t converter = g_mime_iconv_open("UTF-8", effective);
    if (converter == iconv_t(-1)) {
        return decodeUnlabelled(bytes);
    }
    int errors = 0;
    const QByteArray converted = convertLeniently(converter, bytes, &errors);
    g_mime_iconv_close(converter);
    // A wrong label is far more common than a broken text: UTF-8 sent as Latin-1, say. Text in a
    // single-byte charset is practically never valid UTF-8 once it has 8-bit characters, so then
    // valid UTF-8 wins over the label; for multi-byte charsets only when the label fails.
    if ((errors > 0 || singleByte) &&
        g_mime_utils_text_is_8bit(reinterpret_cast<const unsigned char *>(bytes.data()), size_t(bytes.size())) &&
        isValidUtf8(bytes)) {
        return QString::fromUtf8(bytes);
    }
    return QString::fromUtf8(converted);
}

QDateTime parseDate(const char *headerText)
{
    if (!headerText) {
        return {};
    }
    // GMime's date parser trips over comments and over blanks around the colons of the time,
    // both of which the obsolete syntax allows ("09(comment): 55 : 06"). Take them out first.
    QByteArray cleaned;
    int depth = 0;
    for (const char *p = headerText; *p; ++p) {
        const char c = *p;
        if (depth > 0) {
            if (c == '\\' && p[1]) {
                ++p;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            }
            continue;
        }
        if (c == '(') {
            ++depth;
            cleaned.append(' ');
        } else if (c == ':') {
            while (cleaned.endsWith(' ') || cleaned.endsWith('\t')) {
                cleaned.chop(1);
            }
            cleaned.append(':');
            while (p[1] == ' ' || p[1] == '\t') {
                ++p;
            }
        } else {
            cleaned.append(c);
        }
    }
    // An unclosed comment is no comment: then the text goes to GMime as it is.
    GDateTime *parsed = g_mime_utils_header_decode_date(depth > 0 ? headerText : cleaned.constData());
    const QDateTime result = toQDateTime(parsed);
    if (parsed) {
        g_date_time_unref(parsed);
    }
    return result;
}

QDateTime toQDateTime(GDateTime *dateTime)
{
    if (!dateTime) {
        return {};
    }
    const qint64 seconds = g_date_time_to_unix(dateTime);
    const int offset = int(g_date_time_get_utc_offset(dateTime) / G_TIME_SPAN_SECOND);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, offset);
}

GDateTime *toGDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid()) {
        return nullptr;
    }
    GDateTime *utc = g_date_time_new_from_unix_utc(dateTime.toSecsSinceEpoch());
    if (!utc) {
        return nullptr; // outside the years 1 to 9999
    }
    GTimeZone *zone = g_time_zone_new_offset(dateTime.offsetFromUtc());
    GDateTime *result = g_date_time_to_timezone(utc, zone);
    g_time_zone_unref(zone);
    g_date_time_unref(utc);
    return result;
}

QList<Mailbox> mailboxes(InternetAddressList *list, const char *headerText)
{
    QList<Mailbox> result;
    const auto add = [&result](InternetAddressList *addresses, int depth, const auto &self) -> void {
        if (!addresses || depth > 2) {
            return;
        }
        const int count = internet_address_list_length(addresses);
        for (int i = 0; i < count; ++i) {
            InternetAddress *address = internet_address_list_get_address(addresses, i);
            if (INTERNET_ADDRESS_IS_GROUP(address)) {
                self(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), depth + 1, self);
                continue;
            }
            Mailbox mailbox;
            mailbox.name = fromUtf8(internet_address_get_name(address)).simplified();
            if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
                mailbox.address = fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
            }
            if (!mailbox.isEmpty()) {
                result.append(mailbox);
            }
        }
    };
    add(list, 0, add);
    if (result.isEmpty() && headerText) {
        const QString text = fromUtf8(headerText).simplified();
        if (!text.isEmpty()) {
            result.append(Mailbox{text, QString()});
        }
    }
    return result;
}

QList<Mailbox> addressHeader(GMimeMessage *message, GMimeAddressType type)
{
    static const char *const sNames[] = {"Sender", "From", "Reply-To", "To", "Cc", "Bcc"};
    const char *name = (type >= 0 && type < GMimeAddressType(std::size(sNames))) ? sNames[type] : nullptr;
    if (!name) {
        return {};
    }
    GMimeObject *object = GMIME_OBJECT(message);
    if (const char *raw = undeclared8BitHeader(object, name)) {
        if (GMimeParserOptions *options = optionsForBodyCharset(message)) {
            InternetAddressList *list = internet_address_list_parse(options, raw);
            const GCharPtr text(g_mime_utils_header_decode_text(options, raw));
            QList<Mailbox> result = mailboxes(list, text.get());
            if (list) {
                g_object_unref(list);
            }
            g_mime_parser_options_free(options);
            return result;
        }
    }
    return mailboxes(g_mime_message_get_addresses(message, type), g_mime_object_get_header(object, name));
}

QString subject(GMimeMessage *message)
{
    return subject(GMIME_OBJECT(message), g_mime_message_get_mime_part(message), g_mime_message_get_subject(message));
}

QString subject(GMimeObject *headers, GMimeObject *body, const char *decoded)
{
    if (const char *raw = undeclared8BitHeader(headers, "Subject")) {
        if (GMimeParserOptions *options = optionsForBodyCharset(body)) {
            const GCharPtr unfolded(g_mime_utils_header_unfold(raw));
            const GCharPtr text(g_mime_utils_header_decode_text(options, unfolded.get()));
            g_mime_parser_options_free(options);
            return fromUtf8(text.get()).simplified();
        }
    }
    return fromUtf8(decoded).simplified();
}

QList<QByteArray> messageIds(const char *headerText)
{
    QList<QByteArray> ids;
    if (!headerText) {
        return ids;
    }
    GMimeReferences *references = g_mime_references_parse(parserOptions(), headerText);
    if (!references) {
        return ids;
    }
    const int count = g_mime_references_length(references);
    ids.reserve(count);
    for (int i = 0; i < count; ++i) {
        ids.append(QByteArray(g_mime_references_get_message_id(references, i)));
    }
    g_mime_references_free(references);
    return ids;
}

Envelope envelope(GMimeMessage *message)
{
    Envelope result;
    if (!message) {
        return result;
    }
    GMimeObject *object = GMIME_OBJECT(message);
    result.subject = subject(message);
    result.from = addressHeader(message, GMIME_ADDRESS_TYPE_FROM);
    result.to = addressHeader(message, GMIME_ADDRESS_TYPE_TO);
    result.cc = addressHeader(message, GMIME_ADDRESS_TYPE_CC);
    result.bcc = addressHeader(message, GMIME_ADDRESS_TYPE_BCC);
    result.date = parseDate(g_mime_object_get_header(object, "Date"));
    result.messageId = QByteArray(g_mime_message_get_message_id(message));
    const QList<QByteArray> inReplyTo = messageIds(g_mime_object_get_header(object, "In-Reply-To"));
    if (!inReplyTo.isEmpty()) {
        result.inReplyTo = inReplyTo.first();
    }
    result.references = messageIds(g_mime_object_get_header(object, "References"));
    return result;
}

QByteArray toBytes(GMimeObject *object)
{
    if (!object) {
        return {};
    }
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, formatOptions(), stream.get());
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}
} // namespace Mime::Internal
