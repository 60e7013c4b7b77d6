#pragma once

#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Contacts
{
class EmailPrivate;
class VCardProperty;

// One e-mail address of a contact (an EMAIL property), with its preference and types.
// An entry read from a vCard remembers its property, so that writing it back keeps the group
// and every parameter it had.
class Email
{
public:
    Email();
    explicit Email(const QString &mail, bool preferred = false);
    Email(const Email &other);
    Email(Email &&other) noexcept;
    Email &operator=(const Email &other);
    Email &operator=(Email &&other) noexcept;
    ~Email();

    void swap(Email &other) noexcept { d.swap(other.d); }

    static Email fromProperty(const VCardProperty &property);
    // The EMAIL property for this entry, built on the one it was read from.
    VCardProperty property() const;

    QString mail() const;
    void setMail(const QString &mail);

    bool isPreferred() const;
    void setPreferred(bool preferred);

    // TYPE values in lower case ("work", "home", "internet"); "pref" is isPreferred().
    QStringList types() const;
    void setTypes(const QStringList &types);

    bool isEmpty() const;

    // Compares address (case-insensitively), preference and types, not the source property.
    friend bool operator==(const Email &a, const Email &b);
    friend bool operator!=(const Email &a, const Email &b) { return !(a == b); }

private:
    QSharedDataPointer<EmailPrivate> d;
};
} // namespace Contacts

Q_DECLARE_SHARED(Contacts::Email)
