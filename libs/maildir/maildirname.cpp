/*
 * Splits a Maildir file name at its information mark, puts it together again with other flags, and
 * makes unique parts for new mails. The unique part passes through untouched, so a rename for
 * flags keeps the identity of the mail.
 */
#include "maildirname.h"

#include <mime/mimemaildir.h>

#include <QAtomicInteger>
#include <QSysInfo>

#include <algorithm>

#include <time.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Maildir
{
namespace
{
constexpr QStringView InfoMark = u":2,";

// The standard letters, the ones a flag set decides; every other letter is someone else's.
bool isStandardLetter(QChar c)
{
    return c == u'D' || c == u'F' || c == u'P' || c == u'R' || c == u'S' || c == u'T';
}

QString safeHostName()
{
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty()) {
        host = u"localhost"_s;
    }
    host.replace(u'/', u"\\057"_s);
    host.replace(u':', u"\\072"_s);
    return host;
}
} // namespace

FileName::FileName(QStringView fileName)
{
    // The last mark counts: "a:2,b:2,S" has the unique part "a:2,b" and the letter S.
    const qsizetype info = fileName.lastIndexOf(InfoMark);
    if (info < 0) {
        mUnique = fileName.toString();
        return;
    }
    mUnique = fileName.first(info).toString();
    mLetters = fileName.sliced(info + InfoMark.size()).toString();
    // Keeps "1234:2," apart from "1234": both have no letters, but toString() must give each back
    // as it was.
    mHasInfo = true;
}

Mime::MaildirFlags FileName::flags() const
{
    return Mime::maildirFlags(toString());
}

QString FileName::withFlags(Mime::MaildirFlags flags) const
{
    QString letters = Mime::maildirInfo(flags).sliced(InfoMark.size());
    // Standard letters of the old name are dropped, since flags alone decides them: "1234:2,Sa"
    // with only the flagged flag becomes "1234:2,Fa".
    for (QChar c : mLetters) {
        if (!isStandardLetter(c) && !letters.contains(c)) {
            letters.append(c);
        }
    }
    std::sort(letters.begin(), letters.end());
    return mUnique + InfoMark + letters;
}

QString FileName::toString() const
{
    return mHasInfo ? mUnique + InfoMark + mLetters : mUnique;
}

QString FileName::newUniquePart()
{
    // Two deliveries of one process in the same microsecond still differ by the counter.
    static QAtomicInteger<quint64> sCounter;
    static const QString sHost = safeHostName();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The host goes in last, so a percent sign in it cannot be taken for a place marker.
    // Nanoseconds are cut to microseconds: 5000999 gives M5000.
    return u"%1.M%2P%3Q%4.%5"_s.arg(qint64(now.tv_sec))
        .arg(qint64(now.tv_nsec / 1000))
        .arg(qint64(::getpid()))
        .arg(sCounter.fetchAndAddRelaxed(1) + 1)
        .arg(sHost);
}
} // namespace Maildir
