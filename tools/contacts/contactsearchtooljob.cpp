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
    // Appended into one text: a broad query formats thousands of these blocks.
    static const QString Separator = u"\n  "_s;
    QString block = displayName(contact);
    block.reserve(256);
    if (fields.testFlag(Field::Email) && !contact.emails.isEmpty()) {
        block += Separator + u"Email: "_s;
        for (qsizetype i = 0; i < contact.emails.size(); ++i) {
            if (i > 0) {
                block += u", "_s;
            }
            block += contact.emails.at(i);
        }
    }
    if (fields.testFlag(Field::Phone)) {
        for (const Corvel::ContactSummary::Phone &phone : contact.phones) {
            block += Separator + u"Phone ("_s + Contacts::PhoneNumber::typeLabel(phone.type) + u"): "_s + phone.number;
        }
    }
    if (fields.testFlag(Field::Location)) {
        for (const Corvel::ContactSummary::Location &location : contact.locations) {
            block += Separator + u"Location ("_s + Contacts::Address::typeLabel(location.type) + u"): "_s +
                location.formatted;
        }
    }
    if (fields.testFlag(Field::Birthday) && contact.birthday.isValid()) {
        // The date as written: no local-time conversion per card, which costs a look at
        // the zone database each time.
        block += Separator + u"Birthday: "_s + contact.birthday.toString(Qt::ISODate);
    }
    block += Separator + u"Id: "_s + QString::number(id);
    return block;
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
        blocks.reserve(items.size());
        for (const Corvel::Item &item : items) {
            if (const auto contact = Corvel::ContactSummary::of(item)) {
                blocks.append(contactBlock(*contact, item.id(), mFields));
            }
        }
        finishWithLines(blocks, tr("No contact found for \"%1\"").arg(mSearchString));
    });
}
