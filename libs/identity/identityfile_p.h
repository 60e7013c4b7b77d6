#pragma once

#include "identity.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <sys/types.h>

#include <ctime>

namespace Identities
{
// The identity file: a JSON document with the identities in their order and the default's
// uoid. Reading normalises what a hand edit may have broken (a missing, zero or repeated
// uoid) the same way in every process, so that two processes agree on the uoids of one file.
namespace IdentityFile
{
struct Contents
{
    QList<Identity> identities;
    quint32 defaultUoid = 0;
    // Top-level keys this version does not know, written back as they were.
    QJsonObject extra;
};

enum class ReadStatus {
    Missing, // no file yet: no identities
    Read,
    Unreadable, // there, but not an identity file we can read: never to be overwritten
};

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    Contents contents;
    QString errorText;
};

ReadResult read(const QString &path);
// Replaces the file atomically: a reader sees the old file or the new one, never a part.
bool write(const QString &path, const Contents &contents, QString *errorText);

// What a file looked like on disk, to tell cheaply whether someone replaced it since.
struct Stamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const Stamp &other) const;
};
Stamp stamp(const QString &path);
} // namespace IdentityFile
} // namespace Identities
