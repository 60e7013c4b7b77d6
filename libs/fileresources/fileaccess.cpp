/*
 * Reads, compares, writes, moves and removes single files, and makes up names for new ones. A
 * write goes to a temporary file, is flushed, gets its final name by a rename, and then the folder
 * is flushed. Failures come back as false with a translated text. The writing, moving and removing
 * functions do not look for changes by other programs themselves: a caller that wants this calls
 * checkUnchanged() first, with the state recorded from an earlier read or write.
 */
#include "fileaccess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace FileResources::FileAccess
{
namespace
{
QByteArray encoded(const QString &folder, const QString &name)
{
    return QFile::encodeName(folder + u'/' + name);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Flushes a folder's entries (a rename, a new or removed name) to disk.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: a folder that cannot be opened is skipped, and the callers are not told.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool renameNoReplace(const QByteArray &from, const QByteArray &to, int &error)
{
    // renameat2(RENAME_NOREPLACE) does it in one step where the file system supports it;
    // elsewhere a hard link refuses an existing name just as well.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    error = errno;
    // EINVAL means that the file system does not know the flag, ENOSYS that the kernel lacks the
    // call. Other errors, such as EEXIST for a taken name, are final answers, and the hard link
    // must not be tried after them.
    if (error != EINVAL && error != ENOSYS) {
        return false;
    }
    // link() also reports a taken name as EEXIST, so callers can test for one code whichever way
    // was used. Until the unlink below, the file has both names.
    if (::link(from.constData(), to.constData()) != 0) {
        error = errno;
        return false;
    }
    ::unlink(from.constData());
    return true;
}

bool fileNameIsSafe(const QString &name)
{
    // The limit counts UTF-8 bytes, not characters: 65 times "é" is 130 bytes and too long.
    if (name.isEmpty() || name.startsWith(u'.') || name.toUtf8().size() > 128) {
        return false;
    }
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format || c.isSurrogate() || c.isSpace() ||
            QStringView(u"/\\:*?\"<>|%").contains(c)) {
            return false;
        }
    }
    // Names that some file systems keep for devices or that end in a dot are avoided too.
    return !name.endsWith(u'.');
}

// The length counts hexadecimal digits, of which SHA-256 yields 64. The same identifier gives the
// same name each time.
QString hashName(const QString &uid, int length)
{
    return QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex().left(length));
}
} // namespace

