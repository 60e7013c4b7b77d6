#pragma once

#include "mailtemplates.h"
#include "senderidentity.h"

#include <corvel/corvelitem.h>

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace Desktop
{
class Job;
}

namespace Quillo
{
// A window for writing a mail: identity, recipients, subject, text and attachments, opened
// with a draft from MailTemplates. Save stores the mail: a composer opened on a stored draft
// replaces that draft, any other one creates a draft in the identity's Drafts folder (or the
// store's default Drafts folder) and replaces that one on the next save. Send hands the mail
// to the identity's transport (or the default one) and, once the server took it, keeps it
// in the Sent folder, removes the draft it came from and closes the window; a mail that was
// not sent leaves the draft alone and the window open with the server's answer. Deletes
// itself when closed.
class MailComposer : public QWidget
{
    Q_OBJECT
public:
    // identities: the default one first; the draft's identity (or, without one, the first
    // whose address the mail was sent to) is chosen, else the default.
    MailComposer(const Draft &draft, const QList<SenderIdentity> &identities, const QString &windowTitle,
                 QWidget *parent = nullptr);

    // For a new mail (a reply, a forward): adds the chosen identity's Cc and Bcc addresses to
    // the fields and its signature below the text.
    void addIdentityDefaults();

    // Makes Save replace this stored draft instead of creating a new one.
    void setEditedItem(const Corvel::Item &item);

    // The mail as Save would store it.
    QByteArray composedMail() const;

    // Where the last save went; invalid before one succeeded.
    Corvel::Item savedItem() const { return mSavedItem; }

public Q_SLOTS:
    void save();
    void send();

Q_SIGNALS:
    // One per save(): ok and the stored item, or the error text.
    void saved(bool ok, const QString &errorText);
    // One per send(): delivered tells whether the server took the mail. The error text says
    // why it did not, or what failed afterwards (keeping it in Sent, removing the draft);
    // it is empty when all went well.
    void sent(bool delivered, const QString &errorText);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    SenderIdentity currentIdentity() const;
    void closeIfAsked();
    void store(const Corvel::Collection &folder);
    void finishSave(Desktop::Job *job, const Corvel::Item &item);
    void keepSent(const QByteArray &mail);
    void removeDraft();
    void finishSend(bool delivered, const QString &errorText);
    void setBusy(bool busy);
    void showStatus(const QString &text);

    Draft mDraft;
    QList<SenderIdentity> mIdentities;
    Corvel::Item mSavedItem;
    QComboBox *mIdentityBox = nullptr;
    QLineEdit *mTo = nullptr;
    QLineEdit *mCc = nullptr;
    QLineEdit *mBcc = nullptr;
    QLineEdit *mSubject = nullptr;
    QPlainTextEdit *mBody = nullptr;
    QListWidget *mAttachments = nullptr;
    QPushButton *mSaveButton = nullptr;
    QPushButton *mSendButton = nullptr;
    // Set once the server took the mail: it is not sent twice.
    bool mDelivered = false;
    // Set when the window was asked to close while a job ran.
    bool mCloseWhenDone = false;
    QLabel *mStatus = nullptr;
    QPointer<Desktop::Job> mRunningJob;
};
} // namespace Quillo
