/*
 * Loads and saves the JSON file that holds the identities, and takes stamps by which two states of
 * a file can be compared. read splits the file's object into identities, default uoid and leftover
 * keys, repairing uoids on the way. write puts these parts together again, so the leftover keys
 * survive the round trip.
 */
#include "identityfile_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace Identities::IdentityFile
{
namespace
{
const QString sVersionKey = u"version"_s;
const QString sDefaultKey = u"default"_s;
const QString sIdentitiesKey = u"identities"_s;
constexpr int sVersion = 1;

// Gives identities without a usable uoid, or with one an earlier entry has, the smallest
// free ones in file order: the same file gives the same uoids in every process.
void repairUoids(QList<Identity> &identities)
{
    QSet<quint32> taken;
    QList<qsizetype> broken;
    // The usable uoids are all collected before a new one is handed out, so a new one cannot clash
    // with a later entry. For uoids 5, 0, 5, 1 the second and third entries are broken; 1 is
    // taken, so they get 2 and 3.
    for (qsizetype i = 0; i < identities.size(); ++i) {
        const quint32 uoid = identities.at(i).uoid();
        if (uoid == 0 || taken.contains(uoid)) {
            broken.append(i);
        } else {
            taken.insert(uoid);
        }
    }
    quint32 next = 1;
    for (const qsizetype index : std::as_const(broken)) {
        while (taken.contains(next)) {
            ++next;
        }
        identities[index].setUoid(next);
        taken.insert(next);
    }
}
} // namespace

ReadResult read(const QString &path)
{
    ReadResult result;
    QFile file(path);
    // A missing file does not count as Unreadable: the result goes back as constructed, with no
    // error text set.
    if (!file.exists()) {
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReadStatus::Unreadable;
        result.errorText = u"%1: %2"_s.arg(path, file.errorString());
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        result.status = ReadStatus::Unreadable;
        result.errorText = parseError.error != QJsonParseError::NoError
            ? u"%1: offset %2: %3"_s.arg(path, QString::number(parseError.offset), parseError.errorString())
            : u"%1: not an identity file"_s.arg(path);
        return result;
    }
    QJsonObject object = document.object();
    // A missing or non-numeric version counts as layout 1 and is accepted.
    if (object.value(sVersionKey).toInt(sVersion) > sVersion) {
        // A newer layout may mean things this version would lose on writing.
        result.status = ReadStatus::Unreadable;
        result.errorText =
            u"%1: written by a newer version (layout %2)"_s.arg(path).arg(object.value(sVersionKey).toInt());
        return result;
    }
    result.status = ReadStatus::Read;
    // take removes the key while reading it, so that object ends up with just the keys that extra
    // has to carry.
    const QJsonArray identities = object.take(sIdentitiesKey).toArray();
    for (const QJsonValue &value : identities) {
        if (value.isObject()) {
            result.contents.identities.append(Identity::fromJson(value.toObject()));
        }
    }
    repairUoids(result.contents.identities);
    const qint64 defaultUoid = object.take(sDefaultKey).toInteger();
    result.contents.defaultUoid =
        defaultUoid > 0 && defaultUoid <= qint64(std::numeric_limits<quint32>::max()) ? quint32(defaultUoid) : 0;
    object.remove(sVersionKey);
    result.contents.extra = object;
    return result;
}

// On failure errorText is written without a null check, so it must point to a string.
bool write(const QString &path, const Contents &contents, QString *errorText)
{
    QJsonArray identities;
    for (const Identity &identity : contents.identities) {
        identities.append(identity.toJson());
    }
    QJsonObject object = contents.extra;
    object.insert(sVersionKey, sVersion);
    // A defaultUoid of 0 leaves the key out. Since read took the key out of extra, no old value
    // comes back.
    if (contents.defaultUoid != 0) {
        object.insert(sDefaultKey, qint64(contents.defaultUoid));
    }
    object.insert(sIdentitiesKey, identities);

    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *errorText = u"%1: cannot create its folder"_s.arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *errorText = u"%1: %2"_s.arg(path, file.errorString());
        return false;
    }
    // The result needs no check here: QSaveFile remembers a write error and commit then fails.
    // Until commit renames the temporary file over path, the old contents stay in place.
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        *errorText = u"%1: %2"_s.arg(path, file.errorString());
        return false;
    }
    return true;
}

bool Stamp::operator==(const Stamp &other) const
{
    // A file replaced by a rename can differ in its inode alone, and the nanoseconds can tell
    // apart two writes within one second.
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
        modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

Stamp stamp(const QString &path)
{
    Stamp result;
    struct stat info;
    // Whatever makes stat fail, not just a missing file, returns the result before exists is set.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return result;
    }
    result.exists = true;
    result.device = info.st_dev;
    result.inode = info.st_ino;
    result.size = info.st_size;
    result.modified = info.st_mtim;
    return result;
}
} // namespace Identities::IdentityFile
