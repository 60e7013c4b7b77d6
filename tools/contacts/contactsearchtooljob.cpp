#include "contactsearchtooljob.h"

#include <corvel/corvelcontactsearchjob.h>
#include <corvel/corvelcontactsummary.h>

#include <contacts/address.h>
#include <contacts/phonenumber.h>

using namespace Qt::StringLiterals;

namespace
{
QString displayName(const Corvel::ContactSummary &contact)
{
    QString name = contact.realName;
    if (name.isEmpty()) {
        name = contact.organization;
    }
    if (name.isEmpty()) {
        name = contact.preferredEmail();
    }
    return name;
}

QString contactBlock(const Corvel::ContactSummary &contact, Corvel::Item::Id id,
                     ContactSearchToolJob::ContactFields fields)
{
    using Field = ContactSearchToolJob::ContactField;
    QStringList lines{displayName(contact)};
    if (fields.testFlag(Field::Email) && !contact.emails.isEmpty()) {
        lines.append(u"Email: "_s + contact.emails.join(u", "_s));
    }
    if (fields.testFlag(Field::Phone)) {
        for (const Corvel::ContactSummary::Phone &phone : contact.phones) {
            lines.append(u"Phone (%1): %2"_s.arg(Contacts::PhoneNumber::typeLabel(phone.type), phone.number));
        }
    }
    if (fields.testFlag(Field::Location)) {
        for (const Corvel::ContactSummary::Location &location : contact.locations) {
            lines.append(u"Location (%1): %2"_s.arg(Contacts::Address::typeLabel(location.type), location.formatted));
        }
    }
    if (fields.testFlag(Field::Birthday) && contact.birthday.isValid()) {
        // The date as written: no local-time conversion per card, which costs a look at
        // the zone database each time.
        lines.append(u"Birthday: "_s + contact.birthday.toString(Qt::ISODate));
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
    // The blocks need only what the store keeps beside each contact: a search that matches
    // thousands of cards parses none of them.
    job->fetchScope().fetchContactSummary();
    runJob(job, tr("Contact search failed: %1"), [this](Corvel::ContactSearchJob *search) {
        QStringList blocks;
        // The store's order; a payload that no longer reads as a card is skipped, never fatal.
        const Corvel::Item::List items = search->items();
        for (const Corvel::Item &item : items) {
            if (item.hasPayload<Corvel::ContactSummary>()) {
                blocks.append(contactBlock(item.payload<Corvel::ContactSummary>(), item.id(), mFields));
            }
        }
        finishWithLines(blocks, tr("No contact found for \"%1\"").arg(mSearchString));
    });
}
