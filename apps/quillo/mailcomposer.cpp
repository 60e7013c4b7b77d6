#include "mailcomposer.h"

#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemmodifyjob.h>
#include <corvel/corvelspecialmailcollectionsrequestjob.h>

#include <mime/mimemessage.h>
#include <mime/mimemessagebuilder.h>

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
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
    for (qsizetype i = 0; i < identities.size(); ++i) {
        if (draft.identity != 0 && identities.at(i).uoid == draft.identity) {
            return int(i);
        }
    }
    for (const Mime::Mailbox &mailbox : draft.identityHints) {
        for (qsizetype i = 0; i < identities.size(); ++i) {
            if (identities.at(i).addresses().contains(mailbox.address, Qt::CaseInsensitive)) {
                return int(i);
            }
        }
    }
    return identities.isEmpty() ? -1 : 0;
}
} // namespace

MailComposer::MailComposer(const Draft &draft, const QList<SenderIdentity> &identities, const QString &windowTitle,
                           QWidget *parent)
    : QWidget(parent, Qt::Window)
    , mDraft(draft)
    , mIdentities(identities)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(windowTitle);

    auto *layout = new QVBoxLayout(this);
    auto *notice = new QLabel(tr("Sending is not available yet: save the mail as a draft to keep it."), this);
    notice->setObjectName(u"notice"_s);
    notice->setWordWrap(true);
    notice->setFrameShape(QFrame::StyledPanel);
    notice->setMargin(6);
    layout->addWidget(notice);

    auto *form = new QFormLayout;
    mIdentityBox = new QComboBox(this);
    mIdentityBox->setObjectName(u"identity"_s);
    for (const SenderIdentity &identity : std::as_const(mIdentities)) {
        mIdentityBox->addItem(tr("%1 (%2)").arg(identity.name, identity.mailbox().prettyAddress()), identity.uoid);
    }
    if (mIdentities.isEmpty()) {
        mIdentityBox->addItem(tr("No identity: the mail is saved without a sender"));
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
        mAttachments->setMaximumHeight(mAttachments->sizeHintForRow(0) * std::min<int>(draft.attachments.size(), 4) +
                                       2 * mAttachments->frameWidth());
        layout->addWidget(mAttachments);
    }

    auto *buttons = new QHBoxLayout;
    mStatus = new QLabel(this);
    mStatus->setObjectName(u"status"_s);
    buttons->addWidget(mStatus, 1);
    auto *send = new QPushButton(tr("Send"), this);
    send->setEnabled(false);
    send->setToolTip(tr("Sending is not available yet"));
    mSaveButton = new QPushButton(tr("Save"), this);
    mSaveButton->setObjectName(u"save"_s);
    mSaveButton->setDefault(true);
    auto *close = new QPushButton(tr("Close"), this);
    buttons->addWidget(send);
    buttons->addWidget(mSaveButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(mSaveButton, &QPushButton::clicked, this, &MailComposer::save);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(680, 560);
}

void MailComposer::addIdentityDefaults()
{
    const SenderIdentity identity = currentIdentity();
    const auto append = [](QLineEdit *field, const QString &addresses) {
        if (!addresses.trimmed().isEmpty()) {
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

void MailComposer::setEditedItem(const Corvel::Item &item)
{
    mSavedItem = item;
}

SenderIdentity MailComposer::currentIdentity() const
{
    const int index = mIdentityBox->currentIndex();
    return mIdentities.isEmpty() || index < 0 ? SenderIdentity() : mIdentities.at(index);
}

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
        builder.addHeader("X-Quillo-Identity", QString::number(identity.uoid));
        domain = identity.address.section(u'@', 1);
    }
    builder.setMessageId(Mime::MessageBuilder::generateMessageId(domain));
    for (const Mime::Attachment &attachment : mDraft.attachments) {
        builder.addAttachment(attachment);
    }
    return builder.build().toBytes();
}

void MailComposer::save()
{
    if (mRunningJob) {
        return;
    }
    mSaveButton->setEnabled(false);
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
    const Corvel::Collection::Id folder = currentIdentity().draftsFolder.toLongLong(&ok);
    if (ok && folder > 0) {
        store(Corvel::Collection(folder));
        return;
    }
    auto *request = new Corvel::SpecialMailCollectionsRequestJob(this);
    request->requestDefaultCollection(Corvel::SpecialMailCollections::Drafts);
    mRunningJob = request;
    connect(request, &Desktop::Job::result, this, [this, request] {
        mRunningJob.clear();
        if (request->error() != 0) {
            finishSave(request, {});
        } else if (!request->collection().isValid()) {
            mSaveButton->setEnabled(true);
            const QString text = tr("There is no Drafts folder to save the mail in.");
            showStatus(text);
            Q_EMIT saved(false, text);
        } else {
            store(request->collection());
        }
    });
}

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

void MailComposer::finishSave(Desktop::Job *job, const Corvel::Item &item)
{
    mRunningJob.clear();
    mSaveButton->setEnabled(true);
    if (job->error() != 0) {
        const QString text = tr("The draft could not be saved: %1").arg(job->errorText());
        showStatus(text);
        Q_EMIT saved(false, text);
        return;
    }
    mSavedItem = item;
    showStatus(tr("Saved as draft (item id %1)").arg(item.id()));
    Q_EMIT saved(true, QString());
}

void MailComposer::showStatus(const QString &text)
{
    mStatus->setText(text);
}
} // namespace Quillo
