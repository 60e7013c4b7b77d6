#include "icsimporter.h"

#include "ctloutput.h"
#include "ctlstore.h"

#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitemcreatejob.h>

#include <calendar/icsfile.h>
#include <calendar/incidence.h>

#include <QFile>
#include <QMap>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
namespace
{
QString kindWords(Calendar::IncidenceType type)
{
    switch (type) {
    case Calendar::IncidenceType::Event:
        return u"events"_s;
    case Calendar::IncidenceType::Todo:
        return u"to-dos"_s;
    case Calendar::IncidenceType::Journal:
        return u"journal entries"_s;
    }
    return {};
}

// Where items of a kind go: the target when it takes them, else the first calendar of the
// target's resource (in tree order) that does. Invalid when none does.
Corvel::Collection collectionFor(QLatin1StringView mimeType, const Corvel::Collection &target, QString *errorText)
{
    if (holdsAnyOf(target, {QString(mimeType)})) {
        return target;
    }
    Corvel::Collection found;
    auto *job = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
    job->fetchScope().setContentMimeTypes({QString(mimeType)});
    job->fetchScope().setResource(target.resource());
    const JobOutcome outcome = waitForJob(job, [&](Corvel::CollectionFetchJob *fetch) {
        const Corvel::Collection::List collections = fetch->collections();
        for (const Corvel::Collection &collection : collections) {
            // The fetch also lists the folders above the calendars.
            if (!collection.isVirtual() && collection.contentMimeTypes().contains(QString(mimeType))) {
                found = collection;
                return;
            }
        }
    });
    if (!outcome.ok()) {
        *errorText = outcome.errorText;
    }
    return found;
}
} // namespace

QString IcsImporter::formatName() const
{
    return u"iCalendar"_s;
}

QStringList IcsImporter::fileSuffixes() const
{
    return {u"ics"_s, u"ical"_s, u"icalendar"_s};
}

QStringList IcsImporter::contentMimeTypes() const
{
    return {QString(Calendar::EventMimeType), QString(Calendar::TodoMimeType), QString(Calendar::JournalMimeType)};
}

ImportResult IcsImporter::import(const QString &path, const Corvel::Collection &collection)
{
    ImportResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problems.append({path, 0, u"cannot read the file: %1"_s.arg(file.errorString())});
        return result;
    }
    const Calendar::IcsSplitResult split = Calendar::IcsFile::split(file.readAll());
    file.close();

    // The splitter goes on after a broken component; its lines count from the start of the
    // file. A warning means the item was kept with a part of it dropped: the user learns
    // what, but the item is stored.
    for (const Calendar::IcsProblem &problem : split.problems) {
        if (problem.severity == Calendar::IcsProblem::Severity::Error) {
            ++result.failed;
            result.problems.append({path, problem.line, problem.message});
        } else {
            result.problems.append({path, problem.line, u"warning: "_s + problem.message});
        }
    }

    // Grouped by kind, in file order within each, so that each kind goes to its collection
    // in one transaction.
    QMap<Calendar::IncidenceType, Corvel::Item::List> byKind;
    for (const Calendar::IcsPayload &payload : split.payloads) {
        // What the store will read back: an item that does not read would only be noise in
        // every listing.
        QString error;
        if (Calendar::Incidence::fromPayload(payload.payload, &error).isNull()) {
            ++result.failed;
            result.problems.append({path, payload.line, error});
            continue;
        }
        // The object as the file had it, every property kept.
        Corvel::Item item{QString(Calendar::mimeTypeForType(payload.type))};
        item.setPayloadData(payload.payload);
        byKind[payload.type].append(item);
    }
    if (split.payloads.isEmpty() && split.problems.isEmpty()) {
        result.problems.append({path, 0, u"no event, to-do or journal entry in the file"_s});
        return result;
    }

    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it) {
        const QLatin1StringView mimeType = Calendar::mimeTypeForType(it.key());
        QString error;
        const Corvel::Collection target = collectionFor(mimeType, collection, &error);
        if (!target.isValid()) {
            result.failed += it->size();
            result.problems.append({path, 0,
                                    error.isEmpty()
                                        ? u"%1 %2 left out: no calendar of the collection's resource takes them"_s.arg(
                                              QString::number(it->size()), kindWords(it.key()))
                                        : u"cannot find a calendar for the %1: %2"_s.arg(kindWords(it.key()), error)});
            continue;
        }
        auto *job = new Corvel::ItemCreateJob(*it, target);
        job->setIgnoreCollectionRights(true);
        job->setDuplicatePolicy(duplicatePolicy());
        QList<Corvel::ItemCreateJob::Outcome> outcomes;
        const JobOutcome outcome = waitForJob(job, [&](Corvel::ItemCreateJob *done) { outcomes = done->outcomes(); });
        if (!outcome.ok()) {
            result.failed += it->size();
            result.problems.append({path, 0, u"cannot store the %1: %2"_s.arg(kindWords(it.key()), outcome.errorText)});
            continue;
        }
        countOutcomes(outcomes, result);
        if (target != collection) {
            out() << path << ": " << it->size() << ' ' << kindWords(it.key()) << " went to collection "
                  << describeCollection(target) << ", which takes them" << Qt::endl;
        }
    }
    return result;
}
} // namespace CorvelCtl
