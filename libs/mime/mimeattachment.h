#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Mime
{
// A part of a mail that a reader sees as a file rather than as text: one with an attachment
// disposition, or a leaf that is neither plain text nor HTML (an image, a PDF), or a message
// attached as a whole.
struct Attachment
{
    QString fileName; // decoded; empty when the part names none
    QByteArray mimeType; // lower case, "application/octet-stream" when unreadable
    QByteArray data; // the content with its transfer encoding undone; a message: its bytes
};
} // namespace Mime

Q_DECLARE_TYPEINFO(Mime::Attachment, Q_RELOCATABLE_TYPE);
