#include "mailcutoff.h"

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
std::optional<CutOffVerdict> judgeCutOff(Mime::CutOff cut, const QString &path, int line)
{
    switch (cut) {
    case Mime::CutOff::None:
        break;
    case Mime::CutOff::LastLine:
        // Kept rather than lost: many tools write the last line without a line end. But a
        // file cut off by a full disk or a broken copy looks the same, so the user is told.
        return CutOffVerdict{false,
                             {path, line,
                              u"warning: the file ends in the middle of this message's last line (cut off?); "
                              "the message was imported as it is"_s}};
    case Mime::CutOff::Header:
        // Never half a message: the part that is there is left out, and said so.
        return CutOffVerdict{
            true,
            {path, line, u"the file ends inside this message's header block (cut off?); the message was left out"_s}};
    case Mime::CutOff::Multipart:
        return CutOffVerdict{true,
                             {path, line,
                              u"the file ends inside this message's multipart body, before its closing boundary "
                              "(cut off?); the message was left out"_s}};
    }
    return std::nullopt;
}
} // namespace CorvelCtl
