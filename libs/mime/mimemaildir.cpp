#include "mimemaildir.h"

using namespace Qt::StringLiterals;

namespace Mime
{
namespace
{
// In ASCII order, which is the order the letters must have in a file name.
constexpr struct
{
    char16_t letter;
    MaildirFlag flag;
} sLetters[] = {
    {u'D', MaildirFlag::Draft},   {u'F', MaildirFlag::Flagged}, {u'P', MaildirFlag::Passed},
    {u'R', MaildirFlag::Replied}, {u'S', MaildirFlag::Seen},    {u'T', MaildirFlag::Trashed},
};
} // namespace

MaildirFlags maildirFlags(QStringView fileName)
{
    // Only the last path component counts: a directory may hold ":2," too.
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const QStringView name = fileName.sliced(slash + 1);
    const qsizetype info = name.lastIndexOf(u":2,"_s);
    MaildirFlags flags;
    if (info < 0) {
        return flags;
    }
    for (QChar c : name.sliced(info + 3)) {
        for (const auto &entry : sLetters) {
            if (c == entry.letter) {
                flags |= entry.flag;
            }
        }
    }
    return flags;
}

QString maildirInfo(MaildirFlags flags)
{
    QString info = u":2,"_s;
    for (const auto &entry : sLetters) {
        if (flags.testFlag(entry.flag)) {
            info.append(QChar(entry.letter));
        }
    }
    return info;
}
} // namespace Mime
