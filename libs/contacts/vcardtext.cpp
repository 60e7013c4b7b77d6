/*
 * Converts vCard text between plain, escaped, quoted-printable and folded forms. The escaped
 * 3.0/4.0 form is the common ground: fromVersion21() brings 2.1 values into it and toVersion21()
 * takes them out again. For a 2.1 value on the way in, decodeQuotedPrintable() yields bytes,
 * decode() turns them into text, and fromVersion21() has to come last because it works on
 * characters. On the way out the text is escaped or converted first, and only its encoded bytes go
 * to encodeQuotedPrintable() or appendFolded(). The functions keep no state between calls.
 */
#include "vcardtext_p.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace Contacts::VCardText
{
namespace
{
// A line break of any kind (CR LF, CR, LF) at text[at] becomes "\n"; returns the index of
// its last character.
qsizetype escapeLineBreak(QStringView text, qsizetype at, QString &out)
{
    out += u"\\n";
    // The caller's loop adds one to the returned index, so CR LF is consumed as a pair and gives
    // one escaped break instead of two.
    return text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? at + 1 : at;
}
} // namespace

// Apply this once to plain text only. A second pass doubles the backslashes of the first: "a,b"
// becomes "a\,b", then "a\\\,b".
QString escape(QStringView text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'\\':
            out += u"\\\\";
            break;
        case u',':
            out += u"\\,";
            break;
        case u';':
            out += u"\\;";
            break;
        case u'\r':
        case u'\n':
            i = escapeLineBreak(text, i, out);
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reads left to right and consumes both characters of a known escape, so "\\n" gives a backslash
// and the letter n. Replacing the escapes one kind after another could take the second backslash
// and the n for a line break.
QString unescape(QStringView text)
{
    if (!text.contains(u'\\')) {
        return text.toString();
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has no partner and is kept as text; the size check also
        // guards the read of text[i + 1] below.
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[i + 1];
        switch (next.unicode()) {
        case u'n':
        case u'N':
            out += u'\n';
            ++i;
            break;
        case u'\\':
        case u',':
        case u';':
            out += next;
            ++i;
            break;
        default:
            // Not an escape we know: keep the backslash as text rather than guess.
            out += c;
        }
    }
    return out;
}

// The parts are views into `text`, so its characters must outlive the result. There is one part
// more than there are separators that count: "a\;b;c" gives "a\;b" and "c", and empty text gives
// one empty part.
QList<QStringView> splitEscaped(QStringView text, QChar separator)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            // Skips the escaped character, whatever it is, so it can't act as a separator. After a
            // trailing backslash this moves past the end and the loop stops.
            ++i;
        } else if (c == separator) {
            parts.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    parts.append(text.sliced(start));
    return parts;
}

// Bare semicolons pass through unchanged because they separate the components of a value, as in
// "Doe;John".
QString fromVersion21(QStringView value, bool listOrUri)
{
    QString out;
    out.reserve(value.size() + 8);
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case u'\\': {
            // 2.1 only knows "\;", but writers commonly also produce "\\", "\," and "\n";
            // any other backslash is a plain character (file paths, "\:").
            const QChar next = i + 1 < n ? value[i + 1] : QChar();
            if (next == u';' || next == u',') {
                out += u'\\';
                out += next;
                ++i;
            } else if (next == u'\\') {
                out += u"\\\\";
                ++i;
            } else if (next == u'n' || next == u'N') {
                out += u"\\n";
                ++i;
            } else {
                // Only the backslash is consumed here, and the next round handles the character
                // after it: "C:\dir" becomes "C:\\dir".
                out += u"\\\\";
            }
            break;
        }
        case u',':
            // A comma is plain text in 2.1; in the escaped form it would start a new list item.
            if (listOrUri) {
                out += c;
            } else {
                out += u"\\,";
            }
            break;
        case u'\r':
        case u'\n':
            i = escapeLineBreak(value, i, out);
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The separators of the escaped form pass through bare, while an escaped comma loses its
// backslash: "a\,b;c" becomes "a,b;c".
QString toVersion21(QStringView escaped)
{
    QString out;
    out.reserve(escaped.size());
    const qsizetype n = escaped.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = escaped[i];
        if (c != u'\\' || i + 1 >= n) {
            out += c;
            continue;
        }
        const QChar next = escaped[++i];
        switch (next.unicode()) {
        case u';':
            out += u"\\;";
            break;
        case u',':
            out += u',';
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'n':
        case u'N':
            // These are real line break characters, which can't stand in a content line.
            // VCardWriter looks for them in the result and then picks quoted-printable.
            out += u"\r\n";
            break;
        default:
            out += c;
            out += next;
        }
    }
    return out;
}

static int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Works on bytes, since one character of a multi-byte charset may be spread over several "=XX"
// groups. The charset can be decoded only afterwards.
QByteArray decodeQuotedPrintable(QByteArrayView data)
{
    QByteArray out;
    out.reserve(data.size());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 1 == n) {
            break; // a soft break at the very end
        }
        if (data[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (i + 2 < n && data[i + 1] == '\r' && data[i + 2] == '\n') {
            i += 2;
            continue;
        }
        if (i + 2 < n) {
            const int high = hexValue(data[i + 1]);
            const int low = hexValue(data[i + 2]);
            if (high >= 0 && low >= 0) {
                // "=3D" gives 3 * 16 + 13 = 61, which is '=' itself. It goes straight to the
                // output and is not looked at again as the start of an escape.
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += c; // a stray '=' stays what it is
    }
    return out;
}

QByteArray encodeQuotedPrintable(QByteArrayView data, qsizetype firstLineUsed)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(data.size() * 3 / 2 + 16);
    qsizetype lineLength = firstLineUsed;
    const qsizetype n = data.size();
    // The longest token is a whole line break, "=0D=0A", with six characters. Collecting a token
    // before writing it keeps a soft break from landing inside an "=XX" group.
    char token[6];
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = uchar(data[i]);
        int tokenLength = 0;
        auto addEncoded = [&](uchar b) {
            token[tokenLength++] = '=';
            token[tokenLength++] = hex[b >> 4];
            token[tokenLength++] = hex[b & 0xf];
        };
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < n && data[i + 1] == '\n') {
                // CR LF is taken as one break; a lone CR or LF is written as the full pair too.
                ++i;
            }
            addEncoded('\r');
            addEncoded('\n');
        } else if (c == ' ' || c == '\t') {
            // White space before a line end would be eaten by many readers.
            const bool atEnd = i + 1 == n || data[i + 1] == '\r' || data[i + 1] == '\n';
            if (atEnd) {
                addEncoded(c);
            } else {
                token[tokenLength++] = char(c);
            }
        } else if (c >= 33 && c <= 126 && c != '=') {
            token[tokenLength++] = char(c);
        } else {
            addEncoded(c);
        }
        // 75 octets of text leave room for the '=' of the soft break within 76.
        if (lineLength + tokenLength > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out.append(token, tokenLength);
        lineLength += tokenLength;
    }
    return out;
}

