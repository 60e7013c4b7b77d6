#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include "addressee.h"

namespace Contacts
{
// Reads and writes vCard 2.1, 3.0 and 4.0.
//
// Reading is lenient where real files are sloppy (bare 2.1 parameters in any version,
// QUOTED-PRINTABLE and CHARSET outside 2.1, lower-case names, blank lines, '#' comment lines,
// backslash-continued 2.1 values, base64 not closed by a blank line, unknown charsets) and
// strict where guessing would corrupt data: a card with a line that is no property, one that
// never ends, or one beyond the limits below is reported as an error with its line number
// and none of it is returned. The other cards of the same input still are. A card nested in
// another (2.1 AGENT style) is returned as a card of its own, after its parent.
class VCardConverter
{
    Q_GADGET
public:
    enum class Version {
        V2_1,
        V3_0,
        V4_0,
    };
    Q_ENUM(Version)

    // Bounds on untrusted input; a card that exceeds one is an error.
    struct Limits
    {
        qsizetype maxLineBytes = 16 * 1024 * 1024; // one unfolded property
        qsizetype maxPropertiesPerCard = 10000;
    };

    struct ParseError
    {
        int line = 0; // where the fault is (1-based)
        int cardLine = 0; // where the card began
        QString message;
    };

    struct ParseResult
    {
        QList<Addressee> addressees; // in the order the cards begin
        QList<ParseError> errors;
    };

    VCardConverter();

    Limits limits() const;
    void setLimits(const Limits &limits);

    // Every card of `data` (any version, CRLF or LF, with or without BOM, UTF-8 or UTF-16).
    ParseResult parse(const QByteArray &data) const;
    // The good cards only.
    QList<Addressee> parseVCards(const QByteArray &data) const;
    // The first good card, or an empty contact.
    Addressee parseVCard(const QByteArray &data) const;

    // One card, CRLF line ends, folded at 75 octets. 2.1 output uses UTF-8 with
    // QUOTED-PRINTABLE where a value needs it.
    QByteArray createVCard(const Addressee &addressee, Version version = Version::V3_0) const;
    QByteArray createVCards(const QList<Addressee> &addressees, Version version = Version::V3_0) const;

private:
    Limits mLimits;
};
} // namespace Contacts
