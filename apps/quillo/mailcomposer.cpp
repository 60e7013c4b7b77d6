/*
 * A window for writing one mail, filled from a Draft and a list of sender identities. Saving and
 * sending both take their bytes from composedMail(), which reads the fields as they are at that
 * moment. Saving modifies the item in mSavedItem or, if there is none, creates one in a drafts
 * folder. Sending goes through a chain of jobs: deliver, find the Sent folder, store the copy
 * there, delete the draft. Each step starts in the result handler of the one before, and
 * mRunningJob holds the current one, which blocks a second action and delays closing; mDelivered
 * keeps a delivered mail from being sent again.
 */
#include "mailcomposer.h"

#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemdeletejob.h>
#include <corvel/corvelitemmodifyjob.h>
#include <corvel/corvelspecialmailcollectionsrequestjob.h>

#include <mime/mimemessage.h>
#include <mime/mimemessagebuilder.h>

#include <transport/smtpsendjob.h>
#include <transport/transportmanager.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Quillo
{
namespace
{
// The identity the draft names, else the first one of its hints, else the default.
int chooseIdentity(const Draft &draft, const QList<SenderIdentity> &identities)
{
    // An identity number of 0 in the draft means that it names none.
    for (qsizetype i = 0; i < identities.size(); ++i) {
        if (draft.identity != 0 && identities.at(i).uoid == draft.identity) {
            return int(i);
        }
    }
    // The order of the hints counts before that of the identities: a match for the first hint
    // wins, even if a later hint matches an identity higher up in the list.
    for (const Mime::Mailbox &mailbox : draft.identityHints) {
        for (qsizetype i = 0; i < identities.size(); ++i) {
            if (identities.at(i).addresses().contains(mailbox.address, Qt::CaseInsensitive)) {
                return int(i);
            }
        }
    }
    // Minus one only for an empty list; otherwise the first identity is the default.
    return identities.isEmpty() ? -1 : 0;
}
} // namespace

MailComposer::MailComposer(const Draft &draft, const QList<SenderIdentity> &identities, const QString &windowTitle,
                           QWidget *parent)
    : QWidget(parent, Qt::Window)
    , mDraft(draft)
    , mIdentities(identities)
{
    // An accepted close also gets the window deleted, so code that calls close() should do so as
    // its last step.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(windowTitle);

    auto *layout = new QVBoxLayout(this);

    auto *form = new QFormLayout;
    mIdentityBox = new QComboBox(this);
    mIdentityBox->setObjectName(u"identity"_s);
    for (const SenderIdentity &identity : std::as_const(mIdentities)) {
        // Rows are added in the order of mIdentities, because currentIdentity() uses the row
        // number as the index into that list.
        mIdentityBox->addItem(tr("%1 (%2)").arg(identity.name, identity.mailbox().prettyAddress()), identity.uoid);
    }
    if (mIdentities.isEmpty()) {
        // This row stands for no identity although its index is 0, which is why currentIdentity()
        // checks for an empty list as well.
        mIdentityBox->addItem(tr("No identity: the mail can be saved without a sender, not sent"));
        mIdentityBox->setEnabled(false);
    } else {
        mIdentityBox->setCurrentIndex(chooseIdentity(draft, mIdentities));
    }
    form->addRow(tr("From:"), mIdentityBox);
    const auto addressField = [&](const QString &name, const QList<Mime::Mailbox> &mailboxes) {
        auto *edit = new QLineEdit(Mime::prettyAddresses(mailboxes), this);
        edit->setObjectName(name);
        return edit;
    };
    mTo = addressField(u"to"_s, draft.to);
    mCc = addressField(u"cc"_s, draft.cc);
    mBcc = addressField(u"bcc"_s, draft.bcc);
    mSubject = new QLineEdit(draft.subject, this);
    mSubject->setObjectName(u"subject"_s);
    form->addRow(tr("To:"), mTo);
    form->addRow(tr("Cc:"), mCc);
    form->addRow(tr("Bcc:"), mBcc);
    form->addRow(tr("Subject:"), mSubject);
    layout->addLayout(form);

    mBody = new QPlainTextEdit(this);
    mBody->setObjectName(u"body"_s);
    mBody->setPlainText(draft.body);
    layout->addWidget(mBody, 1);

    if (!draft.attachments.isEmpty()) {
        layout->addWidget(new QLabel(tr("Attachments:"), this));
        mAttachments = new QListWidget(this);
        mAttachments->setObjectName(u"attachments"_s);
        for (const Mime::Attachment &attachment : draft.attachments) {
            const QString name = attachment.fileName.isEmpty() ? tr("(unnamed)") : attachment.fileName;
            mAttachments->addItem(tr("%1 (%2, %3)")
                                      .arg(name, QString::fromLatin1(attachment.mimeType),
                                           QLocale().formattedDataSize(attachment.data.size())));
        }
        // Room for at most four rows, the rest is scrolled to. With rows of 20 pixels and a frame
        // of 1, two attachments give 42 pixels and nine give 82.
        mAttachments->setMaximumHeight(mAttachments->sizeHintForRow(0) * std::min<int>(draft.attachments.size(), 4) +
                                       2 * mAttachments->frameWidth());
        layout->addWidget(mAttachments);
    }

    auto *buttons = new QHBoxLayout;
    mStatus = new QLabel(this);
    mStatus->setObjectName(u"status"_s);
    buttons->addWidget(mStatus, 1);
    mSendButton = new QPushButton(tr("Send"), this);
    mSendButton->setObjectName(u"send"_s);
    mSendButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    mSendButton->setToolTip(tr("Send the mail through the identity's mail transport (Ctrl+Return)"));
    mSaveButton = new QPushButton(tr("Save"), this);
    mSaveButton->setObjectName(u"save"_s);
    mSaveButton->setDefault(true);
    auto *close = new QPushButton(tr("Close"), this);
    buttons->addWidget(mSendButton);
    buttons->addWidget(mSaveButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(mSendButton, &QPushButton::clicked, this, &MailComposer::send);
    connect(mSaveButton, &QPushButton::clicked, this, &MailComposer::save);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(680, 560);
}

// Adds the selected identity's Cc, Bcc and signature to what the fields already hold. The
// constructor does not call it, and each call adds them again, so it is for a new mail rather than
// for a saved one being reopened.
void MailComposer::addIdentityDefaults()
{
    const SenderIdentity identity = currentIdentity();
    const auto append = [](QLineEdit *field, const QString &addresses) {
        if (!addresses.trimmed().isEmpty()) {
            // With "a" in the field and "b" from the identity, the result is "a, b"; an empty
            // field gets no leading comma.
            field->setText(field->text().isEmpty() ? addresses : field->text() + u", "_s + addresses);
        }
    };
    append(mCc, identity.cc);
    append(mBcc, identity.bcc);
    if (!identity.signature.isEmpty()) {
        // The usual separator, so that replies to this mail can leave the signature out.
        mBody->setPlainText(mBody->toPlainText() + u"\n-- \n"_s + identity.signature);
    }
}

// Makes the next save() modify this item instead of creating a new one, and lets a successful send
// delete it.
void MailComposer::setEditedItem(const Corvel::Item &item)
{
    mSavedItem = item;
}

SenderIdentity MailComposer::currentIdentity() const
{
    const int index = mIdentityBox->currentIndex();
    // A null identity is a normal answer here: composedMail() then leaves out the sender, and
    // send() refuses.
    return mIdentities.isEmpty() || index < 0 ? SenderIdentity() : mIdentities.at(index);
}

// Builds the complete mail, Bcc header included, from the fields and from the parts of the draft
// that have no field (threading headers and attachments). Date and Message-ID are made anew on
// each call, so two calls do not give the same bytes; send() therefore calls it once and passes
// the result on.
QByteArray MailComposer::composedMail() const
{
    const SenderIdentity identity = currentIdentity();
    Mime::MessageBuilder builder;
    builder.setSubject(mSubject->text())
        .setTo(mTo->text())
        .setCc(mCc->text())
        .setBcc(mBcc->text())
        .setBody(mBody->toPlainText())
        .setDate(QDateTime::currentDateTime())
        .setInReplyTo(mDraft.inReplyTo)
        .setReferences(mDraft.references);
    QString domain;
    if (!identity.isNull()) {
        builder.setFrom(QList<Mime::Mailbox>{identity.mailbox()});
        if (!identity.replyTo.isEmpty()) {
            builder.setReplyTo(identity.replyTo);
        }
        // Only for mails in the store; send() takes this header out of the copy that is delivered.
        builder.addHeader("X-Quillo-Identity", QString::number(identity.uoid));
        // Everything after the first '@' of the sender's address.
        domain = identity.address.section(u'@', 1);
    }
    builder.setMessageId(Mime::MessageBuilder::generateMessageId(domain));
    for (const Mime::Attachment &attachment : mDraft.attachments) {
        builder.addAttachment(attachment);
    }
    return builder.build().toBytes();
}

// Saves over the known item if there is one. Otherwise it creates the draft in the identity's own
// drafts folder or, if that is not set, in the default Drafts folder, which has to be requested
// first. Each way ends in one saved() signal.
void MailComposer::save()
{
    // The disabled button blocks clicks only; this check also covers direct calls while a save or
    // a send is running.
    if (mRunningJob) {
        return;
    }
    setBusy(true);
    showStatus(tr("Saving…"));
    if (mSavedItem.isValid()) {
        Corvel::Item item = mSavedItem;
        item.setPayloadData(composedMail());
        auto *job = new Corvel::ItemModifyJob(item, this);
        mRunningJob = job;
        connect(job, &Desktop::Job::result, this, [this, job] { finishSave(job, job->item()); });
        return;
    }
    bool ok = false;
    // The folder is kept as text; an empty or non-numeric one leaves ok false and leads to the
    // default folder below.
    const Corvel::Collection::Id folder = currentIdentity().draftsFolder.toLongLong(&ok);
    if (ok && folder > 0) {
        store(Corvel::Collection(folder));
        return;
    }
    auto *request = new Corvel::SpecialMailCollectionsRequestJob(this);
    request->requestDefaultCollection(Corvel::SpecialMailCollections::Drafts);
    mRunningJob = request;
    connect(request, &Desktop::Job::result, this, [this, request] {
        // Cleared before the branches: store() puts its own job here, and the failure branches
        // must leave the window free to close.
        mRunningJob.clear();
        if (request->error() != 0) {
            finishSave(request, {});
        } else if (!request->collection().isValid()) {
            // The request itself has no error here, so finishSave() would report the draft as
            // saved. This case is therefore reported as a failure on the spot.
            setBusy(false);
            const QString text = tr("There is no Drafts folder to save the mail in.");
            mCloseWhenDone = false;
            showStatus(text);
            Q_EMIT saved(false, text);
        } else {
            store(request->collection());
        }
    });
}

// Creates the draft as a new item. The mail is composed here and not in save(), so text typed
// while the folder was being requested is included.
void MailComposer::store(const Corvel::Collection &folder)
{
    Corvel::Item item(QString::fromLatin1(Mime::Message::mimeType()));
    item.setPayloadData(composedMail());
    // A draft is the user's own mail: read already.
    item.setFlag(Corvel::MessageFlags::Seen);
    auto *job = new Corvel::ItemCreateJob(item, folder, this);
    mRunningJob = job;
    connect(job, &Desktop::Job::result, this, [this, job] { finishSave(job, job->item()); });
}

// Common end of saving, for the folder request as well as for the create and modify jobs. On an
// error the item is ignored and mSavedItem keeps its old value, so another attempt starts from the
// same state.
void MailComposer::finishSave(Desktop::Job *job, const Corvel::Item &item)
{
    mRunningJob.clear();
    setBusy(false);
    if (job->error() != 0) {
        const QString text = tr("The draft could not be saved: %1").arg(job->errorText());
        // A close asked for during the save is dropped, since closing now would lose the unsaved
        // text.
        mCloseWhenDone = false;
        showStatus(text);
        Q_EMIT saved(false, text);
        return;
    }
    // Kept so that the next save modifies this item and does not create a second draft.
    mSavedItem = item;
    showStatus(tr("Saved as draft (item id %1)").arg(item.id()));
    Q_EMIT saved(true, QString());
    // Last, because the window may close here; mRunningJob is already cleared, or closeEvent()
    // would refuse.
    closeIfAsked();
}

// Checks identity, recipients and transport before any job starts; each of these failures goes
// through finishSend(), so the caller gets a sent() signal for them too. Two versions of the mail
// leave this method: the delivered one without the private headers, and `mail` with them for the
// Sent folder.
void MailComposer::send()
{
    if (mRunningJob || mDelivered) {
        return;
    }
    const SenderIdentity identity = currentIdentity();
    if (identity.isNull()) {
        finishSend(false, tr("There is no identity to send the mail as."));
        return;
    }
    const QByteArray mail = composedMail();
    Mime::Message message = Mime::Message::fromBytes(mail);
    QStringList recipients;
    // The addresses are read back from the built mail, and this must happen before the Bcc header
    // is removed below. An address that stands in both To and Cc is listed once, whatever its
    // case.
    for (const QList<Mime::Mailbox> &field : {message.to(), message.cc(), message.bcc()}) {
        for (const Mime::Mailbox &mailbox : field) {
            if (!mailbox.address.isEmpty() && !recipients.contains(mailbox.address, Qt::CaseInsensitive)) {
                recipients.append(mailbox.address);
            }
        }
    }
    if (recipients.isEmpty()) {
        finishSend(false, tr("The mail has no recipient."));
        return;
    }
    // An identity whose transport was removed since sends through the default one.
    bool ok = false;
    const Transports::Transport::Id transportId = identity.transport.toInt(&ok);
    const Transports::TransportManager *transports = Transports::TransportManager::self();
    const Transports::Transport transport = transports->transportById(ok ? transportId : 0);
    if (!transport.isValid()) {
        finishSend(false,
                   transports->errorString().isEmpty()
                       ? tr("There is no mail transport to send the mail through.")
                       : tr("The mail transports cannot be read: %1").arg(transports->errorString()));
        return;
    }
    // The Bcc recipients get the mail through the envelope only: none of them, nor anyone
    // else, may read who they are. The copy kept in Sent still names them, for the sender.
    message.removeHeader("Bcc");
    // Which identity wrote a draft is this program's own note for reopening it.
    message.removeHeader("X-Quillo-Identity");

    setBusy(true);
    showStatus(tr("Sending through %1…").arg(transport.name()));
    auto *job = new Transports::SmtpSendJob(transport, this);
    job->setSender(identity.address);
    job->setRecipients(recipients);
    job->setData(message.toBytes());
    mRunningJob = job;
    // The handler holds its own copy of `mail`, so what is kept in Sent is what was composed for
    // sending, even if the fields are edited meanwhile.
    connect(job, &Desktop::Job::result, this, [this, job, mail] {
        mRunningJob.clear();
        if (job->error() != 0) {
            finishSend(false, tr("The mail could not be sent: %1").arg(job->errorText()));
            return;
        }
        // Set before anything else can fail: from here on send() returns at once and setBusy()
        // leaves the Send button disabled, so a problem with the Sent folder cannot lead to a
        // second delivery.
        mDelivered = true;
        keepSent(mail);
    });
}

// Stores the delivered mail in the Sent folder, after asking for that folder. All failures from
// here on are reported with delivered set to true, as the mail is already out.
void MailComposer::keepSent(const QByteArray &mail)
{
    showStatus(tr("Sent; keeping it in the Sent folder…"));
    auto *request = new Corvel::SpecialMailCollectionsRequestJob(this);
    request->requestDefaultCollection(Corvel::SpecialMailCollections::SentMail);
    mRunningJob = request;
    connect(request, &Desktop::Job::result, this, [this, request, mail] {
        mRunningJob.clear();
        if (request->error() != 0 || !request->collection().isValid()) {
            // The draft stays: it is the only copy the user has.
            finishSend(
                true,
                request->error() != 0
                    ? tr("The mail was sent, but it could not be kept in the Sent folder: %1").arg(request->errorText())
                    : tr("The mail was sent, but there is no Sent folder to keep it in."));
            return;
        }
        Corvel::Item item(QString::fromLatin1(Mime::Message::mimeType()));
        item.setPayloadData(mail);
        item.setFlag(Corvel::MessageFlags::Seen);
        auto *create = new Corvel::ItemCreateJob(item, request->collection(), this);
        mRunningJob = create;
        connect(create, &Desktop::Job::result, this, [this, create] {
            mRunningJob.clear();
            if (create->error() != 0) {
                finishSend(
                    true,
                    tr("The mail was sent, but it could not be kept in the Sent folder: %1").arg(create->errorText()));
                return;
            }
            // Only once the Sent copy is stored, so that at no point both copies are missing.
            removeDraft();
        });
    });
}

void MailComposer::removeDraft()
{
    // The mail was never saved as a draft, so there is nothing to delete and sending ends as a
    // success.
    if (!mSavedItem.isValid()) {
        finishSend(true, QString());
        return;
    }
    auto *job = new Corvel::ItemDeleteJob(mSavedItem, this);
    mRunningJob = job;
    connect(job, &Desktop::Job::result, this, [this, job] {
        mRunningJob.clear();
        if (job->error() != 0) {
            finishSend(true,
                       tr("The mail was sent and kept in the Sent folder, but its draft could not be removed: %1")
                           .arg(job->errorText()));
            return;
        }
        // The item no longer exists in the store, so the window must not go on referring to it.
        mSavedItem = Corvel::Item();
        finishSend(true, QString());
    });
}

// Common end of sending, with three outcomes: not delivered with a text, delivered with a text
// about the Sent copy or the draft, and delivered with no text. Only the last one closes the
// window.
void MailComposer::finishSend(bool delivered, const QString &errorText)
{
    setBusy(false);
    showStatus(errorText.isEmpty() ? tr("Sent") : errorText);
    Q_EMIT sent(delivered, errorText);
    // On a failure, what went wrong stays on screen; the user closes the window again once read.
    mCloseWhenDone = false;
    if (delivered && errorText.isEmpty()) {
        close();
    }
}

void MailComposer::closeIfAsked()
{
    if (mCloseWhenDone) {
        // Reset first, so that the request is used up by this one close.
        mCloseWhenDone = false;
        close();
    }
}

void MailComposer::closeEvent(QCloseEvent *event)
{
    // Closing the window ends its running job half-way: a mail the server took would be
    // kept nowhere and its draft left behind, a draft being saved could be lost. The window
    // closes once the job is done instead.
    if (mRunningJob) {
        // Only remembered here: finishSave() acts on it through closeIfAsked(), while finishSend()
        // clears it and decides by its own outcome.
        mCloseWhenDone = true;
        showStatus(tr("Still working; the window closes when it is done."));
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MailComposer::setBusy(bool busy)
{
    mSaveButton->setEnabled(!busy);
    // After a delivery, Send stays disabled even when the window is idle again; Save comes back.
    mSendButton->setEnabled(!busy && !mDelivered);
}

void MailComposer::showStatus(const QString &text)
{
    mStatus->setText(text);
}
} // namespace Quillo
