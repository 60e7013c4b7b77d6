#pragma once

#include <corvel/corvelwriteback.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace FileResources
{
// What the kinds share for reading and writing item files.
namespace FileAccess
{
// The size and modification time of a regular file (symbolic links followed), without its
// hash; nothing when there is no such file.
std::optional<Corvel::FileState> stat(const QString &folder, const QString &name);
// The hash the store records of a file's bytes.
QByteArray contentHash(const QByteArray &bytes);

// Whether the file is still what the store recorded: Done, or a Conflict that says so when
// another program changed or removed it.
Corvel::WriteBackResult checkUnchanged(const QString &folder, const Corvel::FileState &recorded);

// Writes bytes to folder/name atomically: into a hidden temporary file of the same folder,
// flushed to disk, then renamed over the name (replace) or to the name only when no file
// has it yet (else fails with exists set). The folder is flushed too, so that the rename
// survives a crash. Fills `written` on success. Readers see the old file or the new one,
// never a part.
bool writeAtomically(const QString &folder, const QString &name, const QByteArray &bytes, bool replace,
                     Corvel::FileState &written, QString &errorText, bool *exists = nullptr);
// Moves a file between two folders of one file system without replacing a file of that
// name, and flushes both folders.
bool moveFile(const QString &fromFolder, const QString &name, const QString &toFolder, const QString &toName,
              QString &errorText, bool *exists = nullptr);
bool removeFile(const QString &folder, const QString &name, QString &errorText);

// A file name for a record with this identifier, safe on every common file system: no path
// separators, control or reserved characters, no leading dot, at most 128 bytes. An
// identifier that cannot be kept as it is gives a name made of its hash; an empty one a
// random name. `suffix` includes its dot (".vcf").
QString fileNameFor(const QString &uid, const QString &suffix);
// The same with a short hash of the identifier added, for a name taken already.
QString alternativeFileNameFor(const QString &uid, const QString &suffix, int attempt);

// Whether bytes are valid UTF-8.
bool isUtf8(const QByteArray &bytes);
} // namespace FileAccess
} // namespace FileResources
