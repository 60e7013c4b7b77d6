#pragma once

#include <QList>
#include <QString>

#include "contactgroup.h"

namespace Contacts
{
class Addressee;

// A vCard 4.0 group card (KIND:group) read as a contact group. The card names its members
// by URI; which stored contact a member is, only the store can tell, so members() gives them
// as written and the caller matches them (a reference where a stored contact matches, a
// plain entry otherwise).
class VCardGroup
{
public:
    struct Member
    {
        enum class Kind {
            Uid, // "urn:uuid:…": the UID of a contact, `value` the whole URI
            Email, // "mailto:…": `value` the address, its escapes undone
            Other, // any other URI ("sip:…", "https:…"), `value` as written
        };
        Kind kind = Kind::Other;
        QString value;

        friend bool operator==(const Member &, const Member &) = default;
    };

    // Whether the card is a group (KIND:group, in any case).
    static bool isGroup(const Addressee &card);
    // The group's name (FN) and id (UID), without members.
    static ContactGroup group(const Addressee &card);
    // The MEMBER entries in the order written; empty ones are left out.
    static QList<Member> members(const Addressee &card);
};
} // namespace Contacts
