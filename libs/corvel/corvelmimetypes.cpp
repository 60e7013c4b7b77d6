#include "corvelmimetypes_p.h"

#include <addressee.h>
#include <calendartypes.h>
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
    return Calendar::EventMimeType;
}

QString todo()
{
    return Calendar::TodoMimeType;
}

QString journal()
{
    return Calendar::JournalMimeType;
}

bool isIncidence(const QString &mimeType)
{
    return mimeType == Calendar::EventMimeType || mimeType == Calendar::TodoMimeType ||
        mimeType == Calendar::JournalMimeType;
}

QString message()
{
    return u"message/rfc822"_s;
}
} // namespace Corvel::MimeTypes
