#pragma once

#include <QByteArray>
#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Contacts
{
class VCardPropertyPrivate;

// One parameter of a vCard property: its name (upper case) and its values in the order read.
// A bare vCard 2.1 parameter (";WORK") is held as TYPE=WORK.
struct VCardParameter
{
    QString name;
    QStringList values;

    friend bool operator==(const VCardParameter &, const VCardParameter &) = default;
};

// One content line of a vCard, independent of the vCard version it came from or goes to.
//
// The value is held as escaped text in the 3.0/4.0 form ("\\", "\,", "\;", "\n"), so that a
// property we do not understand is written back meaning exactly what it meant when read, and
// so that structured values (N, ADR) and lists (CATEGORIES) keep their separators. Transport
// details (CHARSET, ENCODING, line folding) are consumed by the reader and produced by the
// writer; they never appear here. A preference is held as PREF=n whatever the version said
// ("TYPE=pref", ";PREF"). Binary values (base64 in 2.1/3.0, data: URIs in 4.0) are held as
// bytes, their media type as a TYPE parameter ("JPEG", or a full "type/subtype").
class VCardProperty
{
public:
    VCardProperty();
    explicit VCardProperty(const QString &name);
    VCardProperty(const VCardProperty &other);
    VCardProperty(VCardProperty &&other) noexcept;
    VCardProperty &operator=(const VCardProperty &other);
    VCardProperty &operator=(VCardProperty &&other) noexcept;
    ~VCardProperty();

    void swap(VCardProperty &other) noexcept { d.swap(other.d); }

    // The group prefix ("item1" of "item1.EMAIL"), empty when none; case as read.
    QString group() const;
    void setGroup(const QString &group);

    // The property name, upper case ("EMAIL", "X-ABLABEL").
    QString name() const;
    void setName(const QString &name);

    QList<VCardParameter> parameters() const;
    void setParameters(const QList<VCardParameter> &parameters);
    bool hasParameter(const QString &name) const;
    // All values of all parameters of that name (case-insensitive), in order.
    QStringList parameterValues(const QString &name) const;
    // Replaces every parameter of that name by one holding `values`, at the place of the first;
    // an empty list removes the parameter.
    void setParameter(const QString &name, const QStringList &values);
    void removeParameter(const QString &name);

    // The TYPE values, each comma-separated item on its own, lower case.
    QStringList types() const;
    // Replaces the TYPE parameter by these values (an empty list removes it).
    void setTypes(const QStringList &types);
    // PREF: 1 (most preferred) to 100, or 0 when the property is not marked preferred.
    int preference() const;
    void setPreference(int preference);

    // The value as escaped text (see above).
    QString value() const;
    void setValue(const QString &escapedValue);

    // The value read as one text: every escape undone.
    QString text() const;
    void setText(const QString &text);

    // The value split at unescaped semicolons, each component unescaped (N, ADR, ORG).
    QStringList components() const;
    void setComponents(const QStringList &components);

    // The value split at unescaped commas, each item unescaped (CATEGORIES, NICKNAME).
    QStringList listValues() const;
    void setListValues(const QStringList &values);

    bool isBinary() const;
    QByteArray binaryValue() const;
    // Makes the value binary; setValue()/setText() make it text again.
    void setBinaryValue(const QByteArray &data);

    bool isEmpty() const;

    friend bool operator==(const VCardProperty &a, const VCardProperty &b);
    friend bool operator!=(const VCardProperty &a, const VCardProperty &b) { return !(a == b); }

private:
    QSharedDataPointer<VCardPropertyPrivate> d;
};
} // namespace Contacts

Q_DECLARE_SHARED(Contacts::VCardProperty)
