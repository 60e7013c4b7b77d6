#pragma once

#include "maildirproblem.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace Maildir
{
// Where a mail file lies in its folder: new/ (delivered, not yet seen by a mail program)
// or cur/.
enum class Location { New, Cur };

// What is recorded of one mail file: where it is, its name, and the size and modification
// time that tell whether another program changed it since. A rename keeps the size and time,
// so a mail whose flags another program changed is the same unique part under a new name
// with the same size and time: nothing to read again.
struct FileState
{
    Location location = Location::New;
    QString fileName;
    qint64 size = -1;
    qint64 mtimeNs = 0; // nanoseconds since the epoch
    // SHA-256 of the content when it was written here; empty for a listed file.
    QByteArray hash;

    // "new/<name>" or "cur/<name>", below the folder.
    QString relativePath() const;
    // The name without its ":2," part (FileName::uniquePart()).
    QString uniquePart() const;
    // Whether the file on disk is still the one recorded (same size and time).
    bool sameFile(const FileState &other) const { return size == other.size && mtimeNs == other.mtimeNs; }
};

// The mail files of one folder's cur/ and new/, from one readdir and (for their state) one
// stat each: nothing is read. Hidden files (names with a leading dot) are no mails. Left
// out, each with a problem: symbolic links (never followed), entries that are no regular
// files, names that are no valid UTF-8, and a second file of one unique part (the first in
// new/, then cur/, by name, is kept).
struct Listing
{
    QList<FileState> files;
    Problems problems;
    // Why the folder cannot be listed (its cur/ or new/ went away, say); empty when it can.
    QString error;

    enum class Detail {
        State, // size and modification time of each file (one stat each)
        NamesOnly, // names and locations; size and time left unset, no stat where avoidable
    };

    static Listing scan(const QString &folderPath, Detail detail = Detail::State);
};

// Whether bytes start with a header block (an mbox "From " line before it is allowed): what
// tells a mail from another file that landed in a Maildir.
bool startsWithHeaderBlock(QByteArrayView data);

// More than any mail a mail server passes; a larger file is named, not read.
constexpr qint64 MaxMailBytes = qint64(64) << 20;
} // namespace Maildir
