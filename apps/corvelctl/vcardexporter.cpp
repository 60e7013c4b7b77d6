#include "vcardexporter.h"

#include "ctlstore.h"

#include <corvel/corvelitemfetchjob.h>

#include <contacts/addressee.h>

#include <QIODevice>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
QString VCardExporter::formatName() const
{
    return u"vCard"_s;
}

QStringList VCardExporter::contentMimeTypes() const
{
    return {Contacts::Addressee::mimeType()};
}

ExportResult VCardExporter::exportCollection(const Corvel::Collection &collection, QIODevice &out)
{
    ExportResult result;
    Corvel::Item::List items;
    auto *job = new Corvel::ItemFetchJob(collection);
    job->fetchScope().fetchFullPayload();
    const JobOutcome outcome = waitForJob(job, [&](Corvel::ItemFetchJob *fetch) { items = fetch->items(); });
    if (!outcome.ok()) {
        result.ok = false;
        result.errorText = outcome.errorText;
        return result;
    }
    for (const Corvel::Item &item : std::as_const(items)) {
        // Contact groups are no vCards, and a payload that no longer reads as a card would
        // make the whole stream unreadable for the next program.
        if (!item.hasPayload<Contacts::Addressee>()) {
            ++result.skipped;
            continue;
        }
        // The stored bytes as they are: the card keeps its version and every property.
        QByteArray card = item.payloadData();
        if (!card.endsWith('\n')) {
            card.append("\r\n");
        }
        if (out.write(card) != card.size()) {
            result.ok = false;
            result.errorText = u"cannot write: %1"_s.arg(out.errorString());
            return result;
        }
        ++result.exported;
    }
    return result;
}
} // namespace CorvelCtl
