/*
 * Converts between a TEL property and a number with type flags and custom type words, and builds a
 * readable label from the flags. fromProperty() keeps the property it read; property() writes the
 * current fields onto a copy of it, so whether the source held a URI or plain text decides which
 * of the two is written. Type words go through the table sTypeNames in both directions, and the
 * preference is kept as the Pref flag within the type.
 */
#include "phonenumber.h"

#include "vcardproperty.h"
#include "vcardtypes_p.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace Contacts
{
namespace
{
using TypeName = VCardTypes::TypeName<PhoneNumber::TypeFlag>;

// Pref is not a TYPE value of ours: it travels as PREF.
constexpr TypeName sTypeNames[] = {
    {PhoneNumber::TypeFlag::Home, "home"_L1},
    {PhoneNumber::TypeFlag::Work, "work"_L1},
    {PhoneNumber::TypeFlag::Msg, "msg"_L1},
    {PhoneNumber::TypeFlag::Voice, "voice"_L1},
    {PhoneNumber::TypeFlag::Fax, "fax"_L1},
    {PhoneNumber::TypeFlag::Cell, "cell"_L1},
    {PhoneNumber::TypeFlag::Video, "video"_L1},
    {PhoneNumber::TypeFlag::Bbs, "bbs"_L1},
    {PhoneNumber::TypeFlag::Modem, "modem"_L1},
    {PhoneNumber::TypeFlag::Car, "car"_L1},
    {PhoneNumber::TypeFlag::Isdn, "isdn"_L1},
    {PhoneNumber::TypeFlag::Pcs, "pcs"_L1},
    {PhoneNumber::TypeFlag::Pager, "pager"_L1},
    {PhoneNumber::TypeFlag::Text, "text"_L1},
    {PhoneNumber::TypeFlag::TextPhone, "textphone"_L1},
};

// Takes "url" as well as "uri", in any case. fromProperty() and property() both rely on this test,
// so a change affects how a number is read and how it is written.
bool isUriValue(const VCardProperty &property)
{
    for (const QString &value : property.parameterValues(u"VALUE"_s)) {
        if (value.compare(u"uri"_s, Qt::CaseInsensitive) == 0 || value.compare(u"url"_s, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The text arrives in a variable, which the translation tools cannot extract, so literals passed
// here need a QT_TRANSLATE_NOOP with this same context.
QString translated(const char *text)
{
    return QCoreApplication::translate("Contacts::PhoneNumber", text);
}
} // namespace

class PhoneNumberPrivate : public QSharedData
{
public:
    QString number;
    PhoneNumber::Type type;
    QStringList customTypes;
    // Gives a number that was not read from a vCard a property to build on.
    VCardProperty source{u"TEL"_s};
};

PhoneNumber::PhoneNumber()
    : d(new PhoneNumberPrivate)
{ }

PhoneNumber::PhoneNumber(const QString &number, Type type)
    : d(new PhoneNumberPrivate)
{
    d->number = number;
    d->type = type;
}

// Defaulted below PhoneNumberPrivate because QSharedDataPointer needs the complete class to copy
// or delete it.
PhoneNumber::PhoneNumber(const PhoneNumber &other) = default;
PhoneNumber::PhoneNumber(PhoneNumber &&other) noexcept = default;
PhoneNumber &PhoneNumber::operator=(const PhoneNumber &other) = default;
PhoneNumber &PhoneNumber::operator=(PhoneNumber &&other) noexcept = default;
PhoneNumber::~PhoneNumber() = default;

PhoneNumber PhoneNumber::fromProperty(const VCardProperty &property)
{
    PhoneNumber phone;
    QString number;
    // Either sign is enough, so a value starting with "tel:" counts as a URI even without a VALUE
    // parameter.
    if (isUriValue(property) || property.value().startsWith(u"tel:"_s, Qt::CaseInsensitive)) {
        // A URI is not escaped text: "tel:+1-555;ext=10" keeps its semicolon.
        number = property.value().trimmed();
        // Only the 4 characters of "tel:" are dropped: "tel:+1-555;ext=10" becomes
        // "+1-555;ext=10". A URI with another scheme keeps it, and property() later recognises it
        // by the colon.
        if (number.startsWith(u"tel:"_s, Qt::CaseInsensitive)) {
            number = number.mid(4);
        }
    } else {
        number = property.text().trimmed();
    }
    phone.d->number = number;
    VCardTypes::read<TypeFlag>(property, sTypeNames, TypeFlag::Pref, &phone.d->type, &phone.d->customTypes);
    phone.d->source = property;
    return phone;
}

VCardProperty PhoneNumber::property() const
{
    VCardProperty property = d->source;
    property.setName(u"TEL"_s);
    // Looked at before the value is replaced below, since the old value helps decide which form to
    // write.
    const QString sourceValue = property.value();
    if (isUriValue(property) || sourceValue.startsWith(u"tel:"_s, Qt::CaseInsensitive)) {
        const bool hasScheme = d->number.contains(u':');
        property.setValue(hasScheme ? d->number : u"tel:"_s + d->number);
    } else {
        property.setText(d->number);
    }
    VCardTypes::write<TypeFlag>(property, sTypeNames, TypeFlag::Pref, d->type, d->customTypes);
    return property;
}

QString PhoneNumber::number() const
{
    return d->number;
}

void PhoneNumber::setNumber(const QString &number)
{
    d->number = number;
}

PhoneNumber::Type PhoneNumber::type() const
{
    return d->type;
}

void PhoneNumber::setType(Type type)
{
    // Replaces the preference too: a type without Pref makes the number no longer preferred.
    d->type = type;
}

bool PhoneNumber::isPreferred() const
{
    return d->type.testFlag(TypeFlag::Pref);
}

QStringList PhoneNumber::customTypes() const
{
    return d->customTypes;
}

// Replaces the old list. Words are not matched against the known types, so "home" given here stays
// a custom word and does not set the Home flag.
void PhoneNumber::setCustomTypes(const QStringList &types)
{
    d->customTypes.clear();
    for (const QString &type : types) {
        d->customTypes.append(type.toLower());
    }
}

QString PhoneNumber::typeLabel() const
{
    return typeLabel(d->type);
}

// Reduces the flags step by step: Pref is dropped, Voice mostly so, Home and Work are set aside as
// the leading word, and the rest become a list of kinds. Home, Cell and Pref together give "Home
// Mobile"; Work, Voice and Fax give "Work Fax".
QString PhoneNumber::typeLabel(Type type)
{
    // Has to come before the Voice test: with Pref still set, a preferred voice number would not
    // equal plain Voice, would lose that flag and end up as "Other".
    type &= ~Type(TypeFlag::Pref);
    // Voice is what a telephone does anyway; it only names a number that is nothing else.
    if (type != Type(TypeFlag::Voice)) {
        type &= ~Type(TypeFlag::Voice);
    }
    const bool home = type.testFlag(TypeFlag::Home);
    const bool work = type.testFlag(TypeFlag::Work);
    type &= ~Type(TypeFlag::Home);
    type &= ~Type(TypeFlag::Work);

    struct Label
    {
        TypeFlag flag;
        const char *text;
    };
    // The order of this table is the order in the label, so Fax with Cell reads "Mobile, Fax". The
    // macro merely marks the texts; they are translated on each call, so the static table is not
    // tied to one language.
    static const Label labels[] = {
        {TypeFlag::Cell, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "Mobile")},
        {TypeFlag::Fax, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "Fax")},
        {TypeFlag::Pager, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "Pager")},
        {TypeFlag::Voice, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "Voice")},
        {TypeFlag::Msg, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "Messenger")},
        {TypeFlag::Video, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "Video")},
        {TypeFlag::Text, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "Text")},
        {TypeFlag::TextPhone, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "Text Phone")},
        {TypeFlag::Car, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "Car")},
        {TypeFlag::Isdn, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "ISDN")},
        {TypeFlag::Pcs, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "PCS")},
        {TypeFlag::Bbs, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "Mailbox")},
        {TypeFlag::Modem, QT_TRANSLATE_NOOP("Contacts::PhoneNumber", "Modem")},
    };
    QStringList kinds;
    for (const Label &label : labels) {
        if (type.testFlag(label.flag)) {
            kinds.append(translated(label.text));
        }
    }
    const QString kind = kinds.join(u", "_s);
    // Both flags are tested first, as the single tests below would also match and lose the other
    // word. Whole phrases with %1 are translated, which lets a translation move the kind within
    // the phrase.
    if (home && work) {
        return kind.isEmpty() ? QCoreApplication::translate("Contacts::PhoneNumber", "Home, Work")
                              : QCoreApplication::translate("Contacts::PhoneNumber", "Home, Work %1").arg(kind);
    }
    if (home) {
        return kind.isEmpty() ? QCoreApplication::translate("Contacts::PhoneNumber", "Home")
                              : QCoreApplication::translate("Contacts::PhoneNumber", "Home %1").arg(kind);
    }
    if (work) {
        return kind.isEmpty() ? QCoreApplication::translate("Contacts::PhoneNumber", "Work")
                              : QCoreApplication::translate("Contacts::PhoneNumber", "Work %1").arg(kind);
    }
    // Reached without Home or Work; "Other" covers a type with no flags or with Pref alone.
    return kind.isEmpty() ? QCoreApplication::translate("Contacts::PhoneNumber", "Other") : kind;
}

bool PhoneNumber::isEmpty() const
{
    // Types do not count: an entry with flags but no number is empty.
    return d->number.isEmpty();
}

bool operator==(const PhoneNumber &a, const PhoneNumber &b)
{
    // Numbers are compared as written, so "+1 555" and "+1555" differ. As Pref is part of the
    // type, a preferred number differs from the same one not preferred; the source property is not
    // compared.
    return a.d->number == b.d->number && a.d->type == b.d->type && a.d->customTypes == b.d->customTypes;
}
} // namespace Contacts
