#include "contactsearchtooljob.h"

#include <corvel/corvelcontactsearchjob.h>

#include <contacts/address.h>
#include <contacts/addressee.h>
#include <contacts/phonenumber.h>

using namespace Qt::StringLiterals;

namespace
{
QString displayName(const Contacts::Addressee &contact)
{
    QString name = contact.realName();
    if (name.isEmpty()) {
        name = contact.organization();
    }
    if (name.isEmpty()) {
        name = contact.preferredEmail();
    }
    return name;
}

QString contactBlock(const Contacts::Addressee &contact, Corvel::Item::Id id,
                     ContactSearchToolJob::ContactFields fields)
{
    using Field = ContactSearchToolJob::ContactField;
    QStringList lines{displayName(contact)};
    if (fields.testFlag(Field::Email)) {
        const QStringList emails = contact.emails();
        if (!emails.isEmpty()) {
            lines.append(u"Email: "_s + emails.join(u", "_s));
        }
    }
    if (fields.testFlag(Field::Phone)) {
        const QList<Contacts::PhoneNumber> numbers = contact.phoneNumbers();
        for (const Contacts::PhoneNumber &number : numbers) {
            lines.append(u"Phone (%1): %2"_s.arg(number.typeLabel(), number.number()));
        }
    }
    if (fields.testFlag(Field::Location)) {
        const QList<Contacts::Address> addresses = contact.addresses();
        for (const Contacts::Address &address : addresses) {
            lines.append(u"Location (%1): %2"_s.arg(
                address.typeLabel(), address.formatted(Contacts::Address::FormatStyle::SingleLineInternational)));
        }
    }
    if (fields.testFlag(Field::Birthday)) {
        // The date as written: no local-time conversion per card, which costs a look at
        // the zone database each time.
        const QDate birthday = contact.birthdayDate();
        if (birthday.isValid()) {
            lines.append(u"Birthday: "_s + birthday.toString(Qt::ISODate));
        }
    }
    lines.append(u"Id: "_s + QString::number(id));
    return lines.join(u"\n  "_s);
}
} // namespace

ContactSearchToolJob::ContactSearchToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

ContactSearchToolJob::~ContactSearchToolJob() = default;

void ContactSearchToolJob::setSearchString(const QString &searchString)
{
    mSearchString = searchString;
}

void ContactSearchToolJob::setFields(ContactFields fields)
{
    mFields = fields;
}

bool ContactSearchToolJob::canStart()
{
    return ToolJobBase::canStart() && !mSearchString.isEmpty();
}

QString ContactSearchToolJob::invalidArgumentsText() const
{
    return tr("Search string must be a non-empty string");
}

void ContactSearchToolJob::doStart()
{
    auto *job = new Corvel::ContactSearchJob(this);
    // No limit: every address book, every match.
    job->setQuery(Corvel::ContactSearchJob::Criterion::NameOrEmail, mSearchString,
                  Corvel::ContactSearchJob::Match::Contains);
    runJob(job, tr("Contact search failed: %1"), [this](Corvel::ContactSearchJob *search) {
        QStringList blocks;
        // The store's order; a payload that no longer reads as a card is skipped, never fatal.
        const Corvel::Item::List items = search->items();
        for (const Corvel::Item &item : items) {
            if (item.hasPayload<Contacts::Addressee>()) {
                blocks.append(contactBlock(item.payload<Contacts::Addressee>(), item.id(), mFields));
            }
        }
        finishWithLines(blocks, tr("No contact found for \"%1\"").arg(mSearchString));
    });
}
