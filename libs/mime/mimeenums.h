#pragma once

#include <QFlags>
#include <QObject>

namespace Mime
{
Q_NAMESPACE

// The Content-Transfer-Encoding of a body part.
enum class TransferEncoding {
    Default, // no Content-Transfer-Encoding header: 7bit by the rules
    SevenBit,
    EightBit,
    Binary,
    Base64,
    QuotedPrintable,
    UuEncode,
};
Q_ENUM_NS(TransferEncoding)

// The standard flags of a Maildir file name's ":2," information part.
enum class MaildirFlag {
    Seen = 0x01, // S
    Replied = 0x02, // R
    Flagged = 0x04, // F
    Trashed = 0x08, // T
    Draft = 0x10, // D
    Passed = 0x20, // P (forwarded, bounced or resent)
};
Q_DECLARE_FLAGS(MaildirFlags, MaildirFlag)
Q_FLAG_NS(MaildirFlags)
} // namespace Mime

Q_DECLARE_OPERATORS_FOR_FLAGS(Mime::MaildirFlags)
