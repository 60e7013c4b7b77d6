#pragma once

#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Contacts
{
class PhoneNumberPrivate;
class VCardProperty;

// One telephone number of a contact (a TEL property) with its type flags. A number read from
// a vCard remembers its property, so that writing it back keeps the group, the parameters and
// the TYPE values that have no flag (vendor types such as X-NEC-SECRET).
class PhoneNumber
{
    Q_GADGET
public:
    enum class TypeFlag {
        Home = 1,
        Work = 2,
        Msg = 4,
        Pref = 8,
        Voice = 16,
        Fax = 32,
        Cell = 64,
        Video = 128,
        Bbs = 256,
        Modem = 512,
        Car = 1024,
        Isdn = 2048,
        Pcs = 4096,
        Pager = 8192,
        Text = 16384,
        TextPhone = 32768,
    };
    Q_DECLARE_FLAGS(Type, TypeFlag)
    Q_FLAG(Type)

    PhoneNumber();
    explicit PhoneNumber(const QString &number, Type type = {});
    PhoneNumber(const PhoneNumber &other);
    PhoneNumber(PhoneNumber &&other) noexcept;
    PhoneNumber &operator=(const PhoneNumber &other);
    PhoneNumber &operator=(PhoneNumber &&other) noexcept;
    ~PhoneNumber();

    void swap(PhoneNumber &other) noexcept { d.swap(other.d); }

    static PhoneNumber fromProperty(const VCardProperty &property);
    // The TEL property for this number, built on the one it was read from.
    VCardProperty property() const;

    // The number as stored; a "tel:" URI is given without its scheme.
    QString number() const;
    void setNumber(const QString &number);

    Type type() const;
    void setType(Type type);
    bool isPreferred() const;

    // TYPE values that have no flag, lower case, as read.
    QStringList customTypes() const;
    void setCustomTypes(const QStringList &types);

    // A short translated label for the type ("Home", "Mobile", "Work Fax", "Other").
    QString typeLabel() const;
    static QString typeLabel(Type type);

    bool isEmpty() const;

    friend bool operator==(const PhoneNumber &a, const PhoneNumber &b);
    friend bool operator!=(const PhoneNumber &a, const PhoneNumber &b) { return !(a == b); }

private:
    QSharedDataPointer<PhoneNumberPrivate> d;
};
} // namespace Contacts

Q_DECLARE_OPERATORS_FOR_FLAGS(Contacts::PhoneNumber::Type)
Q_DECLARE_SHARED(Contacts::PhoneNumber)
