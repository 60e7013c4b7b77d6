#pragma once

#include <mime/mimemailbox.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace Quillo
{
// What the composer needs of an identity: who the mail is from and where its drafts go.
struct SenderIdentity
{
    quint32 uoid = 0;
    QString name; // the identity's own name, as the user chose it
    QString fullName;
    QString address;
    QStringList aliases;
    QString replyTo;
    QString cc;
    QString bcc;
    QString signature; // empty unless the identity adds it to new mails
    QString draftsFolder; // a collection id in decimal, or empty for the default Drafts folder
    QString transport; // a transport id in decimal, or empty for the default transport

    bool isNull() const { return uoid == 0; }
    Mime::Mailbox mailbox() const { return {fullName, address}; }
    // The identity's addresses, aliases included.
    QStringList addresses() const { return QStringList{address} + aliases; }
};

// The user's identities from the identity manager, the default one first; empty when there
// are none.
QList<SenderIdentity> loadIdentities();
} // namespace Quillo
