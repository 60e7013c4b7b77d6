#pragma once

#include <QByteArrayView>
#include <QString>

namespace Mime
{
class Message;

// The text of a mail's body for "contains" searches: the parts of Message::bodyText() (plain
// parts decoded to Unicode, HTML reduced to text, attachments left out) with every run of white
// space, line breaks included, as one blank, so that a phrase is found across line wraps.
// The envelope (subject, addresses) is not part of it; index it from Envelope.
QString searchableText(const Message &message);
// The same for raw bytes, parsed on the way.
QString searchableText(QByteArrayView raw);
} // namespace Mime
