/*
 * Keeps the program's resource kinds in one list guarded by a mutex, and gives kinds their default
 * folder watching, file key and size limit. registerKinds() fills the list through
 * KindRegistry::add(), which also passes each kind's write-back handler to the store. Until a kind
 * is added, find() returns null for its identifier.
 */
#include "resourcekind.h"

#include "maildirkind.h"
#include "vdirkind.h"

#include <QMutex>

namespace FileResources
{
namespace
{
QMutex sKindsMutex;

QList<std::shared_ptr<const ResourceKind>> &kinds()
{
    static QList<std::shared_ptr<const ResourceKind>> sKinds;
    return sKinds;
}
} // namespace

ResourceKind::~ResourceKind() = default;

QStringList ResourceKind::watchedFolders(const QString &rootPath,
                                         const QList<Corvel::FolderCollection> &collections) const
{
    QStringList folders{rootPath};
    for (const Corvel::FolderCollection &collection : collections) {
        if (!collection.remoteId.isEmpty()) {
            // The root's own collection has an empty remote id and is in the list already; "work"
            // under "/a" becomes "/a/work".
            folders.append(rootPath + u'/' + collection.remoteId);
        }
    }
    return folders;
}

QString ResourceKind::fileKey(const QString &name) const
{
    return name;
}

qint64 ResourceKind::maximumFileSize() const
{
    return qint64(32) * 1024 * 1024;
}

void KindRegistry::add(std::shared_ptr<const ResourceKind> kind)
{
    if (!kind) {
        return;
    }
    // Comes before the list is touched because both paths below move from `kind`.
    Corvel::registerWriteBackHandler(kind->writeBackHandler());
    QMutexLocker lock(&sKindsMutex);
    for (auto &known : kinds()) {
        if (known->identifier() == kind->identifier()) {
            // Replaced in place, so identifiers stay unique, and a kind that find() gave out
            // earlier lives on with its holder.
            known = std::move(kind);
            return;
        }
    }
    kinds().append(std::move(kind));
}

std::shared_ptr<const ResourceKind> KindRegistry::find(const QString &identifier)
{
    QMutexLocker lock(&sKindsMutex);
    for (const auto &kind : std::as_const(kinds())) {
        if (kind->identifier() == identifier) {
            return kind;
        }
    }
    return nullptr;
}

QStringList KindRegistry::identifiers()
{
    QMutexLocker lock(&sKindsMutex);
    QStringList result;
    for (const auto &kind : std::as_const(kinds())) {
        result.append(kind->identifier());
    }
    return result;
}

void registerKinds()
{
    KindRegistry::add(std::make_shared<VdirContactsKind>());
    KindRegistry::add(std::make_shared<VdirCalendarKind>());
    KindRegistry::add(std::make_shared<MaildirKind>());
}
} // namespace FileResources
