#pragma once

#include "identity.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace Identities
{
class IdentityManagerPrivate;

// The mail identities of the user, kept in one file that several processes (the server,
// the mail client, command-line tools) may change at the same time.
//
// Reads show the file as it is now: when no changes are pending, a look-up first re-reads
// the file if another process replaced it. Changes (newFromScratch, updateIdentity,
// setAsDefault) stay pending until commit(), which takes the file's lock, reads the file
// again and applies the changes to what it holds then, so that an identity another process
// added in the meantime is kept. Uoids are unique in the file and never 0.
class IdentityManager : public QObject
{
    Q_OBJECT
public:
    // The manager of the process, over defaultFilePath().
    static IdentityManager *self();
    // A manager over another file (tests, tools given a file).
    explicit IdentityManager(const QString &filePath, QObject *parent = nullptr);
    ~IdentityManager() override;

    // $XDG_CONFIG_HOME/corvel/identities.json
    static QString defaultFilePath();
    QString filePath() const;

    // In the manager's order: the stored ones in file order, then new ones not yet
    // committed. The default one is marked (Identity::isDefault).
    QList<Identity> identities() const;
    // The one set as default, or the first one when none is; null without identities.
    Identity defaultIdentity() const;
    // Null when no identity has the uoid.
    Identity identityForUoid(quint32 uoid) const;
    // The identity with the uoid, else the default one (null only without identities).
    Identity identityForUoidOrDefault(quint32 uoid) const;
    // The first identity whose primary address or an alias is the address (ignoring case);
    // null when none.
    Identity identityForAddress(const QString &address) const;

    // The name itself when no identity has it, else the name with the first free number in
    // parentheses ("Work (2)").
    QString makeUnique(const QString &name) const;

    // Adds an empty identity with a new uoid and the name, for the caller to fill in. The
    // reference stays valid until commit() or rollback(), which store or drop the identity.
    Identity &newFromScratch(const QString &name);
    // Replaces the stored identity of the same uoid on commit(). False (and nothing pending)
    // when no identity has that uoid.
    bool updateIdentity(const Identity &identity);
    // False when no identity has the uoid.
    bool setAsDefault(quint32 uoid);

    bool hasPendingChanges() const;
    // Writes the pending changes into the file as it is at this moment. When another
    // process took a new identity's name or uoid meanwhile, the new identity is given
    // another name or uoid (look it up again afterwards). False with errorString() when the
    // file is locked too long, unreadable (it is never overwritten then) or not writable;
    // the changes stay pending.
    bool commit();
    // Drops the pending changes.
    void rollback();
    QString errorString() const;

Q_SIGNALS:
    // The identities changed: by a commit of this manager, or a re-read found another
    // process's changes.
    void changed();

private:
    std::unique_ptr<IdentityManagerPrivate> d;
};
} // namespace Identities