std::optional<Corvel::FileState> stat(const QString &folder, const QString &name)
{
    struct ::stat info;
    if (::stat(encoded(folder, name).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    Corvel::FileState state;
    state.name = name;
    state.size = info.st_size;
    // Seconds and nanoseconds are joined in one 64-bit number: 5 s and 7 ns give 5000000007. The
    // hash stays empty, as the content is not read here.
    state.mtimeNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return state;
}

QByteArray contentHash(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

Corvel::WriteBackResult checkUnchanged(const QString &folder, const Corvel::FileState &recorded)
{
    const std::optional<Corvel::FileState> now = stat(folder, recorded.name);
    if (!now) {
        return Corvel::WriteBackResult::conflict(
            QCoreApplication::translate("FileResources", "The file %1 was removed by another program since it was read")
                .arg(folder + u'/' + recorded.name));
    }
    // Equal size and modification time count as unchanged without reading the file, which keeps
    // the usual case cheap.
    if (now->size == recorded.size && now->mtimeNs == recorded.mtimeNs) {
        return {};
    }
    // Touched, or rewritten with the same bytes: only a change of the content counts.
    QFile file(folder + u'/' + recorded.name);
    // The size is compared first, so a file of another length is a conflict without being read. A
    // file that cannot be opened counts as a conflict too.
    if (now->size == recorded.size && file.open(QIODevice::ReadOnly) && contentHash(file.readAll()) == recorded.hash) {
        return {};
    }
    return Corvel::WriteBackResult::conflict(
        QCoreApplication::translate("FileResources",
                                    "The file %1 was changed by another program since it was read; it was not "
                                    "overwritten (read the item again and repeat the change)")
            .arg(folder + u'/' + recorded.name));
}

bool writeAtomically(const QString &folder, const QString &name, const QByteArray &bytes, bool replace,
                     Corvel::FileState &written, QString &errorText, bool *exists)
{
    if (exists) {
        *exists = false;
    }
    // Hidden and without the item suffix: readers of the folder skip it.
    const QString temporaryName =
        u".%1.%2.tmp"_s.arg(name.left(64), QString::number(QRandomGenerator::global()->generate64(), 36));
    const QByteArray temporary = encoded(folder, temporaryName);
    const QByteArray target = encoded(folder, name);
    // O_EXCL makes the call fail rather than reuse a file that has this name already. The mode is
    // 0600 until the fchmod below widens it.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Takes the error number as an argument because the close and unlink calls made before it may
    // overwrite errno.
    auto fail = [&](int error) {
        errorText = QCoreApplication::translate("FileResources", "Cannot write %1: %2")
                        .arg(folder + u'/' + name, systemError(error));
        return false;
    };
    if (fd < 0) {
        return fail(errno);
    }
    // Other programs of the user read these files: the mode is what a new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    qsizetype done = 0;
    // write() may take fewer bytes than offered: of 10000 bytes it may take 4096, and the next
    // round then offers the remaining 5904 from offset 4096. An interrupted call is repeated from
    // the same offset.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.constData());
            return fail(error);
        }
        done += n;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // a file whose content was never stored.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return fail(error);
    }
    ::close(fd);
    int error = 0;
    const bool renamed =
        replace ? ::rename(temporary.constData(), target.constData()) == 0 : renameNoReplace(temporary, target, error);
    if (!renamed) {
        // rename() leaves its reason in errno, which must be fetched before the unlink, while
        // renameNoReplace() has already filled in the error.
        if (replace) {
            error = errno;
        }
        ::unlink(temporary.constData());
        if (exists) {
            *exists = error == EEXIST;
        }
        return fail(error);
    }
    syncFolder(folder);
    // The state is read back after the rename, so that it holds the size and time a later
    // checkUnchanged() will compare with. The hash is taken from the bytes in memory.
    const std::optional<Corvel::FileState> state = stat(folder, name);
    if (!state) {
        return fail(ENOENT);
    }
    written = *state;
    written.hash = contentHash(bytes);
    return true;
}

bool moveFile(const QString &fromFolder, const QString &name, const QString &toFolder, const QString &toName,
              QString &errorText, bool *exists)
{
    int error = 0;
    if (exists) {
        *exists = false;
    }
    // Neither a rename nor a hard link can cross file systems, so such a move fails with the
    // system's error and the file stays where it was.
    if (!renameNoReplace(encoded(fromFolder, name), encoded(toFolder, toName), error)) {
        if (exists) {
            *exists = error == EEXIST;
        }
        errorText = QCoreApplication::translate("FileResources", "Cannot move %1 to %2: %3")
                        .arg(fromFolder + u'/' + name, toFolder, systemError(error));
        return false;
    }
    syncFolder(toFolder);
    syncFolder(fromFolder);
    return true;
}

bool removeFile(const QString &folder, const QString &name, QString &errorText)
{
    // A file that is already gone counts as removed, so repeating a removal succeeds.
    if (::unlink(encoded(folder, name).constData()) != 0 && errno != ENOENT) {
        errorText = QCoreApplication::translate("FileResources", "Cannot remove %1: %2")
                        .arg(folder + u'/' + name, systemError(errno));
        return false;
    }
    syncFolder(folder);
    return true;
}

QString fileNameFor(const QString &uid, const QString &suffix)
{
    if (uid.isEmpty()) {
        return QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix;
    }
    const QString plain = uid + suffix;
    // The check covers the suffix as well: with ".vcf", an identifier of 124 bytes can be kept,
    // and one of 125 is hashed. "a/b" becomes 40 hexadecimal digits plus ".vcf".
    return fileNameIsSafe(plain) ? plain : hashName(uid, 40) + suffix;
}

QString alternativeFileNameFor(const QString &uid, const QString &suffix, int attempt)
{
    // The attempt number is part of the hashed text, so a caller that finds one name taken gets
    // another by raising it. The identifier itself does not appear in the name.
    return hashName(uid + QString::number(attempt), 40) + suffix;
}

bool isUtf8(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end of the bytes an error, instead of keeping it
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result is turned into a string, so this unused variable is
    // needed: without it hasError() would have nothing to report.
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text)
    return !decoder.hasError();
}
} // namespace FileResources::FileAccess
