/*
 * Translates between a vCard ADR property and an address made of text components, type flags and
 * custom types. fromProperty() keeps the property it read, and property() starts from that copy
 * and replaces its name, value and types, so whatever else it held is carried along. formatted()
 * builds display text from the same components. Comparison and isEmpty() leave the kept property
 * out of account.
 */
#include "address.h"

#include "vcardproperty.h"
#include "vcardtext_p.h"
#include "vcardtypes_p.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace Contacts
{
namespace
{
// The order is that of the fields in an ADR value. Reading and writing use these numbers as
// positions, so reordering them would put the text into the wrong fields. ComponentCount must stay
// last, as it sizes the array.
enum Component { PostOfficeBox, Extended, Street, Locality, Region, PostalCode, Country, ComponentCount };

using TypeName = VCardTypes::TypeName<Address::TypeFlag>;

// Used both to read and to write the types, so the two directions cannot drift apart. Pref has no
// entry here and is passed separately in both calls.
constexpr TypeName sTypeNames[] = {
    {Address::TypeFlag::Dom, "dom"_L1},       {Address::TypeFlag::Intl, "intl"_L1},
    {Address::TypeFlag::Postal, "postal"_L1}, {Address::TypeFlag::Parcel, "parcel"_L1},
    {Address::TypeFlag::Home, "home"_L1},     {Address::TypeFlag::Work, "work"_L1},
};

// Compares the whole name without regard to case or outer spaces, so " USA " matches. An empty or
// unlisted country gives the order with the postal code first.
bool usesNorthAmericanOrder(const QString &country)
{
    static const QStringList names = {
        u"us"_s, u"usa"_s,    u"u.s.a."_s, u"u.s."_s,      u"united states"_s, u"united states of america"_s,
        u"ca"_s, u"canada"_s, u"au"_s,     u"australia"_s,
    };
    return names.contains(country.trimmed().toLower());
}
} // namespace

class AddressPrivate : public QSharedData
{
public:
    QString components[ComponentCount];
    Address::Type type;
    QStringList customTypes;
    // A new address starts from an empty ADR property, so property() needs no separate path for
    // it.
    VCardProperty source{u"ADR"_s};
};

Address::Address()
    : d(new AddressPrivate)
{ }

Address::Address(Type type)
    : d(new AddressPrivate)
{
    d->type = type;
}

Address::Address(const Address &other) = default;
Address::Address(Address &&other) noexcept = default;
Address &Address::operator=(const Address &other) = default;
Address &Address::operator=(Address &&other) noexcept = default;
Address::~Address() = default;

// Components missing from a short value stay empty. Those past the last known one are not stored
// as components and survive only in the kept source.
Address Address::fromProperty(const VCardProperty &property)
{
    Address address;
    const QStringList components = property.components();
    for (int i = 0; i < ComponentCount && i < components.size(); ++i) {
        address.d->components[i] = components[i];
    }
    VCardTypes::read<TypeFlag>(property, sTypeNames, TypeFlag::Pref, &address.d->type, &address.d->customTypes);
    address.d->source = property;
    return address;
}

VCardProperty Address::property() const
{
    VCardProperty property = d->source;
    property.setName(u"ADR"_s);
    // Components we do not model stay escaped exactly as they were read.
    const QString sourceValue = d->source.value();
    // The parts are views into sourceValue, which therefore has to stay alive until the last loop
    // is done.
    const QList<QStringView> sourceParts = VCardText::splitEscaped(sourceValue, u';');
    QString value;
    for (int i = 0; i < ComponentCount; ++i) {
        // Empty components keep their separators, as a reader finds the fields by position. An
        // address with only the locality "Bonn" is written as ";;;Bonn;;;".
        if (i > 0) {
            value += u';';
        }
        value += VCardText::escape(d->components[i]);
    }
    // With nine parts in the source, the first seven come from the components and the last two are
    // appended here. They must not be escaped again, since they were never unescaped.
    for (qsizetype i = ComponentCount; i < sourceParts.size(); ++i) {
        value += u';';
        value += sourceParts[i];
    }
    property.setValue(value);

    VCardTypes::write<TypeFlag>(property, sTypeNames, TypeFlag::Pref, d->type, d->customTypes);
    return property;
}

QString Address::postOfficeBox() const
{
    return d->components[PostOfficeBox];
}

void Address::setPostOfficeBox(const QString &value)
{
    d->components[PostOfficeBox] = value;
}

QString Address::extended() const
{
    return d->components[Extended];
}

void Address::setExtended(const QString &value)
{
    d->components[Extended] = value;
}

QString Address::street() const
{
    return d->components[Street];
}

void Address::setStreet(const QString &value)
{
    d->components[Street] = value;
}

QString Address::locality() const
{
    return d->components[Locality];
}

void Address::setLocality(const QString &value)
{
    d->components[Locality] = value;
}

QString Address::region() const
{
    return d->components[Region];
}

void Address::setRegion(const QString &value)
{
    d->components[Region] = value;
}

QString Address::postalCode() const
{
    return d->components[PostalCode];
}

void Address::setPostalCode(const QString &value)
{
    d->components[PostalCode] = value;
}

QString Address::country() const
{
    return d->components[Country];
}

void Address::setCountry(const QString &value)
{
    d->components[Country] = value;
}

Address::Type Address::type() const
{
    return d->type;
}

void Address::setType(Type type)
{
    d->type = type;
}

QStringList Address::customTypes() const
{
    return d->customTypes;
}

// Stored in lower case so that later comparisons do not depend on how the caller wrote them.
void Address::setCustomTypes(const QStringList &types)
{
    d->customTypes.clear();
    for (const QString &type : types) {
        d->customTypes.append(type.toLower());
    }
}

QString Address::typeLabel() const
{
    return typeLabel(d->type);
}

// The labels follow the order of the table, not of the flags: Home and Work together give "Home,
// Work" before translation. Pref has no label, so an address with that flag alone is shown as
// "Other".
QString Address::typeLabel(Type type)
{
    struct Label
    {
        TypeFlag flag;
        const char *text;
    };
    // QT_TRANSLATE_NOOP only marks the texts for extraction. The translation happens at each call,
    // so the static table does not hold on to one language.
    static const Label labels[] = {
        {TypeFlag::Home, QT_TRANSLATE_NOOP("Contacts::Address", "Home")},
        {TypeFlag::Work, QT_TRANSLATE_NOOP("Contacts::Address", "Work")},
        {TypeFlag::Postal, QT_TRANSLATE_NOOP("Contacts::Address", "Postal")},
        {TypeFlag::Parcel, QT_TRANSLATE_NOOP("Contacts::Address", "Parcel")},
        {TypeFlag::Dom, QT_TRANSLATE_NOOP("Contacts::Address", "Domestic")},
        {TypeFlag::Intl, QT_TRANSLATE_NOOP("Contacts::Address", "International")},
    };
    QStringList parts;
    for (const Label &label : labels) {
        if (type.testFlag(label.flag)) {
            parts.append(QCoreApplication::translate("Contacts::Address", label.text));
        }
    }
    if (parts.isEmpty()) {
        return QCoreApplication::translate("Contacts::Address", "Other");
    }
    return parts.join(u", "_s);
}

// Collects the non-empty parts as lines and joins them at the end, with line breaks or with commas
// for the single-line styles. The domestic styles leave the country out, yet it still decides the
// order of locality, region and postal code.
QString Address::formatted(FormatStyle style, const QString &realName, const QString &organization) const
{
    const bool international = style == FormatStyle::Postal || style == FormatStyle::MultiLineInternational ||
        style == FormatStyle::SingleLineInternational;
    const bool singleLine = style == FormatStyle::SingleLineDomestic || style == FormatStyle::SingleLineInternational;

    QStringList lines;
    // Dropping blank parts here keeps empty lines and doubled commas out of the result, so the
    // callers need no checks of their own.
    auto add = [&lines](const QString &text) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) {
            lines.append(trimmed);
        }
    };
    add(realName);
    add(organization);
    add(postOfficeBox());
    add(extended());
    // A street may carry line breaks of its own (2.1 multi-line addresses).
    for (const QString &line : street().split(u'\n')) {
        add(line);
    }

    const QString locality = this->locality().trimmed();
    const QString region = this->region().trimmed();
    const QString code = postalCode().trimmed();
    if (usesNorthAmericanOrder(country())) {
        QString line = locality;
        // Trimming removes the space left over when the region or the code is missing. Locality
        // "Springfield", region "IL" and code "62704" give "Springfield, IL 62704"; without a
        // locality the line is "IL 62704", with no leading comma.
        const QString regionCode = QStringList{region, code}.join(u' ').trimmed();
        if (!regionCode.isEmpty()) {
            line += line.isEmpty() ? regionCode : u", "_s + regionCode;
        }
        add(line);
    } else {
        // The code comes first and the region gets a line of its own, as in "10115 Berlin". add()
        // trims the space left when one of the two is missing.
        add(QStringList{code, locality}.join(u' '));
        add(region);
    }
    if (international) {
        add(style == FormatStyle::Postal ? country().toUpper() : country());
    }
    return lines.join(singleLine ? u", "_s : u"\n"_s);
}

// Types do not count, so an address with only a type is empty. The text is not trimmed, so a
// component holding a single space makes it non-empty.
bool Address::isEmpty() const
{
    for (const QString &component : d->components) {
        if (!component.isEmpty()) {
            return false;
        }
    }
    return true;
}

// The order of the custom types matters. Two equal addresses can still write different properties,
// because the source each was read from is not compared.
bool operator==(const Address &a, const Address &b)
{
    for (int i = 0; i < ComponentCount; ++i) {
        if (a.d->components[i] != b.d->components[i]) {
            return false;
        }
    }
    return a.d->type == b.d->type && a.d->customTypes == b.d->customTypes;
}
} // namespace Contacts
