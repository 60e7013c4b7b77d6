#include "icsexporter.h"

#include "ctlstore.h"

#include <corvel/corvelitemfetchjob.h>

#include <calendar/icsfile.h>
#include <calendar/incidence.h>

#include <QIODevice>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
QString IcsExporter::formatName() const
{
    return u"iCalendar"_s;
}

QStringList IcsExporter::contentMimeTypes() const
{
    return {QString(Calendar::EventMimeType), QString(Calendar::TodoMimeType), QString(Calendar::JournalMimeType)};
}

ExportResult IcsExporter::exportCollection(const Corvel::Collection &collection, QIODevice &out)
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
    QList<QByteArray> payloads;
    for (const Corvel::Item &item : std::as_const(items)) {
        // A payload that no longer reads would be dropped by the join anyway; counted here
        // so that the user hears of it.
        const Calendar::Incidence incidence = item.payload<Calendar::Incidence>();
        if (incidence.isNull()) {
            ++result.skipped;
            continue;
        }
        // Written anew rather than as stored: a stored object may name an IANA zone without
        // carrying its definition, which other programs need (toPayload() adds it).
        payloads.append(incidence.toPayload());
    }
    const QByteArray text = Calendar::IcsFile::join(payloads);
    if (out.write(text) != text.size()) {
        result.ok = false;
        result.errorText = u"cannot write: %1"_s.arg(out.errorString());
        return result;
    }
    result.exported = payloads.size();
    return result;
}
} // namespace CorvelCtl
