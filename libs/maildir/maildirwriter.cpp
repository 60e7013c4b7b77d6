/*
 * Adds, renames, moves, replaces and removes mail files through POSIX calls. Every operation on an
 * existing mail starts with checkRecorded(), whose successful result already carries the recorded
 * state for the caller to return or update. New content goes through deliverAs(), which chains
 * temporary file, rename, directory sync, stat and hash, while flag changes and moves within one
 * file system only rename. No state is kept between calls, so a caller has to pass on the
 * FileState of the last result; an outdated one is reported as a conflict.
 */
#include "maildirwriter.h"

#include "maildirfs_p.h"
#include "maildirname.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Maildir::Writer
{
namespace
{
// The context has to equal the one given to QT_TRANSLATE_NOOP below, or the texts marked there
// would not be found at run time.
QString tr(const char *text)
{
    return QCoreApplication::translate("Maildir::Writer", text);
}

WriteResult failure(WriteResult::Error error, const QString &text)
{
    WriteResult result;
    result.error = error;
    result.errorString = text;
    return result;
}

// text (untranslated, from QT_TRANSLATE_NOOP) has %1 for the path and %2 for the system's reason.
WriteResult systemFailure(const char *text, const QString &path, int error)
{
    // Both values go into one arg() call, so a "%2" inside the path is not taken for the
    // placeholder of the reason.
    return failure(WriteResult::Error::Failed, tr(text).arg(path, Internal::errnoText(error)));
}

QString locationDir(Location location)
{
    return location == Location::New ? u"new"_s : u"cur"_s;
}

// Widened to 64 bits before multiplying: 5 s and 7 ns give 5000000007.
qint64 mtimeNs(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The file at the recorded place is still the one recorded; else a conflict saying what changed.
WriteResult checkRecorded(const QString &folderPath, const FileState &recorded)
{
    const QString path = folderPath + u'/' + recorded.relativePath();
    struct stat st = {};
    if (::lstat(Internal::encodePath(path).constData(), &st) != 0) {
        if (errno == ENOENT) {
            return failure(WriteResult::Error::Conflict,
                           tr("The mail file %1 was renamed or removed by another program").arg(path));
        }
        return systemFailure(QT_TRANSLATE_NOOP("Maildir::Writer", "Cannot read %1: %2"), path, errno);
    }
    // lstat() does not follow links, so a symbolic link under the recorded name fails the
    // regular-file test. Size and time stand in for the content here; the recorded hash is not
    // compared, which spares reading the file.
    if (!S_ISREG(st.st_mode) || st.st_size != recorded.size || mtimeNs(st) != recorded.mtimeNs) {
        return failure(WriteResult::Error::Conflict, tr("The mail file %1 was changed by another program").arg(path));
    }
    WriteResult ok;
    ok.state = recorded;
    return ok;
}

// Makes a rename or a new file in that directory survive a crash of the machine.
void syncDirectory(const QString &dirPath)
{
    // Best effort: the change in the directory is already made when this runs, so a directory that
    // cannot be opened is passed over without an error.
    const int fd = ::open(Internal::encodePath(dirPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// rename() that fails with EEXIST instead of replacing a file of the new name.
bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = Internal::encodePath(from);
    const QByteArray target = Internal::encodePath(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only these two codes lead to the fallback. Others, such as EEXIST or EXDEV, stay in errno
    // for the caller; move() depends on seeing EXDEV.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without that flag: link() refuses an existing name just as well.
    if (::link(source.constData(), target.constData()) != 0) {
        return false;
    }
    ::unlink(source.constData());
    return true;
}

// Fills in size and time of a file just written or renamed.
bool statInto(const QString &path, FileState *state)
{
    struct stat st = {};
    if (::lstat(Internal::encodePath(path).constData(), &st) != 0) {
        return false;
    }
    state->size = st.st_size;
    state->mtimeNs = mtimeNs(st);
    return true;
}

// Writes raw to tmp/<unique> and syncs it; the path, or an empty one with *result set.
QString writeTemporary(const QString &folderPath, const QString &unique, const QByteArray &raw, WriteResult *result)
{
    const QString path = folderPath + u"/tmp/"_s + unique;
    const QByteArray bytes = Internal::encodePath(path);
    // O_EXCL makes an existing name an error instead of writing into another program's file; mode
    // 0600 keeps the mail readable by its owner only.
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *result = systemFailure(QT_TRANSLATE_NOOP("Maildir::Writer", "Cannot create %1: %2"), path, errno);
        return {};
    }
    qsizetype done = 0;
    while (done < raw.size()) {
        // write() may take fewer bytes than offered: if 4096 of 10000 are taken, the next round
        // offers the remaining 5904 from offset 4096. Empty content skips the loop and leaves an
        // empty file.
        const ssize_t wrote = ::write(fd, raw.constData() + done, size_t(raw.size() - done));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0) {
            *result = systemFailure(QT_TRANSLATE_NOOP("Maildir::Writer", "Cannot write %1: %2"), path, errno);
            ::close(fd);
            ::unlink(bytes.constData());
            return {};
        }
        done += wrote;
    }
    // Synced before the caller renames it, so that a crash cannot leave a delivered name with
    // incomplete content. close() is checked too, since some file systems report a write error
    // only there.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        *result = systemFailure(QT_TRANSLATE_NOOP("Maildir::Writer", "Cannot write %1: %2"), path, errno);
        ::unlink(bytes.constData());
        return {};
    }
    return path;
}

// Delivers raw under that file name into new/ or cur/ of the folder.
WriteResult deliverAs(const QString &folderPath, const QByteArray &raw, Location location, const QString &fileName)
{
    WriteResult result;
    // The name in tmp/ is the unique part alone; flag letters appear only with the final name.
    const QString temporary = writeTemporary(folderPath, FileName(fileName).uniquePart(), raw, &result);
    if (temporary.isEmpty()) {
        return result;
    }
    result.state.location = location;
    result.state.fileName = fileName;
    const QString target = folderPath + u'/' + result.state.relativePath();
    if (!renameNoReplace(temporary, target)) {
        // Saved first, because the unlink() below may overwrite errno.
        const int error = errno;
        ::unlink(Internal::encodePath(temporary).constData());
        return systemFailure(QT_TRANSLATE_NOOP("Maildir::Writer", "Cannot deliver %1: %2"), target, error);
    }
    syncDirectory(folderPath + u'/' + locationDir(location));
    // Taken from the file under its final name, so that a later checkRecorded() compares against
    // these very values.
    statInto(target, &result.state);
    result.state.hash = QCryptographicHash::hash(raw, QCryptographicHash::Sha256);
    return result;
}

// A new file's place and name for those flags: new/ without any, cur/ with them.
std::pair<Location, QString> placeFor(const QString &unique, Mime::MaildirFlags flags)
{
    if (!flags) {
        return {Location::New, unique};
    }
    return {Location::Cur, FileName(unique).withFlags(flags)};
}
} // namespace

WriteResult deliver(const QString &folderPath, const QByteArray &raw, Mime::MaildirFlags flags)
{
    const auto [location, name] = placeFor(FileName::newUniquePart(), flags);
    return deliverAs(folderPath, raw, location, name);
}

WriteResult setFlags(const QString &folderPath, const FileState &recorded, Mime::MaildirFlags flags)
{
    // On success this holds the recorded state, which the two early returns below hand back
    // unchanged.
    WriteResult result = checkRecorded(folderPath, recorded);
    if (!result.isOk()) {
        return result;
    }
    const FileName name(recorded.fileName);
    FileState target = recorded;
    // A mail in new/ whose name still has info letters does not stop here, even without flags: it
    // goes on to cur/ under its new name.
    if (recorded.location == Location::New && !flags && name.infoLetters().isEmpty()) {
        return result;
    }
    target.location = Location::Cur;
    target.fileName = name.withFlags(flags);
    // Needed, not just quicker: a rename to its own name would fail with EEXIST, as the target
    // exists.
    if (target.location == recorded.location && target.fileName == recorded.fileName) {
        return result;
    }
    const QString from = folderPath + u'/' + recorded.relativePath();
    const QString to = folderPath + u'/' + target.relativePath();
    if (!renameNoReplace(from, to)) {
        return systemFailure(QT_TRANSLATE_NOOP("Maildir::Writer", "Cannot rename %1: %2"), from, errno);
    }
    syncDirectory(folderPath + u"/cur"_s);
    // A move out of new/ changes two directories, and each needs its own sync.
    if (recorded.location == Location::New) {
        syncDirectory(folderPath + u"/new"_s);
    }
    // Refreshes size and time only; the hash copied from the recorded state still holds, as a
    // rename leaves the content alone.
    statInto(to, &target);
    result.state = target;
    return result;
}

WriteResult move(const QString &fromFolder, const FileState &recorded, const QString &toFolder)
{
    WriteResult result = checkRecorded(fromFolder, recorded);
    if (!result.isOk()) {
        return result;
    }
    static const QRegularExpression sServerNumber(u",U=[0-9]+"_s);
    const FileName name(recorded.fileName);
    QString unique = name.uniquePart();
    // A unique part "12.host,U=45" becomes "12.host"; one without such a number stays as it is.
    unique.remove(sServerNumber);
    FileState target = recorded;
    // A name that has an info part keeps it even without letters, ending in ":2,".
    target.fileName = name.hasInfo() ? unique + u":2,"_s + name.infoLetters() : unique;
    const QString from = fromFolder + u'/' + recorded.relativePath();
    const QString to = toFolder + u'/' + target.relativePath();
    if (renameNoReplace(from, to)) {
        syncDirectory(toFolder + u'/' + locationDir(target.location));
        syncDirectory(fromFolder + u'/' + locationDir(recorded.location));
        statInto(to, &target);
        result.state = target;
        return result;
    }
    // errno is still that of the failed rename. EXDEV alone leads to copying; a name already taken
    // in the target folder, for example, ends here.
    if (errno != EXDEV) {
        return systemFailure(QT_TRANSLATE_NOOP("Maildir::Writer", "Cannot move %1: %2"), from, errno);
    }
    // The folders lie on two file systems: a copy delivered there, then the old file removed.
    QFile file(from);
    if (!file.open(QIODevice::ReadOnly)) {
        return failure(WriteResult::Error::Failed, tr("Cannot read %1: %2").arg(from, file.errorString()));
    }
    const QByteArray raw = file.readAll();
    // The temporary file is created in the target folder, so its final rename does not have to
    // cross file systems again. The result's state is built anew, hash included.
    result = deliverAs(toFolder, raw, target.location, target.fileName);
    if (result.isOk() && ::unlink(Internal::encodePath(from).constData()) != 0) {
        return systemFailure(QT_TRANSLATE_NOOP("Maildir::Writer", "Cannot remove %1: %2"), from, errno);
    }
    return result;
}

WriteResult replace(const QString &folderPath, const FileState &recorded, const QByteArray &raw,
                    Mime::MaildirFlags flags)
{
    WriteResult result = checkRecorded(folderPath, recorded);
    if (!result.isOk()) {
        return result;
    }
    const QString unique = FileName::newUniquePart();
    // The old mail stays untouched until the new one is in place, so a failed delivery loses
    // nothing. Unlike deliver(), this uses cur/ even without flags.
    result = deliverAs(folderPath, raw, Location::Cur, FileName(unique).withFlags(flags));
    if (!result.isOk()) {
        return result;
    }
    const QString old = folderPath + u'/' + recorded.relativePath();
    // An old file that is already gone counts as success, since its removal was all that was left
    // to do.
    if (::unlink(Internal::encodePath(old).constData()) != 0 && errno != ENOENT) {
        return systemFailure(QT_TRANSLATE_NOOP("Maildir::Writer", "Cannot remove %1: %2"), old, errno);
    }
    syncDirectory(folderPath + u'/' + locationDir(recorded.location));
    return result;
}

WriteResult remove(const QString &folderPath, const FileState &recorded)
{
    WriteResult result = checkRecorded(folderPath, recorded);
    if (!result.isOk()) {
        return result;
    }
    const QString path = folderPath + u'/' + recorded.relativePath();
    if (::unlink(Internal::encodePath(path).constData()) != 0) {
        // The file can still vanish between the check and unlink(); that is reported as the same
        // conflict the check would have given.
        return errno == ENOENT
            ? failure(WriteResult::Error::Conflict,
                      tr("The mail file %1 was renamed or removed by another program").arg(path))
            : systemFailure(QT_TRANSLATE_NOOP("Maildir::Writer", "Cannot remove %1: %2"), path, errno);
    }
    syncDirectory(folderPath + u'/' + locationDir(recorded.location));
    return result;
}
} // namespace Maildir::Writer
