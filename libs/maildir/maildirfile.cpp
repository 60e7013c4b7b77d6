#include "maildirfile.h"

#include "maildirfs_p.h"
#include "maildirname.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Maildir
{
namespace
{
qint64 mtimeNs(const struct stat &st)
{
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
    for (Location location : {Location::New, Location::Cur}) {
        const QString sub = location == Location::New ? u"new"_s : u"cur"_s;
        const QString dirPath = folderPath + u'/' + sub;
        QList<Internal::DirEntry> entries;
        if (!Internal::readDirectory(Internal::encodePath(dirPath), &entries, detail == Detail::NamesOnly)) {
            listing.error = QCoreApplication::translate("Maildir::Listing", "The folder %1 cannot be read: %2")
                                .arg(dirPath, Internal::errnoText(errno));
            listing.files.clear();
            return listing;
        }
        listing.files.reserve(listing.files.size() + entries.size());
        for (const Internal::DirEntry &entry : std::as_const(entries)) {
            if (entry.name.startsWith('.')) {
                continue;
            }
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

MailContent MailContent::read(const QString &folderPath, const FileState &file, qint64 maxBytes)
{
    MailContent content;
    content.state = file;
    const QString path = folderPath + u'/' + file.relativePath();
    const QByteArray bytes = Internal::encodePath(path);
    // O_NOFOLLOW: a file that became a link since it was listed is still not followed.
    int fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOATIME);
    if (fd < 0 && errno == EPERM) {
        // O_NOATIME is only for the file's owner.
        fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        const int error = errno;
        content.status = error == ENOENT ? Status::Gone : error == ELOOP ? Status::NotAFile : Status::Unreadable;
        content.errorString = content.status == Status::Gone
            ? QCoreApplication::translate("Maildir::MailContent", "the file is gone (renamed or removed)")
            : content.status == Status::NotAFile
            ? QCoreApplication::translate("Maildir::MailContent", "a symbolic link; not followed")
            : Internal::errnoText(error);
        return content;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        content.status = Status::NotAFile;
        content.errorString = QCoreApplication::translate("Maildir::MailContent", "not a regular file");
        return content;
    }
    content.state.size = st.st_size;
    content.state.mtimeNs = mtimeNs(st);
    if (st.st_size > maxBytes) {
        ::close(fd);
        content.status = Status::TooLarge;
        content.errorString =
            QCoreApplication::translate("Maildir::MailContent",
                                        "%1 bytes, more than the %2 bytes a mail may have here; not read")
                .arg(st.st_size)
                .arg(maxBytes);
        return content;
    }
    content.data.resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < content.data.size()) {
        const ssize_t got = ::read(fd, content.data.data() + done, size_t(content.data.size() - done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            content.status = Status::Unreadable;
            content.errorString = Internal::errnoText(error);
            content.data.clear();
            return content;
        }
        if (got == 0) {
            // Shorter than when it was stat'ed: another program cut it; take what is there.
            break;
        }
        done += got;
    }
    ::close(fd);
    content.data.truncate(done);
    content.state.size = done;
    if (content.data.trimmed().isEmpty()) {
        content.status = Status::Empty;
        content.errorString = QCoreApplication::translate("Maildir::MailContent", "the file is empty");
        content.data.clear();
        return content;
    }
    if (!startsWithHeaderBlock(content.data)) {
        content.status = Status::NoHeader;
        content.errorString = QCoreApplication::translate("Maildir::MailContent", "no header block: not a mail");
        content.data.clear();
        return content;
    }
    content.state.hash = QCryptographicHash::hash(content.data, QCryptographicHash::Sha256);
    return content;
}
} // namespace Maildir
