#include "contactsearchtooljob.h"

#include <isodate.h>

#include <corvel/corvelcontactsearchjob.h>
#include <corvel/corvelcontactsummary.h>

#include <contacts/address.h>
#include <contacts/phonenumber.h>

#include <QDate>
#include <QHash>

#include <memory>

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

// The blocks of one answer, appended into one text as the store hands out the matches (on
// its thread): a broad query formats thousands of them.
class ContactBlocks
{
public:
    explicit ContactBlocks(ContactSearchToolJob::ContactFields fields)
        : mFields(fields)
    { }

    void add(const Corvel::ContactSummary &contact, Corvel::Item::Id id)
    {
        using Field = ContactSearchToolJob::ContactField;
        static const QString Separator = u"\n  "_s;
        if (!mText.isEmpty()) {
            mText += u'\n';
        }
        mText += displayName(contact);
        if (mFields.testFlag(Field::Email) && !contact.emails.isEmpty()) {
            mText += Separator + u"Email: "_s;
            for (qsizetype i = 0; i < contact.emails.size(); ++i) {
                if (i > 0) {
                    mText += u", "_s;
                }
                mText += contact.emails.at(i);
            }
        }
        if (mFields.testFlag(Field::Phone)) {
            for (const Corvel::ContactSummary::Phone &phone : contact.phones) {
                mText += Separator + u"Phone ("_s +
                    label(mPhoneLabels, phone.type.toInt(),
                          [&] { return Contacts::PhoneNumber::typeLabel(phone.type); }) +
                    u"): "_s + phone.number;
            }
        }
        if (mFields.testFlag(Field::Location)) {
            for (const Corvel::ContactSummary::Location &location : contact.locations) {
                mText += Separator + u"Location ("_s +
                    label(mLocationLabels, location.type.toInt(),
                          [&] { return Contacts::Address::typeLabel(location.type); }) +
                    u"): "_s + location.formatted;
            }
        }
        if (mFields.testFlag(Field::Birthday) && contact.birthday.isValid()) {
            // The date as written: no local-time conversion per card, which costs a look at
            // the zone database each time.
            mText += Separator + u"Birthday: "_s;
            IsoDate::append(mText, contact.birthday);
        }
        mText += Separator + u"Id: "_s;
        mText += QString::number(id);
    }

    // Empty when no contact was added.
    const QString &text() const { return mText; }

private:
    // A type's label, looked up in the translations once per answer: most cards share a few.
    template<typename Make> const QString &label(QHash<int, QString> &labels, int type, Make make)
    {
        auto it = labels.find(type);
        if (it == labels.end()) {
            it = labels.insert(type, make());
        }
        return *it;
    }

    const ContactSearchToolJob::ContactFields mFields;
    QString mText;
    QHash<int, QString> mPhoneLabels;
    QHash<int, QString> mLocationLabels;
};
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
    // The blocks need only what the store keeps beside each contact, and are formatted as the
    // store reads the matches, in its order: a search that matches thousands of cards parses
    // none of them and builds no item. A card that no longer parses is skipped, never fatal.
    auto blocks = std::make_shared<ContactBlocks>(mFields);
    job->setSummaryVisitor(
        [blocks](Corvel::Item::Id id, const Corvel::ContactSummary &contact) { blocks->add(contact, id); });
    runJob(job, tr("Contact search failed: %1"), [this, blocks](Corvel::ContactSearchJob *) {
        if (blocks->text().isEmpty()) {
            finish(tr("No contact found for \"%1\"").arg(mSearchString), false);
        } else {
            finish(blocks->text(), false);
        }
    });
}
