/*
 * Keeps a contact as one ordered list of vCard properties, with no typed field stored beside it.
 * Getters parse what they need out of that list on each call. Setters turn a value back into a
 * property and put it where the old one stood, or at a place taken from the usual writing order
 * when there was none. The list helpers replaceAll() and removeIf() also clear away the vendor
 * extras of a group whose main property has gone. Property names are matched exactly and in upper
 * case, so a name given by a caller for a lookup is upper-cased first.
 */
#include "addressee.h"

#include "address.h"
#include "email.h"
#include "emailaddress.h"
#include "nameparser_p.h"
#include "phonenumber.h"
#include "vcarddate_p.h"
#include "vcardproperty.h"
#include "vcardtext_p.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Contacts
{
namespace
{
using enum NameParser::Part;

// Where a property we add goes when the contact has none of its kind yet: the usual order
// of vCard writers, so that a new contact reads naturally.
int rank(const QString &name)
{
    static const QStringList order = {
        u"FN"_s,  u"N"_s,   u"NICKNAME"_s, u"ORG"_s,        u"TITLE"_s, u"EMAIL"_s,
        u"TEL"_s, u"ADR"_s, u"BDAY"_s,     u"CATEGORIES"_s, u"NOTE"_s,  u"UID"_s,
    };
    // A name outside the list gives -1, which insertionPoint() reads as "no usual place".
    return int(order.indexOf(name));
}

// The escaped value with component `index` replaced; the other components keep their escaped
// text as read (a 4.0 list "Philip,Paul" stays a list).
QString replaceComponent(const QString &escapedValue, int index, const QString &text, int minimumCount)
{
    // Works on the escaped text, so an escaped semicolon inside a component does not count as a
    // separator. Only the new text is escaped; escaping the other parts again would change them.
    QStringList parts;
    for (QStringView part : VCardText::splitEscaped(escapedValue, u';')) {
        parts.append(part.toString());
    }
    // Pads with empty components so that `index` exists. "Acme" with index 2 and minimumCount 1
    // grows to three parts and becomes "Acme;;text".
    while (parts.size() < std::max(index + 1, minimumCount)) {
        parts.append(QString());
    }
    parts[index] = VCardText::escape(text);
    return parts.join(u';');
}

// True for ";;;;" and also for a value with no characters at all. A single space or comma already
// counts as content.
bool allComponentsEmpty(const QString &escapedValue)
{
    for (const QChar c : escapedValue) {
        if (c != u';') {
            return false;
        }
    }
    return true;
}
} // namespace

class AddresseePrivate : public QSharedData
{
public:
    // The whole state of a contact. The order matters: it is the order of writing, and "first of
    // its name" decides which property most getters read.
    QList<VCardProperty> properties;

    qsizetype indexOf(const QString &name) const
    {
        for (qsizetype i = 0; i < properties.size(); ++i) {
            if (properties[i].name() == name) {
                return i;
            }
        }
        return -1;
    }

    // The pointer leads into the list and is good only until the list changes. Setters that go on
    // to call replaceAll() copy the property first.
    const VCardProperty *first(const QString &name) const
    {
        const qsizetype i = indexOf(name);
        return i < 0 ? nullptr : &properties[i];
    }

    // Gives the index for a new property called `name`. It goes behind the last property that
    // ranks the same or earlier, else in front of the first that ranks later, else at the end. In
    // FN, N, EMAIL, X-FOO a new TEL (rank 6) lands at index 3, right after EMAIL, and a new ORG
    // (rank 3) at index 2, after N.
    qsizetype insertionPoint(const QString &name) const
    {
        const int own = rank(name);
        if (own < 0) {
            return properties.size();
        }
        qsizetype after = -1;
        qsizetype firstLater = -1;
        for (qsizetype i = 0; i < properties.size(); ++i) {
            const int other = rank(properties[i].name());
            if (other < 0) {
                continue;
            }
            // Equal rank counts as earlier, so another property of the same kind goes behind its
            // siblings and does not become the first one.
            if (other <= own) {
                after = i;
            } else if (firstLater < 0) {
                firstLater = i;
            }
        }
        if (after >= 0) {
            return after + 1;
        }
        return firstLater >= 0 ? firstLater : properties.size();
    }

    // Replaces every property called `name` by `replacement`, where the first of them stood.
    void replaceAll(const QString &name, const QList<VCardProperty> &replacement)
    {
        QList<VCardProperty> kept;
        kept.reserve(properties.size() + replacement.size());
        qsizetype at = -1;
        QStringList removedGroups;
        for (const VCardProperty &property : std::as_const(properties)) {
            if (property.name() == name) {
                if (at < 0) {
                    // The size of `kept` at the first match is the index the replacement needs
                    // once the old ones are gone. With FN, EMAIL a, TEL, EMAIL b replaced by c and
                    // d, `kept` ends as FN, TEL with `at` = 1, and the result is FN, c, d, TEL.
                    at = kept.size();
                }
                if (!property.group().isEmpty()) {
                    removedGroups.append(property.group());
                }
            } else {
                kept.append(property);
            }
        }
        properties = std::move(kept);
        if (at < 0) {
            // Must come after the list has been swapped for `kept`, because the index is used on
            // that list.
            at = insertionPoint(name);
        }
        for (qsizetype i = 0; i < replacement.size(); ++i) {
            properties.insert(at + i, replacement[i]);
        }
        // Has to run after the insertion: a replacement EMAIL still in group "item1" then counts
        // as a user of the group and saves its item1.X-ABLABEL.
        dropOrphanedCompanions(removedGroups);
    }

    // Removes the properties called `name` for which the predicate holds. Groups are only
    // collected during the pass and dealt with afterwards, since dropping companions changes the
    // same list.
    template<typename Predicate> void removeIf(const QString &name, Predicate predicate)
    {
        QStringList removedGroups;
        properties.removeIf([&](const VCardProperty &property) {
            if (property.name() != name || !predicate(property)) {
                return false;
            }
            if (!property.group().isEmpty()) {
                removedGroups.append(property.group());
            }
            return true;
        });
        dropOrphanedCompanions(removedGroups);
    }

    // A group ties vendor extras to one property ("item1.EMAIL" and its "item1.X-ABLABEL").
    // Once the property is gone its extras label nothing and go too.
    void dropOrphanedCompanions(const QStringList &groups)
    {
        for (const QString &group : groups) {
            bool stillUsed = false;
            for (const VCardProperty &property : std::as_const(properties)) {
                // An X- property does not count as a user, otherwise a label would keep itself
                // alive. A second real property in the group, such as item1.TEL, does keep the
                // extras. Groups are compared without regard to case.
                if (property.group().compare(group, Qt::CaseInsensitive) == 0 && !property.name().startsWith(u"X-"_s)) {
                    stillUsed = true;
                    break;
                }
            }
            if (!stillUsed) {
                properties.removeIf([&group](const VCardProperty &property) {
                    return property.group().compare(group, Qt::CaseInsensitive) == 0;
                });
            }
        }
    }

    // Returns one component of the first N, unescaped. A missing N and an N with too few
    // components both give an empty string: "Doe;John" has nothing at index 2.
    QString namePart(int part) const
    {
        const VCardProperty *n = first(u"N"_s);
        if (!n) {
            return {};
        }
        const QList<QStringView> parts = VCardText::splitEscaped(n->value(), u';');
        return part < parts.size() ? VCardText::unescape(parts[part]) : QString();
    }

    // Changes one component of the first N and leaves the others as they are, creating N when
    // needed. An N whose components are all empty is taken out, so that clearing the last part
    // leaves no ";;;;" behind.
    void setNamePart(int part, const QString &text)
    {
        qsizetype i = indexOf(u"N"_s);
        if (i < 0) {
            // Clearing a part of an N that does not exist must not create one.
            if (text.isEmpty()) {
                return;
            }
            i = insertionPoint(u"N"_s);
            properties.insert(i, VCardProperty(u"N"_s));
        }
        VCardProperty &n = properties[i];
        n.setValue(replaceComponent(n.value(), part, text, PartCount));
        if (allComponentsEmpty(n.value())) {
            properties.removeAt(i);
        }
    }

    // Sets the first property called `name` to `text`, keeping its parameters; an empty text
    // removes every property of that name.
    void setFirstText(const QString &name, const QString &text)
    {
        if (text.isEmpty()) {
            // All of that name go, not just the first; otherwise an alternate would move up and be
            // returned by the getter.
            replaceAll(name, {});
            return;
        }
        const qsizetype i = indexOf(name);
        if (i >= 0) {
            properties[i].setText(text);
        } else {
            VCardProperty property(name);
            property.setText(text);
            properties.insert(insertionPoint(name), property);
        }
    }

    // Replaces all properties called `name` by one with `text`, built on the first of them.
    void setOnlyText(const QString &name, const QString &text)
    {
        if (text.isEmpty()) {
            replaceAll(name, {});
            return;
        }
        const VCardProperty *old = first(name);
        // A copy, because replaceAll() rebuilds the list that `old` points into. It carries over
        // the parameters and the group of the old property.
        VCardProperty property = old ? *old : VCardProperty(name);
        property.setText(text);
        replaceAll(name, {property});
    }

    // Takes an already formatted value; an empty one removes every BDAY. The result is a single
    // BDAY built on the first, at its place.
    void setBirthdayValue(const QString &value, bool withTime)
    {
        if (value.isEmpty()) {
            replaceAll(u"BDAY"_s, {});
            return;
        }
        const VCardProperty *old = first(u"BDAY"_s);
        VCardProperty property = old ? *old : VCardProperty(u"BDAY"_s);
        property.setValue(value);
        // A VALUE parameter left from the old value could contradict the new one, for instance
        // "text" beside a date. It is only corrected when present and not added otherwise.
        if (property.hasParameter(u"VALUE"_s)) {
            property.setParameter(u"VALUE"_s, {withTime ? u"date-time"_s : u"date"_s});
        }
        replaceAll(u"BDAY"_s, {property});
    }

    // Parses the EMAIL properties, skips empty ones and puts preferred addresses first.
    QList<Email> emailList() const
    {
        struct Ranked
        {
            int rank;
            Email email;
        };
        QList<Ranked> ranked;
        for (const VCardProperty &property : properties) {
            if (property.name() == u"EMAIL") {
                Email email = Email::fromProperty(property);
                if (email.isEmpty()) {
                    continue;
                }
                const int preference = property.preference();
                // A lower rank comes first. A preferred address without a positive preference
                // number counts as 1. The others get 101, just past the vCard PREF range of 1 to
                // 100, so they follow every preferred one.
                ranked.append({email.isPreferred() ? (preference > 0 ? preference : 1) : 101, email});
            }
        }
        // The sort must be stable so that addresses of equal rank stay in stored order. Ranks 101,
        // 2, 101, 1 come out as the fourth, the second, the first and the third address.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Ranked &a, const Ranked &b) { return a.rank < b.rank; });
        QList<Email> emails;
        emails.reserve(ranked.size());
        for (const Ranked &entry : std::as_const(ranked)) {
            emails.append(entry.email);
        }
        return emails;
    }
};

// The shared data is allocated here, and the methods use `d` without checking it. After a move the
// source has a null `d`, so it may only be assigned to or destroyed.
Addressee::Addressee()
    : d(new AddresseePrivate)
{ }

// These are defaulted here and not in the header because QSharedDataPointer needs the complete
// AddresseePrivate to copy or delete it.
Addressee::Addressee(const Addressee &other) = default;
Addressee::Addressee(Addressee &&other) noexcept = default;
Addressee &Addressee::operator=(const Addressee &other) = default;
Addressee &Addressee::operator=(Addressee &&other) noexcept = default;
Addressee::~Addressee() = default;

QString Addressee::mimeType()
{
    return u"text/vcard"_s;
}

bool Addressee::isEmpty() const
{
    // These properties describe the card and not the person, so a contact holding nothing else
    // counts as empty.
    static const QStringList bookkeeping = {u"UID"_s, u"REV"_s, u"PRODID"_s, u"KIND"_s};
    for (const VCardProperty &property : d->properties) {
        if (!property.isEmpty() && !bookkeeping.contains(property.name())) {
            return false;
        }
    }
    return true;
}

QString Addressee::uid() const
{
    const VCardProperty *uid = d->first(u"UID"_s);
    return uid ? uid->text() : QString();
}

void Addressee::setUid(const QString &uid)
{
    d->setOnlyText(u"UID"_s, uid);
}

QString Addressee::formattedName() const
{
    const VCardProperty *fn = d->first(u"FN"_s);
    return fn ? fn->text() : QString();
}

void Addressee::setFormattedName(const QString &name)
{
    d->setFirstText(u"FN"_s, name);
}

QString Addressee::familyName() const
{
    return d->namePart(FamilyName);
}

void Addressee::setFamilyName(const QString &value)
{
    d->setNamePart(FamilyName, value);
}

QString Addressee::givenName() const
{
    return d->namePart(GivenName);
}

void Addressee::setGivenName(const QString &value)
{
    d->setNamePart(GivenName, value);
}

QString Addressee::additionalName() const
{
    return d->namePart(AdditionalName);
}

void Addressee::setAdditionalName(const QString &value)
{
    d->setNamePart(AdditionalName, value);
}

QString Addressee::prefix() const
{
    return d->namePart(Prefix);
}

void Addressee::setPrefix(const QString &value)
{
    d->setNamePart(Prefix, value);
}

QString Addressee::suffix() const
{
    return d->namePart(Suffix);
}

void Addressee::setSuffix(const QString &value)
{
    d->setNamePart(Suffix, value);
}

void Addressee::setNameFromString(const QString &name)
{
    const NameParser::Parts parts = NameParser::parse(name);
    // Every part is set, empty ones too, so that a suffix or prefix of the old name does not
    // linger beside the new one.
    for (int part = 0; part < NameParser::PartCount; ++part) {
        d->setNamePart(part, parts[part]);
    }
}

QString Addressee::assembledName() const
{
    const VCardProperty *n = d->first(u"N"_s);
    if (!n) {
        return {};
    }
    // One split for all parts: this runs for every card the contact index writes.
    const QList<QStringView> parts = VCardText::splitEscaped(n->value(), u';');
    QStringList kept;
    // This is the reading order, not the storage order of N: "Public;John;Q.;Dr.;III" becomes "Dr.
    // John Q. Public III". Parts that are blank after trimming are skipped and leave no double
    // spaces.
    for (int part : {Prefix, GivenName, AdditionalName, FamilyName, Suffix}) {
        const QString text = part < parts.size() ? VCardText::unescape(parts[part]).trimmed() : QString();
        if (!text.isEmpty()) {
            kept.append(text);
        }
    }
    return kept.join(u' ');
}

QString Addressee::realName() const
{
    const QString formatted = formattedName().trimmed();
    // An FN of nothing but spaces counts as missing and falls back to N.
    return formatted.isEmpty() ? assembledName() : formatted;
}

QString Addressee::nickName() const
{
    const VCardProperty *nickName = d->first(u"NICKNAME"_s);
    return nickName ? nickName->listValues().join(u", "_s) : QString();
}

void Addressee::setNickName(const QString &nickName)
{
    d->setOnlyText(u"NICKNAME"_s, nickName);
}

QString Addressee::organization() const
{
    const VCardProperty *org = d->first(u"ORG"_s);
    if (!org) {
        return {};
    }
    const QList<QStringView> parts = VCardText::splitEscaped(org->value(), u';');
    return VCardText::unescape(parts.first());
}

void Addressee::setOrganization(const QString &organization)
{
    // Clearing means "no organisation": a second ORG must not take the first one's place.
    if (organization.isEmpty()) {
        d->replaceAll(u"ORG"_s, {});
        return;
    }
    const qsizetype i = d->indexOf(u"ORG"_s);
    if (i >= 0) {
        // Only component 0 changes: "Acme;Sales" set to "Apex" becomes "Apex;Sales".
        d->properties[i].setValue(replaceComponent(d->properties[i].value(), 0, organization, 1));
    } else {
        VCardProperty org(u"ORG"_s);
        org.setComponents({organization});
        d->properties.insert(d->insertionPoint(u"ORG"_s), org);
    }
}

QString Addressee::title() const
{
    const VCardProperty *title = d->first(u"TITLE"_s);
    return title ? title->text() : QString();
}

void Addressee::setTitle(const QString &title)
{
    d->setFirstText(u"TITLE"_s, title);
}

QString Addressee::note() const
{
    QStringList notes;
    for (const VCardProperty &property : d->properties) {
        if (property.name() == u"NOTE") {
            notes.append(property.text());
        }
    }
    return notes.join(u'\n');
}

void Addressee::setNote(const QString &note)
{
    d->setOnlyText(u"NOTE"_s, note);
}

QStringList Addressee::categories() const
{
    QStringList categories;
    for (const VCardProperty &property : d->properties) {
        if (property.name() == u"CATEGORIES") {
            // Values from several CATEGORIES properties are joined in order, and repeats are kept.
            categories += property.listValues();
        }
    }
    return categories;
}

void Addressee::setCategories(const QStringList &categories)
{
    if (categories.isEmpty()) {
        d->replaceAll(u"CATEGORIES"_s, {});
        return;
    }
    const VCardProperty *old = d->first(u"CATEGORIES"_s);
    VCardProperty property = old ? *old : VCardProperty(u"CATEGORIES"_s);
    property.setListValues(categories);
    // The one new property holds the full list, so any further CATEGORIES must go or their values
    // would be added again on reading.
    d->replaceAll(u"CATEGORIES"_s, {property});
}

QDateTime Addressee::birthday() const
{
    for (const VCardProperty &property : d->properties) {
        if (property.name() == u"BDAY") {
            const QDateTime dateTime = VCardDate::parse(property.value());
            // A BDAY that does not parse is passed over, so a later usable one still counts.
            if (dateTime.isValid()) {
                return dateTime;
            }
        }
    }
    return {};
}

QDate Addressee::birthdayDate() const
{
    for (const VCardProperty &property : d->properties) {
        if (property.name() == u"BDAY") {
            const QDate date = VCardDate::parseDate(property.value());
            if (date.isValid()) {
                return date;
            }
        }
    }
    return {};
}

bool Addressee::birthdayHasTime() const
{
    for (const VCardProperty &property : d->properties) {
        if (property.name() == u"BDAY") {
            // Reset for each BDAY, so the answer belongs to the same property that birthdayDate()
            // takes its date from.
            bool hasTime = false;
            if (VCardDate::parseDate(property.value(), &hasTime).isValid()) {
                return hasTime;
            }
        }
    }
    return false;
}

void Addressee::setBirthday(const QDate &date)
{
    // Midnight only fills the QDateTime; no time is meant to be written. An invalid date is passed
    // on as an empty value, which removes the birthday.
    d->setBirthdayValue(date.isValid() ? VCardDate::format(QDateTime(date, QTime(0, 0)), false, false) : QString(),
                        false);
}

void Addressee::setBirthday(const QDateTime &dateTime)
{
    // Removal for an invalid date-time rests on format() returning an empty string for it.
    d->setBirthdayValue(VCardDate::format(dateTime, true, false), true);
}

QStringList Addressee::emails() const
{
    QStringList emails;
    for (const Email &email : d->emailList()) {
        emails.append(email.mail());
    }
    return emails;
}

QList<Email> Addressee::emailList() const
{
    return d->emailList();
}

QString Addressee::preferredEmail() const
{
    const QList<Email> emails = d->emailList();
    return emails.isEmpty() ? QString() : emails.first().mail();
}

// Matches each wanted address with a stored one, ignoring case, and reuses that entry so its
// parameters and group survive. The order of `emails` becomes the stored order.
void Addressee::setEmails(const QStringList &emails)
{
    QList<Email> existing;
    for (const VCardProperty &property : std::as_const(d->properties)) {
        if (property.name() == u"EMAIL") {
            existing.append(Email::fromProperty(property));
        }
    }
    // Each stored entry is handed out once. If "a@x" is stored once but asked for twice, the
    // second gets a fresh entry and not a copy with the same group.
    QList<bool> used(existing.size(), false);
    QList<Email> list;
    for (qsizetype i = 0; i < emails.size(); ++i) {
        Email email(emails[i]);
        for (qsizetype j = 0; j < existing.size(); ++j) {
            if (!used[j] && existing[j].mail().compare(emails[i], Qt::CaseInsensitive) == 0) {
                email = existing[j];
                // The match ignores case, so the caller's spelling is written over the stored one.
                email.setMail(emails[i]);
                used[j] = true;
                break;
            }
        }
        email.setPreferred(i == 0);
        list.append(email);
    }
    setEmailList(list);
}

void Addressee::setEmailList(const QList<Email> &emails)
{
    QList<VCardProperty> properties;
    for (const Email &email : emails) {
        if (!email.isEmpty()) {
            properties.append(email.property());
        }
    }
    // An empty list, or one with only empty addresses, removes every EMAIL.
    d->replaceAll(u"EMAIL"_s, properties);
}

void Addressee::insertEmail(const QString &email, bool preferred)
{
    // This list is sorted by preference, and writing it back stores the addresses in that order.
    QList<Email> list = d->emailList();
    qsizetype found = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].mail().compare(email, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    if (found >= 0 && !preferred) {
        return;
    }
    // A known address is moved with its details and keeps its stored spelling. With a@x and b@x
    // stored, inserting "B@x" as preferred gives b@x, a@x.
    Email entry = found >= 0 ? list.takeAt(found) : Email(email);
    if (preferred) {
        for (Email &other : list) {
            // The flag is taken from all others first, so that the new entry is the only preferred
            // one.
            other.setPreferred(false);
        }
        entry.setPreferred(true);
        list.prepend(entry);
    } else {
        list.append(entry);
    }
    setEmailList(list);
}

void Addressee::removeEmail(const QString &email)
{
    // Removes every entry with that address, whatever its case, along with group extras that lose
    // their property.
    d->removeIf(u"EMAIL"_s, [&email](const VCardProperty &property) {
        return Email::fromProperty(property).mail().compare(email, Qt::CaseInsensitive) == 0;
    });
}

QString Addressee::fullEmail(const QString &email) const
{
    const QString address = email.isEmpty() ? preferredEmail() : email;
    return EmailAddress{realName(), address}.toString();
}

QList<PhoneNumber> Addressee::phoneNumbers() const
{
    QList<PhoneNumber> numbers;
    for (const VCardProperty &property : d->properties) {
        if (property.name() == u"TEL") {
            numbers.append(PhoneNumber::fromProperty(property));
        }
    }
    return numbers;
}

void Addressee::setPhoneNumbers(const QList<PhoneNumber> &numbers)
{
    QList<VCardProperty> properties;
    for (const PhoneNumber &number : numbers) {
        if (!number.isEmpty()) {
            properties.append(number.property());
        }
    }
    d->replaceAll(u"TEL"_s, properties);
}

void Addressee::insertPhoneNumber(const PhoneNumber &number)
{
    if (number.isEmpty()) {
        return;
    }
    for (VCardProperty &property : d->properties) {
        // Only the number decides. Passing a known number with other details therefore updates the
        // entry in place; the old property is overwritten, not merged.
        if (property.name() == u"TEL" && PhoneNumber::fromProperty(property).number() == number.number()) {
            property = number.property();
            return;
        }
    }
    d->properties.insert(d->insertionPoint(u"TEL"_s), number.property());
}

void Addressee::removePhoneNumber(const QString &number)
{
    d->removeIf(u"TEL"_s, [&number](const VCardProperty &property) {
        return PhoneNumber::fromProperty(property).number() == number;
    });
}

QList<Address> Addressee::addresses() const
{
    QList<Address> addresses;
    for (const VCardProperty &property : d->properties) {
        if (property.name() == u"ADR") {
            addresses.append(Address::fromProperty(property));
        }
    }
    return addresses;
}

void Addressee::setAddresses(const QList<Address> &addresses)
{
    QList<VCardProperty> properties;
    for (const Address &address : addresses) {
        if (!address.isEmpty()) {
            properties.append(address.property());
        }
    }
    d->replaceAll(u"ADR"_s, properties);
}

void Addressee::insertAddress(const Address &address)
{
    if (address.isEmpty()) {
        return;
    }
    for (VCardProperty &property : d->properties) {
        // Equality covers components and types, so the same street stored as Home and inserted as
        // Work becomes a second address. An equal one is still overwritten, because its parameters
        // or group may differ.
        if (property.name() == u"ADR" && Address::fromProperty(property) == address) {
            property = address.property();
            return;
        }
    }
    d->properties.insert(d->insertionPoint(u"ADR"_s), address.property());
}

void Addressee::removeAddress(const Address &address)
{
    d->removeIf(u"ADR"_s,
                [&address](const VCardProperty &property) { return Address::fromProperty(property) == address; });
}

// Takes every FN, not just the first, so that a name in another language can be found too.
SearchKeys Addressee::searchKeys() const
{
    SearchKeys keys;
    auto add = [](QStringList &list, const QString &text) {
        const QString trimmed = text.trimmed();
        // The repeat check is exact, so "Ann" and "ann" both stay.
        if (!trimmed.isEmpty() && !list.contains(trimmed)) {
            list.append(trimmed);
        }
    };
    for (const VCardProperty &property : d->properties) {
        const QString name = property.name();
        if (name == u"FN") {
            add(keys.names, property.text());
        } else if (name == u"NICKNAME") {
            for (const QString &nickName : property.listValues()) {
                add(keys.names, nickName);
            }
        } else if (name == u"EMAIL") {
            add(keys.emails, Email::fromProperty(property).mail());
        }
    }
    // Added last, it drops out when FN already says the same: FN "John Doe" with N "Doe;John"
    // gives one name.
    add(keys.names, assembledName());
    return keys;
}

QList<VCardProperty> Addressee::properties() const
{
    return d->properties;
}

QList<VCardProperty> Addressee::properties(const QString &name) const
{
    const QString upper = name.toUpper();
    QList<VCardProperty> properties;
    for (const VCardProperty &property : d->properties) {
        if (property.name() == upper) {
            properties.append(property);
        }
    }
    return properties;
}

void Addressee::setProperties(const QList<VCardProperty> &properties)
{
    // The list is taken as it stands, without sorting or upper-casing. The typed getters find only
    // names that are already in upper case.
    d->properties = properties;
}

void Addressee::appendProperty(const VCardProperty &property)
{
    // Goes to the very end and not to the usual place, so that adding properties one by one keeps
    // their order.
    d->properties.append(property);
}

void Addressee::removeProperties(const QString &name)
{
    // Replacing by nothing also drops group extras that are left without their property.
    d->replaceAll(name.toUpper(), {});
}

QString Addressee::customText(const QString &name) const
{
    const VCardProperty *property = d->first(name.toUpper());
    return property ? property->text() : QString();
}

void Addressee::setCustomText(const QString &name, const QString &text)
{
    d->setOnlyText(name.toUpper(), text);
}

bool operator==(const Addressee &a, const Addressee &b)
{
    // Two contacts that share their data are equal without a look at the list. Otherwise order
    // counts too: the same properties in another order make a different contact.
    return a.d == b.d || a.d->properties == b.d->properties;
}
} // namespace Contacts
