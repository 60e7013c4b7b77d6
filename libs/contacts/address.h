#pragma once

#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Contacts
{
class AddressPrivate;
class VCardProperty;

// One postal address of a contact (an ADR property). An address read from a vCard remembers
// its property, so that writing it back keeps the group, the parameters, unknown TYPE values
// and any component beyond the seven defined ones.
class Address
{
    Q_GADGET
public:
    enum class TypeFlag {
        Dom = 1,
        Intl = 2,
        Postal = 4,
        Parcel = 8,
        Home = 16,
        Work = 32,
        Pref = 64,
    };
    Q_DECLARE_FLAGS(Type, TypeFlag)
    Q_FLAG(Type)

    // How formatted() lays an address out. The domestic styles leave out the country.
    enum class FormatStyle {
        Postal = 0, // lines as on an envelope, country in capitals
        MultiLineDomestic = 1,
        MultiLineInternational = 2,
        SingleLineDomestic = 3,
        SingleLineInternational = 4,
    };
    Q_ENUM(FormatStyle)

    Address();
    explicit Address(Type type);
    Address(const Address &other);
    Address(Address &&other) noexcept;
    Address &operator=(const Address &other);
    Address &operator=(Address &&other) noexcept;
    ~Address();

    void swap(Address &other) noexcept { d.swap(other.d); }

    static Address fromProperty(const VCardProperty &property);
    // The ADR property for this address, built on the one it was read from.
    VCardProperty property() const;

    QString postOfficeBox() const;
    void setPostOfficeBox(const QString &value);
    QString extended() const;
    void setExtended(const QString &value);
    QString street() const;
    void setStreet(const QString &value);
    QString locality() const;
    void setLocality(const QString &value);
    QString region() const;
    void setRegion(const QString &value);
    QString postalCode() const;
    void setPostalCode(const QString &value);
    QString country() const;
    void setCountry(const QString &value);

    Type type() const;
    void setType(Type type);
    QStringList customTypes() const;
    void setCustomTypes(const QStringList &types);

    // A short translated label for the type ("Home", "Work", "Postal", "Other").
    QString typeLabel() const;
    static QString typeLabel(Type type);

    // The address laid out in `style`, headed by the name and organisation when given. The
    // city line follows the North American order ("City, Region Code") for addresses in the
    // United States, Canada and Australia and the "Code City" order elsewhere.
    QString formatted(FormatStyle style, const QString &realName = QString(),
                      const QString &organization = QString()) const;

    bool isEmpty() const;

    // Compares components and types, not the source property.
    friend bool operator==(const Address &a, const Address &b);
    friend bool operator!=(const Address &a, const Address &b) { return !(a == b); }

private:
    QSharedDataPointer<AddressPrivate> d;
};
} // namespace Contacts

Q_DECLARE_OPERATORS_FOR_FLAGS(Contacts::Address::Type)
Q_DECLARE_SHARED(Contacts::Address)
