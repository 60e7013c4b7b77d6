/*
 * Lists the mails of one Maildir folder without opening them and offers a quick test of whether
 * bytes look like a mail. Listing::scan() walks new/ and then cur/ through
 * Internal::readDirectory(), turns each usable entry into a FileState and records the others as
 * problems. One table of unique parts spans both directories, so a mail is listed once even when
 * it lies in both.
 */
#include "maildirfile.h"

#include "maildirfs_p.h"
#include "maildirname.h"

#include <QCoreApplication>
#include <QHash>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace Maildir
{
namespace
{
qint64 mtimeNs(const struct stat &st)
{
    // Widened to 64 bits before multiplying, as the product does not fit 32 bits: 2 s and 5 ns
    // give 2000000005.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

// A header block starts with a field: a name of printable characters other than the colon,
// then a colon. An mbox "From " line in front of it is a leftover some programs keep.
bool startsWithHeaderBlock(QByteArrayView data)
{
    if (data.startsWith("From ")) {
        const qsizetype end = data.indexOf('\n');
        if (end < 0) {
            return false;
        }
        data = data.sliced(end + 1);
    }
    qsizetype i = 0;
    // Stops at a blank, a control character, a byte outside ASCII or the colon. "Subject: hi"
    // stops at index 7 on the colon and passes; "Hello world" stops on the blank and fails; ": x"
    // fails because the name is empty.
    while (i < data.size() && data[i] > 32 && data[i] < 127 && data[i] != ':') {
        ++i;
    }
    return i > 0 && i < data.size() && data[i] == ':';
}

QString FileState::relativePath() const
{
    return (location == Location::New ? u"new/"_s : u"cur/"_s) + fileName;
}

QString FileState::uniquePart() const
{
    return FileName(fileName).uniquePart();
}

Listing Listing::scan(const QString &folderPath, Detail detail)
{
    Listing listing;
    QHash<QString, QString> seen; // unique part -> relative path kept
    // The order decides which duplicate stays: with new/1.a and cur/1.a:2,S the file in new/ is
    // listed and the one in cur/ becomes a problem.
    for (Location location : {Location::New, Location::Cur}) {
        const QString sub = location == Location::New ? u"new"_s : u"cur"_s;
        const QString dirPath = folderPath + u'/' + sub;
        QList<Internal::DirEntry> entries;
        if (!Internal::readDirectory(Internal::encodePath(dirPath), &entries, detail == Detail::NamesOnly)) {
            listing.error = QCoreApplication::translate("Maildir::Listing", "The folder %1 cannot be read: %2")
                                .arg(dirPath, Internal::errnoText(errno));
            // Drops what new/ already gave when cur/ fails, so that half a folder is not taken for
            // the whole; the problems found so far stay.
            listing.files.clear();
            return listing;
        }
        listing.files.reserve(listing.files.size() + entries.size());
        for (const Internal::DirEntry &entry : std::as_const(entries)) {
            if (entry.name.startsWith('.')) {
                continue;
            }
            // For messages only. Invalid bytes show up as replacement characters here, while the
            // name that is stored goes through decodeName() below.
            const QString path = dirPath + u'/' + QString::fromUtf8(entry.name);
            if (S_ISLNK(entry.st.st_mode)) {
                listing.problems.append(
                    {path, QCoreApplication::translate("Maildir::Listing", "a symbolic link; not followed")});
                continue;
            }
            if (!S_ISREG(entry.st.st_mode)) {
                listing.problems.append(
                    {path, QCoreApplication::translate("Maildir::Listing", "not a regular file; left out")});
                continue;
            }
            FileState file;
            if (!Internal::decodeName(entry.name, &file.fileName)) {
                listing.problems.append(
                    {path,
                     QCoreApplication::translate("Maildir::Listing", "the file name is not valid UTF-8; left out")});
                continue;
            }
            file.location = location;
            // With NamesOnly the size stays -1 and the time 0, even for an entry that
            // readDirectory() had to stat, so sameFile() tells nothing about such entries.
            if (detail == Detail::State) {
                file.size = entry.st.st_size;
                file.mtimeNs = mtimeNs(entry.st);
            }
            const QString unique = file.uniquePart();
            const auto kept = seen.constFind(unique);
            if (kept != seen.cend()) {
                listing.problems.append(
                    {path,
                     QCoreApplication::translate("Maildir::Listing", "the same mail as %1 (one unique name); left out")
                         .arg(*kept)});
                continue;
            }
            seen.insert(unique, file.relativePath());
            listing.files.append(std::move(file));
        }
    }
    return listing;
}

} // namespace Maildir
