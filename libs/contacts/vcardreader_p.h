#pragma once

#include "vcardconverter.h"

namespace Contacts
{
// The parser behind VCardConverter::parse(). Internal to CorvelContacts.
class VCardReader
{
public:
    explicit VCardReader(const VCardConverter::Limits &limits);

    VCardConverter::ParseResult read(const QByteArray &data) const;

private:
    VCardConverter::Limits mLimits;
};
} // namespace Contacts
