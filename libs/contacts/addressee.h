#pragma once

#include <QDateTime>
#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Contacts
{
class AddresseePrivate;
class Address;
class Email;
class PhoneNumber;
class VCardProperty;

// What a contact search index needs: every name and e-mail address of a contact, trimmed,
// without empty ones and without repeats, as written. Folding for search is the index's
// business: it folds these and its queries with one function, so that both sides meet.
struct SearchKeys
{
    QStringList names; // formatted names (all languages), the assembled name, nicknames
    QStringList emails;
};

// A contact: one vCard.
//
// The contact is its list of vCard properties, in the order read; the typed accessors read
// from that list and the setters change only the properties they are about. So a property we
// do not model, a parameter we do not understand, a group (item1.EMAIL with its
// item1.X-ABLABEL) all survive a read-change-write, and writing an unchanged contact gives
// back what was read. Implicitly shared.
class Addressee
{
public:
    Addressee();
    Addressee(const Addressee &other);
    Addressee(Addressee &&other) noexcept;
    Addressee &operator=(const Addressee &other);
    Addressee &operator=(Addressee &&other) noexcept;
    ~Addressee();

    void swap(Addressee &other) noexcept { d.swap(other.d); }

    // "text/vcard", the content type of contacts in the store.
    static QString mimeType();

    // True when no property other than UID, REV, PRODID and KIND has a value.
    bool isEmpty() const;

    QString uid() const;
    void setUid(const QString &uid);

    // FN. The setter changes the first FN (keeping its parameters) and leaves alternates in
    // other languages alone; an empty name removes every FN.
    QString formattedName() const;
    void setFormattedName(const QString &name);

    // The parts of N.
    QString familyName() const;
    void setFamilyName(const QString &value);
    QString givenName() const;
    void setGivenName(const QString &value);
    QString additionalName() const;
    void setAdditionalName(const QString &value);
    QString prefix() const;
    void setPrefix(const QString &value);
    QString suffix() const;
    void setSuffix(const QString &value);

    // Sets all parts of N from a name as people write it: "Dr. John Q. Public, III",
    // "Public, John Q.", "Ludwig van Beethoven". A single word becomes the given name.
    void setNameFromString(const QString &name);
    // The parts of N joined with spaces: prefix, given, additional, family, suffix.
    QString assembledName() const;
    // The name to show: the formatted name, else the assembled name.
    QString realName() const;

    QString nickName() const;
    void setNickName(const QString &nickName);

    // The first component of the first ORG; the setter keeps the units after it.
    QString organization() const;
    void setOrganization(const QString &organization);

    QString title() const;
    void setTitle(const QString &title);

    // All NOTE texts joined by line breaks; the setter replaces them by one (empty: none).
    QString note() const;
    void setNote(const QString &note);

    QStringList categories() const;
    void setCategories(const QStringList &categories);

    // The first BDAY that is a date or date-time. A date alone is local midnight with
    // birthdayHasTime() false. A BDAY without year (--0203) or given as text is not valid.
    QDateTime birthday() const;
    // birthday().date() without building a local-time QDateTime for a date alone (which
    // looks up the system's time zone): the date as written.
    QDate birthdayDate() const;
    bool birthdayHasTime() const;
    // A date without time; a null date removes the birthday.
    void setBirthday(const QDate &date);
    // A date-time; an invalid one removes the birthday.
    void setBirthday(const QDateTime &dateTime);

    // E-mail addresses, the preferred ones first (by PREF), else in the order stored.
    QStringList emails() const;
    QList<Email> emailList() const;
    // The first of emails(), or empty.
    QString preferredEmail() const;
    // Replaces the addresses; the first becomes the preferred one. An address that the
    // contact had already keeps its parameters and group.
    void setEmails(const QStringList &emails);
    void setEmailList(const QList<Email> &emails);
    // Adds an address (or, when there, only makes it preferred if asked to).
    void insertEmail(const QString &email, bool preferred = false);
    void removeEmail(const QString &email);
    // "Name <address>" for `email`, or for the preferred address when `email` is empty; the
    // bare address when the contact has no name; empty when there is no address at all.
    QString fullEmail(const QString &email = QString()) const;

    // Phone numbers in the order stored.
    QList<PhoneNumber> phoneNumbers() const;
    void setPhoneNumbers(const QList<PhoneNumber> &numbers);
    // Replaces the entry with the same number, else appends.
    void insertPhoneNumber(const PhoneNumber &number);
    void removePhoneNumber(const QString &number);

    // Postal addresses in the order stored.
    QList<Address> addresses() const;
    void setAddresses(const QList<Address> &addresses);
    // Replaces an equal address, else appends.
    void insertAddress(const Address &address);
    void removeAddress(const Address &address);

    SearchKeys searchKeys() const;

    // Every property in order, modelled or not (BEGIN, END and VERSION are not properties).
    QList<VCardProperty> properties() const;
    // The properties with that name (case-insensitive), in order.
    QList<VCardProperty> properties(const QString &name) const;
    void setProperties(const QList<VCardProperty> &properties);
    void appendProperty(const VCardProperty &property);
    void removeProperties(const QString &name);

    // The text of the first property called `name` ("X-ASSISTANT"), or empty.
    QString customText(const QString &name) const;
    // Replaces the properties called `name` by one holding `text`; an empty text removes them.
    void setCustomText(const QString &name, const QString &text);

    friend bool operator==(const Addressee &a, const Addressee &b);
    friend bool operator!=(const Addressee &a, const Addressee &b) { return !(a == b); }

private:
    QSharedDataPointer<AddresseePrivate> d;
};
} // namespace Contacts

Q_DECLARE_SHARED(Contacts::Addressee)
