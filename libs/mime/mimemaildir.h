#pragma once

#include "mimeenums.h"

#include <QString>
#include <QStringView>

namespace Mime
{
// The flags in the information part of a Maildir file name ("1234.host:2,FRS"); a path is fine.
// Letters other than the standard ones (lower-case keyword letters, say) are ignored, and a name
// without a ":2," part has no flags.
MaildirFlags maildirFlags(QStringView fileName);

// The information part for the flags, ":2," and the letters in ASCII order (":2,FRS"), as a
// file name in cur/ ends.
QString maildirInfo(MaildirFlags flags);
} // namespace Mime
