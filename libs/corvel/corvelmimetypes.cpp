#include "corvelmimetypes_p.h"

#include <addressee.h>
#include <contactgroup.h>

using namespace Qt::StringLiterals;

namespace Corvel::MimeTypes
{
QString contact()
{
    return Contacts::Addressee::mimeType();
}

QString contactGroup()
{
    return Contacts::ContactGroup::mimeType();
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
