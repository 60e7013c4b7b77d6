#include "corvelmimetypes_p.h"

#include <addressee.h>
#include <calendartypes.h>
#include <contactgroup.h>
#include <mimemessage.h>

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
    return QString::fromLatin1(Mime::Message::mimeType());
}
} // namespace Corvel::MimeTypes
