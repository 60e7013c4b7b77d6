#pragma once

// Internal glue between GMime and Qt values; not part of the library's interface.

#include "mimeenvelope.h"
#include "mimemailbox.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <gmime/gmime.h>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcMime)

namespace Mime::Internal
{
template<typename T> struct GObjectUnref
{
    void operator()(T *object) const
    {
        if (object) {
            g_object_unref(object);
        }
    }
};
// Owns one reference to a GObject.
template<typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

struct GFree
{
    void operator()(void *memory) const { g_free(memory); }
};
// Owns a string that GMime or GLib handed over for g_free().
using GCharPtr = std::unique_ptr<char, GFree>;

// The process-wide options, set up once by Mime::initialize() and only read afterwards, so
// that every thread may pass them to GMime.
GMimeParserOptions *parserOptions();
GMimeFormatOptions *formatOptions();

// Parses a whole message; never null. Input without any header block becomes the body of a
// message without headers, so that its text stays readable and searchable.
GObjectPtr<GMimeMessage> parseMessage(QByteArrayView raw);

// The length of the header block of raw, including the empty line that ends it (all of raw
// when there is no such line).
qsizetype headerBlockLength(QByteArrayView raw);

// A UTF-8 string from GMime; invalid sequences become U+FFFD, null stays null.
QString fromUtf8(const char *text);
// A header's value: null when the header is absent, never null when it is present, even empty.
QString headerText(const char *value);
// A header value without line breaks, so that it cannot start a header of its own.
QByteArray headerValue(const QString &text);
// True for a header name made of printable ASCII without a colon.
bool isValidHeaderName(QByteArrayView name);

// Text in the declared charset (which may be missing, wrong or unknown) as Unicode.
QString decodeText(QByteArrayView bytes, const char *charset);

QDateTime toQDateTime(GDateTime *dateTime);
// Reads a Date header's text; invalid when it cannot be read.
QDateTime parseDate(const char *headerText);
// A new GDateTime in the date-time's own UTC offset, or null for an invalid date-time.
GDateTime *toGDateTime(const QDateTime &dateTime);

// The mailboxes of a list, groups flattened. When the header holds text but no readable
// address (a bare group such as "undisclosed-recipients:;", or junk) the result is one
// mailbox with that text as its name and no address, so the text is still shown and found.
QList<Mailbox> mailboxes(InternetAddressList *list, const char *headerText);
QList<Mailbox> addressHeader(GMimeMessage *message, GMimeAddressType type);
// The decoded Subject, raw 8-bit text read as addressHeader() does.
QString subject(GMimeMessage *message);
// The same for headers that are no message object: decoded is the Subject as GMime decoded
// it, body the object whose Content-Type names the charset of the body.
QString subject(GMimeObject *headers, GMimeObject *body, const char *decoded);

QList<QByteArray> messageIds(const char *headerText);
Envelope envelope(GMimeMessage *message);

// The body as a reader sees it; defined with the rest of the text extraction.
QString bodyText(GMimeMessage *message);

QByteArray toBytes(GMimeObject *object);
} // namespace Mime::Internal
