#pragma once

#include <corvel/corvelfileindex.h>

#include <QString>
#include <QStringList>

namespace FileResources
{
// What one scan of a folder resource did.
struct ScanReport
{
    // The folder is gone or unreadable (or the kind unknown): the resource is Broken with
    // `statusMessage`, and the index keeps what it held.
    bool broken = false;
    // The store could not be read or written; errorText says why. The status is left alone.
    bool failed = false;
    QString errorText;
    QString statusMessage;
    int added = 0;
    int changed = 0;
    int removed = 0;
    // Files left out (problems), each named in `problems`.
    QStringList problems;
    // The collections and the folders to watch, as the scan found them.
    QList<Corvel::FolderCollection> collections;
    QStringList watchedFolders;
};

// Brings the store's index of a folder resource in step with its files: lists every item
// file, reads only those whose size or modification time differ from what the store
// recorded, and applies additions, changes and removals in batches (one transaction each).
// Reads files only, never writes one. Marks the resource Running while it works and leaves
// it Idle (problems in the message) or Broken. Blocks: run it off the GUI thread in a
// program that serves meanwhile.
class ResourceScanner
{
public:
    static ScanReport scan(const Corvel::FolderResource &resource);
    // The text for the status message of a scan that found problems.
    static QString problemsMessage(const QStringList &problems);
};
} // namespace FileResources
