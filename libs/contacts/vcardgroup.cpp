/*
 * Reads a group card through the contact's own accessors and properties, without changing it.
 * group() and members() do not check the kind themselves, so isGroup() has to be asked first.
 */
#include "vcardgroup.h"

#include "addressee.h"
#include "vcardproperty.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace Contacts
{
bool VCardGroup::isGroup(const Addressee &card)
{
    return card.customText(u"KIND"_s).trimmed().compare(u"group"_s, Qt::CaseInsensitive) == 0;
}

ContactGroup VCardGroup::group(const Addressee &card)
{
    ContactGroup group(card.realName());
    group.setId(card.uid());
    return group;
}

QList<VCardGroup::Member> VCardGroup::members(const Addressee &card)
{
    QList<Member> members;
    for (const VCardProperty &property : card.properties(u"MEMBER"_s)) {
        const QString uri = property.text().trimmed();
        if (uri.isEmpty()) {
            continue;
        }
        if (uri.startsWith(u"urn:uuid:"_s, Qt::CaseInsensitive)) {
            members.append({Member::Kind::Uid, uri});
        } else if (uri.startsWith(u"mailto:"_s, Qt::CaseInsensitive)) {
            // RFC 6068: the address may be percent-encoded and followed by header fields.
            const QString address = uri.mid(7).section(u'?', 0, 0);
            // The cut at '?' came before the decoding, so an escaped "%3F" in the address survives
            // as a '?' instead of cutting it short.
            members.append({Member::Kind::Email, QUrl::fromPercentEncoding(address.toUtf8()).trimmed()});
        } else {
            members.append({Member::Kind::Other, uri});
        }
    }
    return members;
}
} // namespace Contacts
