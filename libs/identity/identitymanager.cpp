/*
 * Serves the identities from a cached copy of the file, with uncommitted changes laid over it. A
 * look-up goes through refresh(), which re-reads the file when its stamp differs, and then view(),
 * which merges the stored list with added, updated and newDefault. While one of those three holds
 * something, refresh() does nothing, so the base of the changes stays put until commit() or
 * rollback() empties them. commit() merges into local copies under a lock file and touches the
 * stored and pending state only after the write has succeeded.
 */
#include "identitymanager.h"

#include "identityfile_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <deque>
#include <optional>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcIdentity, "corvel.identity", QtInfoMsg)

namespace Identities
{
namespace
{
// Another writer holds the lock only for one read and one write of a small file; a lock
// older than this belongs to a process that died while holding it.
constexpr int sLockTimeoutMs = 10000;
constexpr int sStaleLockMs = 30000;

bool hasUoid(const QList<Identity> &identities, quint32 uoid)
{
    return std::any_of(identities.cbegin(), identities.cend(),
                       [uoid](const Identity &identity) { return identity.uoid() == uoid; });
}

// Counts from 2 until a candidate is free: with "Work" and "Work (2)" taken, "Work" becomes "Work
// (3)". Both arguments go in with one arg() call, so a name that itself contains "%2" is not
// substituted again.
QString uniqueName(const QString &name, const QSet<QString> &taken)
{
    if (!taken.contains(name)) {
        return name;
    }
    for (int number = 2;; ++number) {
        const QString candidate = u"%1 (%2)"_s.arg(name, QString::number(number));
        if (!taken.contains(candidate)) {
            return candidate;
        }
    }
}

// Random rather than counting up, so that two processes adding an identity from the same
// file at once almost never pick the same uoid; commit() settles the rare clash.
quint32 freeUoid(const QSet<quint32> &taken)
{
    for (;;) {
        const quint32 uoid = QRandomGenerator::system()->generate();
        // 0 stands for "no identity" in look-ups and in the stored default, so it must not be
        // handed out even when the generator returns it.
        if (uoid != 0 && !taken.contains(uoid)) {
            return uoid;
        }
    }
}
} // namespace

// Holds the last read state of the file and the pending changes apart from each other, so that
// rollback() only has to empty the pending part and a failed commit() can be tried again.
class IdentityManagerPrivate
{
public:
    explicit IdentityManagerPrivate(IdentityManager *q, const QString &path)
        : q(q)
        , path(path)
    { }

    // Re-reads the file when someone replaced it and nothing is pending (pending changes
    // are against what was read; commit() brings both together).
    void refresh();
    // The stored identities with the pending changes applied, default marked.
    QList<Identity> view() const;
    // Must be given the merged list rather than the stored one, because the wanted default may be
    // an identity that is still in added.
    quint32 effectiveDefault(const QList<Identity> &identities) const;
    QSet<QString> names() const;
    QSet<quint32> uoids() const;

