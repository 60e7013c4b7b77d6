#pragma once

#include <QString>

namespace Contacts
{
// A mailbox as people type it: "Name <address>" or a bare address.
//
// This is the simple form used for group members and contact e-mail entries; quoted names
// are unquoted, but comments and encoded words are not decoded (that is the MIME layer's job).
struct EmailAddress
{
    QString name;
    QString address;

    // Splits `text`. The address is what stands between the angle brackets (with nothing but
    // white space after the closing one), or the whole text when it is a bare address (one
    // word holding an '@'). When neither applies the address is empty and the name is the
    // text, trimmed.
    static EmailAddress parse(const QString &text);

    // "Name <address>", quoting the name where it holds characters special in a mailbox; the
    // bare address when the name is empty; empty when the address is.
    QString toString() const;

    bool isValid() const { return !address.isEmpty(); }

    friend bool operator==(const EmailAddress &, const EmailAddress &) = default;
};
} // namespace Contacts
