#pragma once

#include <QByteArrayView>

namespace Mime
{
// Whether the bytes of a message stop before the message does, as a file cut off by a full
// disk, a broken copy or a stopped download leaves it. The one rule for every reader of mail
// files: a message file of its own and the last message of an mbox file.
enum class CutOff {
    None, // complete as far as can be told
    LastLine, // complete as far as can be told, but it ends in the middle of a line (no line
              // end), where many tools end a message and a cut leaves one too
    Header, // it ends inside its header block: no empty line ended it
    Multipart, // a multipart body, at any depth, ends without its closing boundary
};

// Where raw (LF or CRLF line ends; a leading mbox "From " line is allowed) stops short. Bytes
// without any header block (the first line is no header field) are a body and not cut off in
// a header. An empty message (nothing but blanks) is not looked at here: callers decide what
// nothing means to them.
CutOff cutOff(QByteArrayView raw);
} // namespace Mime
