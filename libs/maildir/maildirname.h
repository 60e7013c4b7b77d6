#pragma once

#include <mime/mimeenums.h>

#include <QString>
#include <QStringView>

namespace Maildir
{
// A Maildir file name taken apart: the unique part that names the mail for its whole life,
// and the information part after ":2," whose letters are its flags ("1234.M5P6.host:2,FRS").
// Another program may add letters of its own (lower-case keywords, say); they are kept as
// they are and written back in order with the standard ones.
class FileName
{
public:
    FileName() = default;
    explicit FileName(QStringView fileName);

    // The name without its information part; what a rename for new flags leaves alone.
    QString uniquePart() const { return mUnique; }
    // Whether the name carries ":2,": a mail in new/ has none, one in cur/ should have one.
    bool hasInfo() const { return mHasInfo; }
    // Every letter after ":2,", in the order the name has them.
    QString infoLetters() const { return mLetters; }
    // The standard flags among those letters.
    Mime::MaildirFlags flags() const;

    // The name for a mail in cur/ with these standard flags and this name's other letters,
    // all in ASCII order and each once, as readers expect ("1234:2,FSa").
    QString withFlags(Mime::MaildirFlags flags) const;
    // The name as it was given.
    QString toString() const;

    // A unique part for a new delivery, made as the Maildir convention asks: the time, the
    // microseconds and process id and a counter of this process, and the host name with "/"
    // and ":" written as \057 and \072.
    static QString newUniquePart();

private:
    QString mUnique;
    QString mLetters;
    bool mHasInfo = false;
};
} // namespace Maildir
