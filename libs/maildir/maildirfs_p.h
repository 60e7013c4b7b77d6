#pragma once

// Internal to the Maildir library: the file-system calls it shares, on POSIX directly, so that
// a listing costs one readdir and one stat per entry and symbolic links are never followed.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace Maildir::Internal
{
struct DirEntry
{
    QByteArray name;
    struct stat st = {};
};

// The entries of a directory (without "." and ".."), sorted by name, each with lstat()'s
// answer; with typeOnly, only st_mode's file type where the directory tells it (no stat).
// False, with errno set, when the directory cannot be opened.
bool readDirectory(const QByteArray &path, QList<DirEntry> *entries, bool typeOnly = false);

// Which of cur/, new/ and tmp/ a directory lacks (none: a Maildir; all three: no Maildir).
QStringList missingMaildirParts(const QByteArray &path);

// A file name as bytes the file system takes, and back; false for one that is no valid
// UTF-8, which the store cannot hold and a rename could not give back.
QByteArray encodePath(const QString &path);
bool decodeName(const QByteArray &name, QString *decoded);

// The text of errno for messages.
QString errnoText(int error);
} // namespace Maildir::Internal
