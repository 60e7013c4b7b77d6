/*
 * Thin entry points over the reader and the writer: reading hands the stored limits to a fresh
 * VCardReader, and the narrower parse calls build on parse(), dropping its errors. Writing appends
 * each card to one byte array.
 */
#include "vcardconverter.h"

#include "vcardreader_p.h"
#include "vcardwriter_p.h"

namespace Contacts
{
VCardConverter::VCardConverter() = default;

VCardConverter::Limits VCardConverter::limits() const
{
    return mLimits;
}

void VCardConverter::setLimits(const Limits &limits)
{
    mLimits = limits;
}

VCardConverter::ParseResult VCardConverter::parse(const QByteArray &data) const
{
    return VCardReader(mLimits).read(data);
}

QList<Addressee> VCardConverter::parseVCards(const QByteArray &data) const
{
    return parse(data).addressees;
}

// Parses the whole input even though one card is kept; a broken first card is skipped and the next
// good one returned.
Addressee VCardConverter::parseVCard(const QByteArray &data) const
{
    const QList<Addressee> addressees = parseVCards(data);
    return addressees.isEmpty() ? Addressee() : addressees.first();
}

QByteArray VCardConverter::createVCard(const Addressee &addressee, Version version) const
{
    QByteArray out;
    VCardWriter(version).write(out, addressee);
    return out;
}

QByteArray VCardConverter::createVCards(const QList<Addressee> &addressees, Version version) const
{
    QByteArray out;
    const VCardWriter writer(version);
    for (const Addressee &addressee : addressees) {
        writer.write(out, addressee);
    }
    return out;
}
} // namespace Contacts
