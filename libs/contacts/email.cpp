/*
 * Converts between an EMAIL property and an address with types and a preferred flag.
 * fromProperty() keeps the property it read, and property() lays the current fields over a copy of
 * it. The type "pref" is not stored in `types`: both fromProperty() and setTypes() turn it into
 * the flag.
 */
#include "email.h"

#include "vcardproperty.h"

using namespace Qt::StringLiterals;

namespace Contacts
{
class EmailPrivate : public QSharedData
{
public:
    QString mail;
    QStringList types;
    bool preferred = false;
    // Gives an entry that was not read from a vCard a property to build on.
    VCardProperty source{u"EMAIL"_s};
};

Email::Email()
    : d(new EmailPrivate)
{ }

Email::Email(const QString &mail, bool preferred)
    : d(new EmailPrivate)
{
    d->mail = mail;
    d->preferred = preferred;
}

Email::Email(const Email &other) = default;
Email::Email(Email &&other) noexcept = default;
Email &Email::operator=(const Email &other) = default;
Email &Email::operator=(Email &&other) noexcept = default;
Email::~Email() = default;

Email Email::fromProperty(const VCardProperty &property)
{
    Email email;
    QString mail = property.text().trimmed();
    // Some writers store the address as a URI.
    if (mail.startsWith(u"mailto:"_s, Qt::CaseInsensitive)) {
        mail = mail.mid(7);
    }
    email.d->mail = mail;
    bool typedPreferred = false;
    for (const QString &type : property.types()) {
        if (type == u"pref") {
            typedPreferred = true;
        } else {
            email.d->types.append(type);
        }
    }
    // Either sign is enough: a "pref" type or a positive preference.
    email.d->preferred = typedPreferred || property.preference() > 0;
    email.d->source = property;
    return email;
}

VCardProperty Email::property() const
{
    VCardProperty property = d->source;
    property.setName(u"EMAIL"_s);
    property.setText(d->mail);
    // Rewrite TYPE only when it changed, so the spelling read stays as it was.
    if (property.types() != d->types) {
        property.setTypes(d->types);
    }
    // A preference already set is kept: an address read with 2 is written with 2, and 1 is used
    // just where there was none.
    if (!d->preferred) {
        property.setPreference(0);
    } else if (property.preference() == 0) {
        property.setPreference(1);
    }
    return property;
}

QString Email::mail() const
{
    return d->mail;
}

void Email::setMail(const QString &mail)
{
    d->mail = mail;
}

bool Email::isPreferred() const
{
    return d->preferred;
}

void Email::setPreferred(bool preferred)
{
    d->preferred = preferred;
}

QStringList Email::types() const
{
    return d->types;
}

void Email::setTypes(const QStringList &types)
{
    d->types.clear();
    for (const QString &type : types) {
        if (type.compare(u"pref"_s, Qt::CaseInsensitive) == 0) {
            // Sets the flag but nothing here clears it: setTypes({"work"}) on a preferred address
            // leaves it preferred.
            d->preferred = true;
        } else {
            d->types.append(type.toLower());
        }
    }
}

bool Email::isEmpty() const
{
    return d->mail.isEmpty();
}

bool operator==(const Email &a, const Email &b)
{
    // Types are compared in order, so "home, work" differs from "work, home".
    return a.d->mail.compare(b.d->mail, Qt::CaseInsensitive) == 0 && a.d->preferred == b.d->preferred &&
        a.d->types == b.d->types;
}
} // namespace Contacts
