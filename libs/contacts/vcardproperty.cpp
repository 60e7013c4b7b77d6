/*
 * Holds one vCard line as name, group, parameters and either escaped text or bytes, in implicitly
 * shared data that is copied on the first write to a shared copy. The text, component and list
 * accessors work on the same escaped string: readers split first and unescape after, writers
 * escape each piece and then join. The type and preference accessors go through the parameter list
 * in the same way, so a change made by one is seen by the others.
 */
#include "vcardproperty.h"

#include "vcardtext_p.h"

using namespace Qt::StringLiterals;

namespace Contacts
{
// Only one of value and binary is filled at a time: setValue() clears the bytes and
// setBinaryValue() the text. The flag is kept apart so that empty binary data still counts as
// binary.
class VCardPropertyPrivate : public QSharedData
{
public:
    QString group;
    QString name;
    QList<VCardParameter> parameters;
    QString value;
    QByteArray binary;
    bool isBinary = false;
};

VCardProperty::VCardProperty()
    : d(new VCardPropertyPrivate)
{ }

VCardProperty::VCardProperty(const QString &name)
    : d(new VCardPropertyPrivate)
{
    d->name = name.toUpper();
}

VCardProperty::VCardProperty(const VCardProperty &other) = default;
// Leaves the source with a null d: it may then be assigned to or destroyed, but its other methods
// would dereference null.
VCardProperty::VCardProperty(VCardProperty &&other) noexcept = default;
VCardProperty &VCardProperty::operator=(const VCardProperty &other) = default;
VCardProperty &VCardProperty::operator=(VCardProperty &&other) noexcept = default;
VCardProperty::~VCardProperty() = default;

QString VCardProperty::group() const
{
    return d->group;
}

void VCardProperty::setGroup(const QString &group)
{
    d->group = group;
}

QString VCardProperty::name() const
{
    return d->name;
}

void VCardProperty::setName(const QString &name)
{
    d->name = name.toUpper();
}

QList<VCardParameter> VCardProperty::parameters() const
{
    return d->parameters;
}

// Stored as given. Names must already be upper case, since setParameter() and types() compare them
// exactly.
void VCardProperty::setParameters(const QList<VCardParameter> &parameters)
{
    d->parameters = parameters;
}

bool VCardProperty::hasParameter(const QString &name) const
{
    for (const VCardParameter &parameter : d->parameters) {
        if (parameter.name.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QStringList VCardProperty::parameterValues(const QString &name) const
{
    QStringList values;
    for (const VCardParameter &parameter : d->parameters) {
        if (parameter.name.compare(name, Qt::CaseInsensitive) == 0) {
            values += parameter.values;
        }
    }
    return values;
}

// Keeps the first match and removes the later ones; with TYPE=home, PREF=1, TYPE=voice, setting
// "type" to "cell" leaves TYPE=cell, PREF=1.
void VCardProperty::setParameter(const QString &name, const QStringList &values)
{
    const QString upper = name.toUpper();
    QList<VCardParameter> &parameters = d->parameters;
    qsizetype at = -1;
    for (qsizetype i = 0; i < parameters.size();) {
        if (parameters[i].name == upper) {
            if (at < 0) {
                at = i;
                ++i;
            } else {
                // The next element slides into this place, so i stays; the first match lies before
                // it and its index remains right.
                parameters.removeAt(i);
            }
        } else {
            ++i;
        }
    }
    if (values.isEmpty()) {
        if (at >= 0) {
            parameters.removeAt(at);
        }
    } else if (at >= 0) {
        parameters[at].values = values;
    } else {
        parameters.append({upper, values});
    }
}

void VCardProperty::removeParameter(const QString &name)
{
    setParameter(name, {});
}

QStringList VCardProperty::types() const
{
    QStringList types;
    for (const VCardParameter &parameter : d->parameters) {
        if (parameter.name != u"TYPE") {
            continue;
        }
        // A quoted value may itself hold a list: TYPE="work,voice".
        for (const QString &value : parameter.values) {
            // The comma list is split only here; parameterValues() gives it whole.
            for (QStringView item : QStringView(value).split(u',')) {
                item = item.trimmed();
                if (!item.isEmpty()) {
                    types.append(item.toString().toLower());
                }
            }
        }
    }
    return types;
}

void VCardProperty::setTypes(const QStringList &types)
{
    setParameter(u"TYPE"_s, types);
}

int VCardProperty::preference() const
{
    const QStringList values = parameterValues(u"PREF"_s);
    if (values.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int preference = values.first().trimmed().toInt(&ok);
    // A bare or broken PREF still says "preferred".
    return ok && preference >= 1 && preference <= 100 ? preference : 1;
}

void VCardProperty::setPreference(int preference)
{
    if (preference <= 0) {
        removeParameter(u"PREF"_s);
    } else {
        // Capped to stay in the range preference() accepts; a stored 250 would read back as 1.
        setParameter(u"PREF"_s, {QString::number(std::min(preference, 100))});
    }
}

QString VCardProperty::value() const
{
    return d->value;
}

void VCardProperty::setValue(const QString &escapedValue)
{
    d->value = escapedValue;
    d->binary.clear();
    d->isBinary = false;
}

QString VCardProperty::text() const
{
    return VCardText::unescape(d->value);
}

void VCardProperty::setText(const QString &text)
{
    setValue(VCardText::escape(text));
}

QStringList VCardProperty::components() const
{
    QStringList components;
    // Split while the escapes are still there: in "a\;b;c" only the second semicolon separates,
    // giving "a;b" and "c".
    const QList<QStringView> parts = VCardText::splitEscaped(d->value, u';');
    components.reserve(parts.size());
    for (QStringView part : parts) {
        components.append(VCardText::unescape(part));
    }
    return components;
}

void VCardProperty::setComponents(const QStringList &components)
{
    QString value;
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (i > 0) {
            value += u';';
        }
        // Escaping each component before joining keeps a semicolon inside it apart from the
        // separators.
        value += VCardText::escape(components[i]);
    }
    setValue(value);
}

QStringList VCardProperty::listValues() const
{
    QStringList values;
    // An empty value has no items, not one empty item.
    if (d->value.isEmpty()) {
        return values;
    }
    for (QStringView part : VCardText::splitEscaped(d->value, u',')) {
        values.append(VCardText::unescape(part));
    }
    return values;
}

void VCardProperty::setListValues(const QStringList &values)
{
    QString value;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0) {
            value += u',';
        }
        value += VCardText::escape(values[i]);
    }
    setValue(value);
}

bool VCardProperty::isBinary() const
{
    return d->isBinary;
}

QByteArray VCardProperty::binaryValue() const
{
    return d->binary;
}

void VCardProperty::setBinaryValue(const QByteArray &data)
{
    d->binary = data;
    d->value.clear();
    d->isBinary = true;
}

bool VCardProperty::isEmpty() const
{
    return d->isBinary ? d->binary.isEmpty() : d->value.isEmpty();
}

bool operator==(const VCardProperty &a, const VCardProperty &b)
{
    // Copies that still share their data are equal without a look at the fields.
    if (a.d == b.d) {
        return true;
    }
    // The group is compared ignoring case, as it is held as read; the name was upper-cased when
    // set. Parameters must agree in order and in case too.
    return a.d->name == b.d->name && a.d->group.compare(b.d->group, Qt::CaseInsensitive) == 0 &&
        a.d->isBinary == b.d->isBinary && a.d->value == b.d->value && a.d->binary == b.d->binary &&
        a.d->parameters == b.d->parameters;
}
} // namespace Contacts
