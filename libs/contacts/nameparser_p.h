#pragma once

#include <QString>

#include <array>

namespace Contacts
{
// Reads a person's name as people write it into the five parts of the vCard N property:
// "Dr. John Q. Public, III", "Public, John Q.", "Ludwig van Beethoven". A single word
// becomes the given name. Titles, generational suffixes and name particles are known from
// short lists of common English, German and Dutch ones; everything else is a plain word.
// Internal to CorvelContacts.
class NameParser
{
public:
    // The components of N, in their vCard order.
    enum Part { FamilyName, GivenName, AdditionalName, Prefix, Suffix, PartCount };
    using Parts = std::array<QString, PartCount>;

    static Parts parse(const QString &name);

private:
    static void parseInto(const QString &text, Parts &parts);
};
} // namespace Contacts
