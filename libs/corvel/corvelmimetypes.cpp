/*
 * Takes each content type from the model library that defines it, so the store compares and sets
 * the same strings the models use.
 */
#include "corvelmimetypes_p.h"

#include <calendar/calendartypes.h>
#include <contacts/addressee.h>
#include <contacts/contactgroup.h>
#include <mime/mimemessage.h>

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

// The comparison is exact and case-sensitive, so a differently cased spelling of a type does not
// match.
bool isIncidence(const QString &mimeType)
{
    return mimeType == Calendar::EventMimeType || mimeType == Calendar::TodoMimeType ||
        mimeType == Calendar::JournalMimeType;
}

QString message()
{
    // Unlike the others, this converts from Latin-1, building a new string on each call.
    return QString::fromLatin1(Mime::Message::mimeType());
}
} // namespace Corvel::MimeTypes
