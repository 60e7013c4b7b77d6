#pragma once

#include "vcardconverter.h"

namespace Contacts
{
class VCardProperty;

// The serialiser behind VCardConverter::createVCard(). Internal to CorvelContacts.
class VCardWriter
{
public:
    explicit VCardWriter(VCardConverter::Version version);

    void write(QByteArray &out, const Addressee &addressee) const;

private:
    void writeProperty(QByteArray &out, const VCardProperty &property) const;

    VCardConverter::Version mVersion;
};
} // namespace Contacts
