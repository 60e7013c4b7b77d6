/*
 * Wraps the POSIX directory calls for the rest of the library. readDirectory() gathers and sorts
 * the entries, asking for a stat only where the type alone is not enough, and
 * missingMaildirParts() checks for the three subdirectories. Names travel as raw bytes until
 * decodeName() has shown that they survive the way to QString and back.
 */
#include "maildirfs_p.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Maildir::Internal
{
namespace
{
// The file type bits of a directory entry's type; 0 when the file system does not say.
mode_t typeBits(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return S_IFREG;
    case DT_DIR:
        return S_IFDIR;
    case DT_LNK:
        return S_IFLNK;
    case DT_FIFO:
        return S_IFIFO;
    case DT_SOCK:
        return S_IFSOCK;
    case DT_CHR:
        return S_IFCHR;
    case DT_BLK:
        return S_IFBLK;
    default:
        return 0;
    }
}
} // namespace

bool readDirectory(const QByteArray &path, QList<DirEntry> *entries, bool typeOnly)
{
    entries->clear();
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // From here on the stream owns the descriptor and closedir() closes it; only when this call
    // fails must it be closed by hand.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        // close() may overwrite errno, which the caller reads for its message.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        DirEntry item;
        item.name = QByteArray(entry->d_name);
        // The assignment is part of the test: a known type is stored and ends the work for this
        // entry, while 0 falls through to the stat below.
        if (typeOnly && (item.st.st_mode = typeBits(entry->d_type)) != 0) {
            entries->append(std::move(item));
            continue;
        }
        // Looked up relative to the open directory, and without following links, so a link is
        // reported as a link and not as its target.
        if (::fstatat(fd, entry->d_name, &item.st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Gone between readdir and stat: a rename by another program in progress.
            continue;
        }
        entries->append(std::move(item));
    }
    ::closedir(dir);
    // readdir() gives no fixed order; sorting by bytes makes the choice among duplicates the same
    // on each run.
    std::sort(entries->begin(), entries->end(), [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    return true;
}

QStringList missingMaildirParts(const QByteArray &path)
{
    QStringList missing;
    for (const char *part : {"cur", "new", "tmp"}) {
        struct stat st = {};
        const QByteArray full = path + '/' + part;
        // lstat() does not follow links, so a "cur" that is a symbolic link counts as missing.
        if (::lstat(full.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            missing.append(QString::fromLatin1(part));
        }
    }
    return missing;
}

QByteArray encodePath(const QString &path)
{
    return QFile::encodeName(path);
}

bool decodeName(const QByteArray &name, QString *decoded)
{
    *decoded = QString::fromUtf8(name);
    // Invalid bytes decode to the replacement character, which encodes differently: a lone 0xFF
    // comes back as three bytes, so the comparison fails.
    return decoded->toUtf8() == name;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace Maildir::Internal
