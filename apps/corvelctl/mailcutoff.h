#pragma once

#include "importer.h"

#include <mime/mimecutoff.h>

#include <optional>

namespace CorvelCtl
{
// What an import makes of a mail whose file stops short of it (Mime::cutOff()), the same for
// a message file and for the last message of an mbox file: one cut off in its header block or
// multipart body is left out, one that only ends in the middle of its last line is stored as
// it is with a warning. `line` is where the message starts in the file.
struct CutOffVerdict
{
    bool leftOut = false;
    ImportProblem problem;
};

// Nothing for a message that is complete as far as can be told.
std::optional<CutOffVerdict> judgeCutOff(Mime::CutOff cut, const QString &path, int line);
} // namespace CorvelCtl
