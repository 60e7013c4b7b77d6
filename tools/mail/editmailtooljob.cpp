/*
 * Lets Quillo edit a mail only after its folder has proved to be a Drafts folder. mailFound
 * compares that folder with the identities' Drafts folders and then with the store's default one;
 * a match leads to startMailClient, a mismatch ends the call with an error. The remaining methods
 * supply the D-Bus message and turn its outcome into an answer.
 */
#include "editmailtooljob.h"

#include <corvel/corvelspecialmailcollectionsrequestjob.h>
#include <identity/identitymanager.h>

#include <QDBusPendingCall>

using namespace Qt::StringLiterals;

EditMailToolJob::EditMailToolJob(QObject *parent)
    : QuilloDBusToolJobBase(parent)
{ }

EditMailToolJob::~EditMailToolJob() = default;

QString EditMailToolJob::invalidArgumentsText() const
{
    return tr("Mail id must be a positive integer");
}

void EditMailToolJob::mailFound(const Corvel::Item &item)
{
    // Kept in a member because the comparison with the default folder runs in a later callback,
    // where item is no longer at hand.
    mFolder = item.parentCollection();
    // Identities name their Drafts folder by its id in decimal; no store round trip is
    // needed when one of them names this folder.
    const QString folderId = QString::number(mFolder.id());
    for (const Identities::Identity &identity : Identities::IdentityManager::self()->identities()) {
        if (identity.drafts() == folderId) {
            // The return has to follow, or the default folder would be requested as well and the
            // client could be started twice.
            startMailClient();
            return;
        }
    }

    auto *request = new Corvel::SpecialMailCollectionsRequestJob(this);
    request->requestDefaultCollection(Corvel::SpecialMailCollections::Drafts);
    runJob(request, tr("Drafts folder fetch failed: %1"), [this](Corvel::SpecialMailCollectionsRequestJob *done) {
        const Corvel::Collection drafts = done->collection();
        // Validity is tested as well as the id, so that two invalid folders with equal ids cannot
        // count as a match.
        if (!drafts.isValid() || drafts.id() != mFolder.id()) {
            finish(tr("Mail %1 is not stored in a Drafts folder, it can't be edited. Use mail_open or mail_reply "
                      "instead")
                       .arg(mailId()),
                   true);
            return;
        }
        startMailClient();
    });
}

QDBusMessage EditMailToolJob::createDBusMessage() const
{
    QDBusMessage message = quilloMethodCall(u"editMail"_s);
    // The cast fixes the D-Bus argument type as a signed 64-bit integer, whatever type mailId()
    // has.
    message << qint64(mailId());
    return message;
}

QString EditMailToolJob::dbusErrorText(const QString &errorMessage) const
{
    return tr("Unable to edit mail %1: %2").arg(QString::number(mailId()), errorMessage);
}

void EditMailToolJob::handleDBusReply(const QDBusPendingCall &call)
{
    if (replyBoolean(call)) {
        finish(tr("Draft mail %1 opened in a Quillo composer").arg(mailId()), false);
    } else {
        finish(tr("Unable to edit mail %1: Quillo main window is not available").arg(mailId()), true);
    }
}
