#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// Text rules of the vCard formats shared by the reader, the writer and the value classes.
// Internal to CorvelContacts.
namespace Contacts::VCardText
{
// 3.0/4.0 escaping of one text item: backslash, comma, semicolon and line breaks.
QString escape(QStringView text);
// Undoes the 3.0/4.0 escapes; an unknown escape keeps its backslash.
QString unescape(QStringView text);
// Splits escaped text at unescaped `separator`, leaving every part escaped.
QList<QStringView> splitEscaped(QStringView text, QChar separator);

// A 2.1 value (charset already decoded) in the 3.0/4.0 escaped form. `listOrUri` says that a
// comma is a separator or part of a URI rather than plain text.
QString fromVersion21(QStringView value, bool listOrUri);
// The escaped 3.0/4.0 form as a 2.1 value; line breaks become real line breaks.
QString toVersion21(QStringView escaped);

// Lenient quoted-printable decoding: "=XX" (either case) and soft line breaks ("=\n",
// "=\r\n"); anything else is kept as it is.
QByteArray decodeQuotedPrintable(QByteArrayView data);
// Quoted-printable with soft line breaks so that no line exceeds 76 octets; the first line
// has `firstLineUsed` octets taken already. Line breaks in `data` become "=0D=0A".
QByteArray encodeQuotedPrintable(QByteArrayView data, qsizetype firstLineUsed);

// Decodes `data` in `charset`. Without a charset, or with one that is unknown or that does
// not fit the bytes, UTF-8 is tried, then Windows-1252 (which every byte sequence decodes in).
QString decode(QByteArrayView data, QStringView charset);

// Appends `line` folded at 75 octets (continuations start with one space) and CRLF; a UTF-8
// sequence is never split.
void appendFolded(QByteArray &out, QByteArrayView line);

bool isAscii(QByteArrayView data);
} // namespace Contacts::VCardText
