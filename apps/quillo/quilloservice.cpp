/*
 * Answers session bus calls by opening viewer and composer windows. The calls that open a mail
 * share one path: withMail() postpones the answer, fetches the item, checks that it is a mail,
 * runs the callback that builds the window and then replies. The bool those slots return is
 * therefore not what the caller receives. Identities are loaded anew for each composer. The
 * windows delete themselves, and windowTitles() finds them through the application, so no list of
 * them is kept here.
 */
#include "quilloservice.h"

#include "mailcomposer.h"
#include "mailtemplates.h"
#include "mailviewer.h"
#include "senderidentity.h"

#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelspecialmailcollectionsrequestjob.h>

#include <mime/mimemessage.h>

#include <QApplication>
#include <QDBusConnection>
#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcQuillo, "org.veltra.quillo")

namespace Quillo
{
namespace
{
QStringList ownAddresses(const QList<SenderIdentity> &identities)
{
    QStringList addresses;
    for (const SenderIdentity &identity : identities) {
        addresses += identity.addresses();
    }
    return addresses;
}

// Showing alone can leave the window behind others, so it is also raised and activated.
void present(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

QuilloService::QuilloService(QObject *parent)
    : QObject(parent)
{ }

// Calls open at most once, and only with a mail. The caller gets true after open has run, false
// when the item is missing or is no mail, and an error when the fetch failed.
void QuilloService::withMail(qlonglong id, const QDBusMessage &message, std::function<void(const Corvel::Item &)> open)
{
    // Must be set before the slot returns, or Qt would send the slot's return value as the answer.
    message.setDelayedReply(true);
    auto *job = new Corvel::ItemFetchJob(Corvel::Item(id), this);
    // The callbacks read the parsed mail, and forwarding also its raw bytes, so the full payload
    // is needed.
    job->fetchScope().fetchFullPayload();
    // editMail() compares the item's parent folder with the Drafts folders.
    job->fetchScope().setAncestorRetrieval(Corvel::ItemFetchScope::AncestorRetrieval::Parent);
    // The message is captured by value because the reply is sent after the slot has returned and
    // its reference may be gone.
    connect(job, &Desktop::Job::result, this, [job, message, open = std::move(open)] {
        if (job->error() != 0) {
            qCWarning(lcQuillo) << "Cannot read item" << message.arguments().value(0).toLongLong() << job->errorText();
            QDBusConnection::sessionBus().send(
                message.createErrorReply(u"org.veltra.quillo.Error.StoreFailed"_s, job->errorText()));
            return;
        }
        const Corvel::Item::List items = job->items();
        const bool isMail =
            !items.isEmpty() && items.constFirst().mimeType() == QString::fromLatin1(Mime::Message::mimeType());
        if (isMail) {
            open(items.constFirst());
        }
        QDBusConnection::sessionBus().send(message.createReply(isMail));
    });
}

bool QuilloService::showMail(qlonglong id, const QDBusMessage &message)
{
    withMail(id, message, [](const Corvel::Item &item) { present(new MailViewer(item)); });
    return false;
}

bool QuilloService::replyMailWithStrategy(qlonglong id, int strategy, const QDBusMessage &message)
{
    // Checked before anything is fetched, so that the cast to ReplyStrategy below only sees known
    // values.
    if (!isReplyStrategy(strategy)) {
        QDBusConnection::sessionBus().send(message.createErrorReply(
            QDBusError::InvalidArgs,
            tr("Unknown reply strategy %1: 0 to 3 are smart, author, list and all").arg(strategy)));
        // The error is already the answer; this keeps the false returned below from being sent as
        // a second one.
        message.setDelayedReply(true);
        return false;
    }
    withMail(id, message, [strategy](const Corvel::Item &item) {
        const QList<SenderIdentity> identities = loadIdentities();
        const Mime::Message mail = item.payload<Mime::Message>();
        const Draft draft = MailTemplates::reply(mail, ReplyStrategy(strategy), ownAddresses(identities));
        auto *composer = new MailComposer(draft, identities, tr("Reply: %1").arg(draft.subject));
        // Comes after construction, which chooses the identity whose addresses and signature are
        // added.
        composer->addIdentityDefaults();
        present(composer);
    });
    return false;
}

bool QuilloService::forwardMail(qlonglong id, bool asAttachment, const QDBusMessage &message)
{
    withMail(id, message, [asAttachment](const Corvel::Item &item) {
        // The raw payload goes along with the parsed mail so that an attached mail holds the
        // stored bytes.
        const Draft draft = MailTemplates::forward(item.payload<Mime::Message>(), item.payloadData(), asAttachment);
        auto *composer = new MailComposer(draft, loadIdentities(), tr("Forward: %1").arg(draft.subject));
        composer->addIdentityDefaults();
        present(composer);
    });
    return false;
}

// Leaves out addIdentityDefaults(), which is meant for new mails: the stored fields and text are
// shown as they were saved.
bool QuilloService::editMail(qlonglong id, const QDBusMessage &message)
{
    withMail(id, message, [this](const Corvel::Item &item) {
        const QList<SenderIdentity> identities = loadIdentities();
        const Draft draft = MailTemplates::edit(item.payload<Mime::Message>());
        // Guarded because the composer deletes itself when closed, which can happen before the
        // folder request below finishes.
        QPointer<MailComposer> composer = new MailComposer(draft, identities, tr("Edit: %1").arg(draft.subject));
        present(composer);
        // Only a draft is saved over itself. Any other mail (one received, one sent) is kept as
        // it is, and the composer saves a new draft: a mail that the user did not write is never
        // rewritten.
        const QString folder = QString::number(item.parentCollection().id());
        for (const SenderIdentity &identity : identities) {
            // Folders are compared as text: collection 12 matches the setting "12". A match
            // settles the matter without asking the store for its default folder.
            if (identity.draftsFolder == folder) {
                composer->setEditedItem(item);
                return;
            }
        }
        // Runs while the composer is already open and usable. If it fails or names another folder,
        // the composer stays unbound and its first save creates a new draft.
        auto *request = new Corvel::SpecialMailCollectionsRequestJob(this);
        request->requestDefaultCollection(Corvel::SpecialMailCollections::Drafts);
        connect(request, &Desktop::Job::result, this, [request, composer, item] {
            // Unless the user saved meanwhile, which made a draft of its own.
            if (composer && !composer->savedItem().isValid() && request->error() == 0 &&
                request->collection().isValid() && request->collection().id() == item.parentCollection().id()) {
                composer->setEditedItem(item);
            }
        });
    });
    return false;
}

QStringList QuilloService::windowTitles() const
{
    QStringList titles;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // A closed window can remain among the top-level widgets until its deletion runs, hence
        // the visibility test. Minimized windows still count as visible.
        if ((qobject_cast<MailViewer *>(widget) || qobject_cast<MailComposer *>(widget)) && widget->isVisible()) {
            titles.append(widget->windowTitle());
        }
    }
    return titles;
}
} // namespace Quillo