bool isAscii(QByteArrayView data)
{
    for (const char c : data) {
        if (uchar(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

QString decode(QByteArrayView data, QStringView charset)
{
    if (!charset.isEmpty() && charset.compare(u"utf-8", Qt::CaseInsensitive) != 0 &&
        charset.compare(u"utf8", Qt::CaseInsensitive) != 0) {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid()) {
            // A declared charset wins even where a byte does not fit it: its one replacement
            // character is better than reading the whole value in a charset it was not in.
            return decoder.decode(data);
        }
    }
    if (isAscii(data)) {
        return QString::fromLatin1(data);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Storing the result in a QString is what runs the decoder, so hasError() is meaningful only
    // after this line.
    QString text = utf8.decode(data);
    if (!utf8.hasError()) {
        return text;
    }
    QStringDecoder windows1252("windows-1252");
    if (windows1252.isValid()) {
        return windows1252.decode(data);
    }
    return QString::fromLatin1(data);
}

// Expects one logical line without its CRLF. The limit counts octets, not characters: 160 ASCII
// octets come out as pieces of 75, 74 and 11.
void appendFolded(QByteArray &out, QByteArrayView line)
{
    constexpr qsizetype limit = 75;
    const qsizetype n = line.size();
    if (n <= limit) {
        out += line;
        out += "\r\n";
        return;
    }
    qsizetype pos = 0;
    bool first = true;
    while (pos < n) {
        // A continuation line starts with a space that counts towards the 75, which leaves 74 for
        // data.
        const qsizetype room = first ? limit : limit - 1;
        qsizetype end = std::min(n, pos + room);
        if (end < n) {
            // Never cut in front of a UTF-8 continuation byte (10xxxxxx).
            while (end > pos && (uchar(line[end]) & 0xc0) == 0x80) {
                --end;
            }
            if (end == pos) {
                // Only continuation bytes lie between pos and the limit, so this is not valid
                // UTF-8. Cutting at full width keeps pos moving; with end == pos the loop would
                // never finish.
                end = std::min(n, pos + room);
            }
        }
        if (!first) {
            out += ' ';
        }
        out += line.sliced(pos, end - pos);
        out += "\r\n";
        pos = end;
        first = false;
    }
}
} // namespace Contacts::VCardText
