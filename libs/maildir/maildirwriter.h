#pragma once

#include "maildirfile.h"

#include <mime/mimeenums.h>

#include <QByteArray>
#include <QString>

namespace Maildir
{
// What a write did: the file's new state, or why nothing was written.
struct WriteResult
{
    enum class Error {
        None,
        // The file is not the one recorded: another program renamed, removed or changed it
        // since it was read. Nothing was written; read the folder again first.
        Conflict,
        Failed, // the file system refused (errorString says why); nothing was changed
    };

    Error error = Error::None;
    QString errorString;
    // The file as it is now (for remove(): as it was).
    FileState state;

    bool isOk() const { return error == Error::None; }
};

// Writing to Maildir folders as the convention asks, so that every program reading them
// (a sync program among them) sees a mail whole or not at all. The recorded state of a file
// is checked before it is touched: one that another program renamed, removed or changed is a
// conflict, and nothing is overwritten. Renames never replace a file of the new name.
namespace Writer
{
// A new mail, written to tmp/ under a new unique name and synced, then renamed into new/
// (no flags) or into cur/ with the flag letters in its name.
WriteResult deliver(const QString &folderPath, const QByteArray &raw, Mime::MaildirFlags flags);

// The recorded file renamed for new standard flags (its other letters stay). A mail in new/
// moves to cur/ when it gets a flag; one that keeps none stays where it is.
WriteResult setFlags(const QString &folderPath, const FileState &recorded, Mime::MaildirFlags flags);

// The recorded file renamed into another folder of the tree, into new/ or cur/ as it was.
// A server's message number that sync programs keep in a name (",U=123") belongs to the old
// folder and is dropped, so that the mail is uploaded to the new one instead of being taken
// for another.
WriteResult move(const QString &fromFolder, const FileState &recorded, const QString &toFolder);

// New content for a recorded mail (a draft saved again): delivered under a new unique name
// into cur/ with those flags, then the old file removed. Mail files never change in place.
WriteResult replace(const QString &folderPath, const FileState &recorded, const QByteArray &raw,
                    Mime::MaildirFlags flags);

// The recorded file removed.
WriteResult remove(const QString &folderPath, const FileState &recorded);
} // namespace Writer
} // namespace Maildir
