/*
 * Keeps the data of a contact group behind an implicitly shared pointer: copies share one private
 * object until a non-const call goes through `d`, which first gives the caller its own copy.
 * References and data entries sit in two separate lists, each indexed from 0, so the order between
 * a reference and a data entry is not recorded. Setters store what they are given unchecked, while
 * calls that take an index tolerate one out of range.
 */
#include "contactgroup.h"

using namespace Qt::StringLiterals;

namespace Contacts
{
class ContactGroupPrivate : public QSharedData
{
public:
    QString id;
    QString name;
    QList<ContactGroup::ContactReference> references;
    QList<ContactGroup::Data> data;
    QJsonObject extra;
};

ContactGroup::ContactGroup()
    : d(new ContactGroupPrivate)
{ }

ContactGroup::ContactGroup(const QString &name)
    : d(new ContactGroupPrivate)
{
    d->name = name;
}

// Defaulted here, not in the header, because copying or deleting through QSharedDataPointer needs
// the complete ContactGroupPrivate.
ContactGroup::ContactGroup(const ContactGroup &other) = default;
ContactGroup::ContactGroup(ContactGroup &&other) noexcept = default;
ContactGroup &ContactGroup::operator=(const ContactGroup &other) = default;
ContactGroup &ContactGroup::operator=(ContactGroup &&other) noexcept = default;
ContactGroup::~ContactGroup() = default;

QString ContactGroup::mimeType()
{
    return u"application/x-corvel-contactgroup"_s;
}

QString ContactGroup::id() const
{
    return d->id;
}

void ContactGroup::setId(const QString &id)
{
    d->id = id;
}

QString ContactGroup::name() const
{
    return d->name;
}

void ContactGroup::setName(const QString &name)
{
    d->name = name;
}

int ContactGroup::count() const
{
    return int(d->references.size() + d->data.size());
}

int ContactGroup::contactReferenceCount() const
{
    return int(d->references.size());
}

ContactGroup::ContactReference ContactGroup::contactReference(int index) const
{
    // value() gives a default-constructed reference, with an empty uid, when the index is out of
    // range.
    return d->references.value(index);
}

QList<ContactGroup::ContactReference> ContactGroup::contactReferences() const
{
    return d->references;
}

void ContactGroup::append(const ContactReference &reference)
{
    d->references.append(reference);
}

void ContactGroup::removeContactReference(int index)
{
    // removeAt() requires a valid index, so any other is ignored here.
    if (index >= 0 && index < d->references.size()) {
        d->references.removeAt(index);
    }
}

int ContactGroup::dataCount() const
{
    return int(d->data.size());
}

ContactGroup::Data ContactGroup::data(int index) const
{
    return d->data.value(index);
}

QList<ContactGroup::Data> ContactGroup::dataEntries() const
{
    return d->data;
}

void ContactGroup::append(const Data &data)
{
    d->data.append(data);
}

void ContactGroup::removeData(int index)
{
    if (index >= 0 && index < d->data.size()) {
        d->data.removeAt(index);
    }
}

void ContactGroup::removeAllMembers()
{
    d->references.clear();
    d->data.clear();
}

QJsonObject ContactGroup::extra() const
{
    return d->extra;
}

void ContactGroup::setExtra(const QJsonObject &extra)
{
    d->extra = extra;
}

bool operator==(const ContactGroup &a, const ContactGroup &b)
{
    // Groups still sharing data are equal without a look at the fields. List order counts: the
    // same members in another order compare unequal.
    return a.d == b.d ||
        (a.d->id == b.d->id && a.d->name == b.d->name && a.d->references == b.d->references && a.d->data == b.d->data &&
         a.d->extra == b.d->extra);
}
} // namespace Contacts
