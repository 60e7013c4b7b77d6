#include "vcardimporter.h"

#include "ctlstore.h"
#include "vcardgroupimport.h"

#include <corvel/corvelitemcreatejob.h>

#include <contacts/addressee.h>
#include <contacts/vcardconverter.h>

#include <QFile>
#include <QtConcurrentMap>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
QString VCardImporter::formatName() const
{
    return u"vCard"_s;
}

QStringList VCardImporter::fileSuffixes() const
{
    return {u"vcf"_s, u"vcard"_s};
}

QStringList VCardImporter::contentMimeTypes() const
{
    return {Contacts::Addressee::mimeType()};
}

ImportResult VCardImporter::import(const QString &path, const Corvel::Collection &collection)
{
    ImportResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problems.append({path, 0, u"cannot read the file: %1"_s.arg(file.errorString())});
        return result;
    }
    const Contacts::VCardConverter::ParseResult parsed = Contacts::VCardConverter().parse(file.readAll());
    file.close();

    // The converter drops a broken card whole and goes on with the next one; its line
    // numbers count from the start of the file.
    for (const Contacts::VCardConverter::ParseError &error : parsed.errors) {
        result.problems.append({path, error.line, error.message});
    }
    result.failed = parsed.errors.size();
    if (parsed.addressees.isEmpty()) {
        if (parsed.errors.isEmpty()) {
            result.problems.append({path, 0, u"no vCard in the file"_s});
        }
        return result;
    }

    // Group cards become contact groups, stored after the contacts, among which their
    // members may be.
    const auto [contacts, groups] = partGroupCards(parsed.addressees, path, collection, result);
    if (contacts.isEmpty()) {
        importVCardGroups(groups, path, collection, result);
        return result;
    }

    // Writing the payloads is a good part of the work and each card is on its own: spread
    // it over the cores. The items keep the parsed contact, so the store indexes without
    // parsing again.
    const Corvel::Item::List items =
        QtConcurrent::blockingMapped<Corvel::Item::List>(contacts, [](const Contacts::Addressee &contact) {
            Corvel::Item item(Contacts::Addressee::mimeType());
            item.setPayload(contact);
            return item;
        });
    // One transaction for the whole file: fast, and a store failure leaves nothing of the
    // file behind.
    auto *job = new Corvel::ItemCreateJob(items, collection);
    job->setIgnoreCollectionRights(true);
    const JobOutcome outcome = waitForJob(job);
    if (!outcome.ok()) {
        result.problems.append({path, 0, u"cannot store the cards: %1"_s.arg(outcome.errorText)});
        return result;
    }
    result.imported = items.size();
    importVCardGroups(groups, path, collection, result);
    return result;
}
} // namespace CorvelCtl
