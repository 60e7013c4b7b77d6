#include "mimemailbox.h"

#include "mimegmime_p.h"
#include "mimelibrary.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace Mime
{
namespace
{
// Characters that would split or end the name when the pretty form is read back as an address
// list. A dot is left out on purpose: "John Q. Public <john@example.org>" reads back fine and
// is what people expect to see.
bool needsQuotes(QStringView name)
{
    for (QChar c : name) {
        switch (c.unicode()) {
        case u',':
        case u';':
        case u'<':
        case u'>':
        case u'"':
        case u'@':
        case u':':
        case u'(':
        case u')':
        case u'[':
        case u']':
        case u'\\':
            return true;
        default:
            break;
        }
    }
    return false;
}
} // namespace

QString Mailbox::displayName() const
{
    return name.isEmpty() ? address : name;
}

QString Mailbox::prettyAddress() const
{
    if (address.isEmpty()) {
        return name;
    }
    if (name.isEmpty()) {
        return address;
    }
    if (!needsQuotes(name)) {
        return name + u" <"_s + address + u'>';
    }
    QString quoted = name;
    quoted.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
    return u'"' + quoted + u"\" <"_s + address + u'>';
}

QList<Mailbox> Mailbox::listFromString(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.trimmed().isEmpty()) {
        return {};
    }
    initialize();
    InternetAddressList *list = internet_address_list_parse(Internal::parserOptions(), utf8.constData());
    QList<Mailbox> result = Internal::mailboxes(list, utf8.constData());
    if (list) {
        g_object_unref(list);
    }
    return result;
}

QString prettyAddresses(const QList<Mailbox> &mailboxes)
{
    QStringList parts;
    parts.reserve(mailboxes.size());
    for (const Mailbox &mailbox : mailboxes) {
        if (!mailbox.isEmpty()) {
            parts.append(mailbox.prettyAddress());
        }
    }
    return parts.join(u", "_s);
}
} // namespace Mime
