#pragma once

#include <QJsonObject>
#include <QList>
#include <QSharedDataPointer>
#include <QString>

namespace Contacts
{
class ContactGroupPrivate;

// A contact group (distribution list): references to stored contacts and plain entries of a
// name and an e-mail address. Stored as "application/x-corvel-contactgroup" (see
// ContactGroupConverter). Implicitly shared.
class ContactGroup
{
public:
    // A member that is a stored contact, named by its store item id (decimal text). An empty
    // preferred e-mail means "the contact's own preferred address".
    class ContactReference
    {
    public:
        ContactReference() = default;
        explicit ContactReference(const QString &uid)
            : mUid(uid)
        { }

        QString uid() const { return mUid; }
        void setUid(const QString &uid) { mUid = uid; }
        QString preferredEmail() const { return mPreferredEmail; }
        void setPreferredEmail(const QString &email) { mPreferredEmail = email; }
        // Keys of the stored form that this version does not know; written back unchanged.
        QJsonObject extra() const { return mExtra; }
        void setExtra(const QJsonObject &extra) { mExtra = extra; }

        friend bool operator==(const ContactReference &, const ContactReference &) = default;

    private:
        QString mUid;
        QString mPreferredEmail;
        QJsonObject mExtra;
    };

    // A member that is no stored contact: a name and an address.
    class Data
    {
    public:
        Data() = default;
        Data(const QString &name, const QString &email)
            : mName(name)
            , mEmail(email)
        { }

        QString name() const { return mName; }
        void setName(const QString &name) { mName = name; }
        QString email() const { return mEmail; }
        void setEmail(const QString &email) { mEmail = email; }
        QJsonObject extra() const { return mExtra; }
        void setExtra(const QJsonObject &extra) { mExtra = extra; }

        friend bool operator==(const Data &, const Data &) = default;

    private:
        QString mName;
        QString mEmail;
        QJsonObject mExtra;
    };

    ContactGroup();
    explicit ContactGroup(const QString &name);
    ContactGroup(const ContactGroup &other);
    ContactGroup(ContactGroup &&other) noexcept;
    ContactGroup &operator=(const ContactGroup &other);
    ContactGroup &operator=(ContactGroup &&other) noexcept;
    ~ContactGroup();

    void swap(ContactGroup &other) noexcept { d.swap(other.d); }

    static QString mimeType();

    QString id() const;
    void setId(const QString &id);
    QString name() const;
    void setName(const QString &name);

    // All members: references and data entries together.
    int count() const;

    int contactReferenceCount() const;
    ContactReference contactReference(int index) const;
    QList<ContactReference> contactReferences() const;
    void append(const ContactReference &reference);
    void removeContactReference(int index);

    int dataCount() const;
    Data data(int index) const;
    QList<Data> dataEntries() const;
    void append(const Data &data);
    void removeData(int index);

    void removeAllMembers();

    // Top-level keys of the stored form that this version does not know.
    QJsonObject extra() const;
    void setExtra(const QJsonObject &extra);

    friend bool operator==(const ContactGroup &a, const ContactGroup &b);
    friend bool operator!=(const ContactGroup &a, const ContactGroup &b) { return !(a == b); }

private:
    QSharedDataPointer<ContactGroupPrivate> d;
};
} // namespace Contacts

Q_DECLARE_SHARED(Contacts::ContactGroup)
