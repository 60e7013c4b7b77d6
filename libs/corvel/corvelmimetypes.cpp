#include "corvelmimetypes_p.h"

using namespace Qt::StringLiterals;

namespace Corvel::MimeTypes
{
QString contact()
{
    return u"text/vcard"_s;
}

QString contactGroup()
{
    return u"application/x-vnd.corvel.contactgroup"_s;
}

QString event()
{
    return u"application/x-vnd.corvel.event"_s;
}

QString todo()
{
    return u"application/x-vnd.corvel.todo"_s;
}

QString journal()
{
    return u"application/x-vnd.corvel.journal"_s;
}

QString message()
{
    return u"message/rfc822"_s;
}
} // namespace Corvel::MimeTypes
