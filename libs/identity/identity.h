#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace Identities
{
// A plain-text signature and whether it is added to new mails.
struct Signature
{
    QString text;
    bool enabled = false;

    bool isEmpty() const { return text.isEmpty(); }
    friend bool operator==(const Signature &, const Signature &) = default;
};

// One mail identity: the sender profile a mail is written with. A value; the manager hands
// out copies, and a changed copy reaches the file only through the manager.
//
// A default-constructed identity is null (uoid 0): the answer of a look-up that found
// nothing. Stored identities never have uoid 0.
class Identity
{
public:
    Identity();
    ~Identity();
    Identity(const Identity &other);
    Identity &operator=(const Identity &other);

    bool isNull() const;

    quint32 uoid() const;
    // Set by the manager only: uoids are unique among the stored identities.
    void setUoid(quint32 uoid);

    QString identityName() const;
    void setIdentityName(const QString &name);

    QString primaryEmailAddress() const;
    void setPrimaryEmailAddress(const QString &address);

    QStringList emailAliases() const;
    void setEmailAliases(const QStringList &aliases);

    QString fullName() const;
    void setFullName(const QString &name);

    // The full name and the primary address as one address ("Ann Example <ann@example.org>",
    // the name quoted where it needs to be), or the bare address without a full name.
    QString fullEmailAddress() const;
    // Whether the address is the primary one or an alias (compared ignoring case).
    bool matchesAddress(const QString &address) const;

    QString organization() const;
    void setOrganization(const QString &organization);

    QString replyToAddress() const;
    void setReplyToAddress(const QString &address);

    // Addresses always added as Cc and Bcc.
    QString cc() const;
    void setCc(const QString &address);
    QString bcc() const;
    void setBcc(const QString &address);

    Signature signature() const;
    void setSignature(const Signature &signature);

    // The outgoing transport's identifier in decimal, or empty for the default transport.
    QString transport() const;
    void setTransport(const QString &transport);

    // The Drafts folder's collection id in decimal, or empty for the store's default one.
    QString drafts() const;
    void setDrafts(const QString &drafts);

    // Whether the manager that handed the identity out holds it as its default.
    bool isDefault() const;
    void setIsDefault(bool isDefault);

    // The file form. Keys this version does not know survive a read-change-write, so that
    // an older program does not strip what a newer one stored.
    QJsonObject toJson() const;
    static Identity fromJson(const QJsonObject &object);

    // Same stored content (the default mark is the manager's, not part of the content).
    bool operator==(const Identity &other) const;
    bool operator!=(const Identity &other) const { return !(*this == other); }

private:
    QJsonObject mExtra;
    quint32 mUoid = 0;
    QString mIdentityName;
    QString mPrimaryEmailAddress;
    QStringList mEmailAliases;
    QString mFullName;
    QString mOrganization;
    QString mReplyTo;
    QString mCc;
    QString mBcc;
    Signature mSignature;
    QString mTransport;
    QString mDrafts;
    bool mIsDefault = false;
};
} // namespace Identities

Q_DECLARE_TYPEINFO(Identities::Identity, Q_RELOCATABLE_TYPE);
