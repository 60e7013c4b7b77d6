/*
 * Splits a typed mailbox into name and address and joins the two again. The backslash escapes that
 * toString() adds to a quoted name are the ones unquote() removes in parse().
 */
#include "emailaddress.h"

using namespace Qt::StringLiterals;

namespace Contacts
{
namespace
{
QString unquote(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) {
        QString out;
        for (qsizetype i = 1; i + 1 < name.size(); ++i) {
            // The bound keeps the closing quote from being taken as the escaped character; a
            // backslash right before it is copied as it is.
            if (name[i] == u'\\' && i + 2 < name.size()) {
                ++i;
            }
            out += name[i];
        }
        return out.trimmed();
    }
    return name;
}
} // namespace

EmailAddress EmailAddress::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype open = trimmed.lastIndexOf(u'<');
    if (open >= 0) {
        const qsizetype close = trimmed.indexOf(u'>', open);
        // Anything after '>' means the text is not one mailbox.
        if (close < 0 || close != trimmed.size() - 1) {
            return {trimmed, {}};
        }
        // The content is not checked for an '@': "Bob <bob>" gives the address "bob", and "Bob <>"
        // an empty one.
        const QString address = trimmed.mid(open + 1, close - open - 1).trimmed();
        return {unquote(trimmed.left(open)), address};
    }
    const bool bare = !trimmed.isEmpty() && trimmed.contains(u'@') && !trimmed.startsWith(u'@') &&
        !trimmed.endsWith(u'@') && !trimmed.contains(u' ') && !trimmed.contains(u'\t');
    if (bare) {
        return {{}, trimmed};
    }
    return {trimmed, {}};
}

QString EmailAddress::toString() const
{
    if (address.isEmpty()) {
        return {};
    }
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty()) {
        return address;
    }
    static const QString specials = u"()<>[]:;@\\,\""_s;
    bool needsQuotes = false;
    for (const QChar c : trimmedName) {
        if (specials.contains(c)) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes) {
        return trimmedName + u" <"_s + address + u'>';
    }
    QString quoted;
    // The 8 leaves room for the two quotes and a few escapes; it is no limit.
    quoted.reserve(trimmedName.size() + 8);
    quoted += u'"';
    for (const QChar c : trimmedName) {
        if (c == u'"' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
    }
    quoted += u'"';
    return quoted + u" <"_s + address + u'>';
}
} // namespace Contacts