    IdentityManager *const q;
    const QString path;
    IdentityFile::Contents stored;
    // The stamp that goes with stored, or with the unreadable file that was last tried.
    IdentityFile::Stamp storedStamp;
    // False until the first read attempt. It forces that attempt whatever the stamp says, and
    // keeps the first load from being announced as a change.
    bool everRead = false;
    // Pending changes. A deque keeps newFromScratch's references valid as more are added.
    std::deque<Identity> added;
    // Keyed by uoid, so a second update of one identity replaces the first. Holds stored
    // identities only; an update of a new one goes straight into added.
    QHash<quint32, Identity> updated;
    std::optional<quint32> newDefault;
    QString errorString;
};

void IdentityManagerPrivate::refresh()
{
    if (q->hasPendingChanges()) {
        return;
    }
    // Taken before the read on purpose. If the file is replaced between the two calls, newer
    // contents are kept with an older stamp, which costs one more read next time; the other order
    // would hide the replacement.
    const IdentityFile::Stamp now = IdentityFile::stamp(path);
    if (everRead && now == storedStamp) {
        return;
    }
    const IdentityFile::ReadResult result = IdentityFile::read(path);
    if (result.status == IdentityFile::ReadStatus::Unreadable) {
        // Keep showing what was read last; commit() refuses to write over such a file.
        qCWarning(lcIdentity) << "Cannot read the identities:" << result.errorText;
        // Remembering the stamp of the unreadable file keeps each look-up from reading it and
        // warning again until the file changes.
        storedStamp = now;
        everRead = true;
        return;
    }
    const bool wasRead = everRead;
    const QList<Identity> before = stored.identities;
    const quint32 defaultBefore = stored.defaultUoid;
    stored = result.contents;
    storedStamp = now;
    everRead = true;
    if (wasRead && (before != stored.identities || defaultBefore != stored.defaultUoid)) {
        Q_EMIT q->changed();
    }
}

quint32 IdentityManagerPrivate::effectiveDefault(const QList<Identity> &identities) const
{
    // A pending default goes before the stored one. With uoids 5 and 9 and a wanted default of 7,
    // which no identity has, the result is 5, the first in the list; an empty list gives 0.
    const quint32 wanted = newDefault.value_or(stored.defaultUoid);
    if (wanted != 0 && hasUoid(identities, wanted)) {
        return wanted;
    }
    return identities.isEmpty() ? 0 : identities.constFirst().uoid();
}

QList<Identity> IdentityManagerPrivate::view() const
{
    QList<Identity> identities;
    identities.reserve(stored.identities.size() + qsizetype(added.size()));
    for (const Identity &identity : stored.identities) {
        // An updated identity takes the place of the stored one, so the order of the file is kept.
        identities.append(updated.value(identity.uoid(), identity));
    }
    for (const Identity &identity : added) {
        identities.append(identity);
    }
    const quint32 defaultUoid = effectiveDefault(identities);
    for (Identity &identity : identities) {
        // Set on each identity, true or false, because the copies may carry a mark from an earlier
        // view(), for instance after a caller passed one to updateIdentity().
        identity.setIsDefault(identity.uoid() == defaultUoid);
    }
    return identities;
}

// Built from view(), so names of pending identities and pending renames count as taken too.
QSet<QString> IdentityManagerPrivate::names() const
{
    QSet<QString> result;
    for (const Identity &identity : view()) {
        result.insert(identity.identityName());
    }
    return result;
}

QSet<quint32> IdentityManagerPrivate::uoids() const
{
    QSet<quint32> result;
    for (const Identity &identity : view()) {
        result.insert(identity.uoid());
    }
    return result;
}

IdentityManager *IdentityManager::self()
{
    // Parented to the application where there is one, so that it goes before Qt does.
    static QPointer<IdentityManager> sSelf;
    // The QPointer turns null when the application deletes its child, so a later call builds a new
    // manager instead of returning a dangling pointer.
    if (!sSelf) {
        sSelf = new IdentityManager(defaultFilePath(), QCoreApplication::instance());
    }
    return sSelf;
}

IdentityManager::IdentityManager(const QString &filePath, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<IdentityManagerPrivate>(this, filePath))
{ }

// Defaulted here because the unique_ptr needs the complete IdentityManagerPrivate to delete it,
// and the header only declares that class.
IdentityManager::~IdentityManager() = default;

QString IdentityManager::defaultFilePath()
{
    // The generic location does not depend on the application's name, so programs with different
    // names share one file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/corvel/identities.json"_s;
}

QString IdentityManager::filePath() const
{
    return d->path;
}

QList<Identity> IdentityManager::identities() const
{
    // May emit changed() from within this const call, so connected slots can run before the list
    // is built.
    d->refresh();
    return d->view();
}

Identity IdentityManager::defaultIdentity() const
{
    const QList<Identity> all = identities();
    for (const Identity &identity : all) {
        if (identity.isDefault()) {
            return identity;
        }
    }
    return {};
}

Identity IdentityManager::identityForUoid(quint32 uoid) const
{
    // Answered without looking at the file, as no identity has the uoid 0.
    if (uoid == 0) {
        return {};
    }
    const QList<Identity> all = identities();
    for (const Identity &identity : all) {
        if (identity.uoid() == uoid) {
            return identity;
        }
    }
    return {};
}

Identity IdentityManager::identityForUoidOrDefault(quint32 uoid) const
{
    const Identity identity = identityForUoid(uoid);
    return identity.isNull() ? defaultIdentity() : identity;
}

Identity IdentityManager::identityForAddress(const QString &address) const
{
    const QList<Identity> all = identities();
    for (const Identity &identity : all) {
        if (identity.matchesAddress(address)) {
            return identity;
        }
    }
    return {};
}

QString IdentityManager::makeUnique(const QString &name) const
{
    d->refresh();
    return uniqueName(name, d->names());
}

Identity &IdentityManager::newFromScratch(const QString &name)
{
    // Must come before the push_back() below: once something is pending, refresh() no longer
    // reads, and the new uoid would be checked against an old list.
    d->refresh();
    Identity identity;
    identity.setUoid(freeUoid(d->uoids()));
    // The name is taken as given, even when another identity has it; commit() makes it unique.
    identity.setIdentityName(name);
    d->added.push_back(identity);
    return d->added.back();
}

bool IdentityManager::updateIdentity(const Identity &identity)
{
    d->refresh();
    for (Identity &pending : d->added) {
        if (pending.uoid() == identity.uoid()) {
            // Assigned in place, so the reference newFromScratch() returned still names this
            // element.
            pending = identity;
            return true;
        }
    }
    if (!hasUoid(d->stored.identities, identity.uoid())) {
        return false;
    }
    d->updated.insert(identity.uoid(), identity);
    return true;
}

bool IdentityManager::setAsDefault(quint32 uoid)
{
    d->refresh();
    // uoids() includes identities not yet committed, so a new one can be made the default before
    // it is stored.
    if (uoid == 0 || !d->uoids().contains(uoid)) {
        return false;
    }
    d->newDefault = uoid;
    return true;
}

bool IdentityManager::hasPendingChanges() const
{
    // Nothing is compared with the stored values: setting the default that is already set counts
    // as a change as well.
    return !d->added.empty() || !d->updated.isEmpty() || d->newDefault.has_value();
}

bool IdentityManager::commit()
{
    d->errorString.clear();
    if (!hasPendingChanges()) {
        return true;
    }

    // The lock file lives beside the file, so the folder must be there before either.
    if (!QDir().mkpath(QFileInfo(d->path).absolutePath())) {
        d->errorString = u"The folder of the identities file %1 cannot be created"_s.arg(d->path);
        qCWarning(lcIdentity) << d->errorString;
        return false;
    }
    // Unlocks in its destructor, so each return below releases it. It has to be held from the read
    // to the write, or another process could write in between and lose its changes to ours.
    QLockFile lock(d->path + u".lock"_s);
    lock.setStaleLockTime(sStaleLockMs);
    if (!lock.tryLock(sLockTimeoutMs)) {
        d->errorString = lock.error() == QLockFile::LockFailedError
            ? u"The identities file %1 is locked by another program"_s.arg(d->path)
            : u"The identities file %1 cannot be locked"_s.arg(d->path);
        qCWarning(lcIdentity) << d->errorString;
        return false;
    }

    // What the file holds now, which may be more than was read: another process's
    // identities stay, ours are applied on top.
    const IdentityFile::ReadResult current = IdentityFile::read(d->path);
    // Only Unreadable stops here. A missing file gives empty contents, and the write below creates
    // it.
    if (current.status == IdentityFile::ReadStatus::Unreadable) {
        d->errorString = u"The identities file cannot be read, so it is left as it is: %1"_s.arg(current.errorText);
        qCWarning(lcIdentity) << d->errorString;
        return false;
    }
    // Starting from the full contents carries over the unknown top-level keys and the default
    // another process may have set.
    IdentityFile::Contents merged = current.contents;

    for (const Identity &identity : std::as_const(d->updated)) {
        // Matched by uoid and replaced as a whole in its old position; when both processes changed
        // one identity, the version committed last stays.
        auto it = std::find_if(merged.identities.begin(), merged.identities.end(),
                               [&identity](const Identity &other) { return other.uoid() == identity.uoid(); });
        if (it != merged.identities.end()) {
            *it = identity;
        } else {
            // Gone from the file in the meantime: the change is kept rather than lost.
            merged.identities.append(identity);
        }
    }

    // Filled after the updates are in, so that new identities also keep clear of names changed by
    // this commit.
    QSet<quint32> takenUoids;
    QSet<QString> takenNames;
    for (const Identity &identity : std::as_const(merged.identities)) {
        takenUoids.insert(identity.uoid());
        takenNames.insert(identity.identityName());
    }
    QHash<quint32, quint32> renumbered;
    // Iterates over copies: a new uoid or name must not reach added before the write succeeds. If
    // a new identity has uoid 7 and the file meanwhile holds another 7, the copy gets a fresh one,
    // say 12, and renumbered maps 7 to 12.
    for (Identity identity : d->added) {
        if (takenUoids.contains(identity.uoid())) {
            const quint32 uoid = freeUoid(takenUoids);
            renumbered.insert(identity.uoid(), uoid);
            identity.setUoid(uoid);
        }
        // Another process made the same name unique at the same time.
        identity.setIdentityName(uniqueName(identity.identityName(), takenNames));
        // Recorded at once so that later new identities avoid it: two pending ones called "Work"
        // are stored as "Work" and "Work (2)".
        takenUoids.insert(identity.uoid());
        takenNames.insert(identity.identityName());
        merged.identities.append(identity);
    }

    if (d->newDefault) {
        // setAsDefault() may have named a new identity by its old uoid; in the example above 7 is
        // turned into 12. If the identity is gone from the file, the file's own default stays.
        const quint32 uoid = renumbered.value(*d->newDefault, *d->newDefault);
        if (hasUoid(merged.identities, uoid)) {
            merged.defaultUoid = uoid;
        }
    }

    QString writeError;
    if (!IdentityFile::write(d->path, merged, &writeError)) {
        d->errorString = u"The identities cannot be stored: %1"_s.arg(writeError);
        qCWarning(lcIdentity) << d->errorString;
        return false;
    }
    d->stored = merged;
    // Taken while the lock is still held, so a writer that respects the lock cannot replace the
    // file between the write and the stamp.
    d->storedStamp = IdentityFile::stamp(d->path);
    d->everRead = true;
    d->added.clear();
    d->updated.clear();
    d->newDefault.reset();
    // Emitted after the pending changes are cleared, so that a slot calling identities() gets the
    // committed state.
    Q_EMIT changed();
    return true;
}

// No signal is emitted. Files replaced while changes were pending are noticed by the next look-up,
// as refresh() reads again from here on.
void IdentityManager::rollback()
{
    d->added.clear();
    d->updated.clear();
    d->newDefault.reset();
}

QString IdentityManager::errorString() const
{
    return d->errorString;
}
} // namespace Identities
