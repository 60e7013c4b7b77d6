#include "listcalendarstooljob.h"

#include <corvel/corvelcollectionfetchjob.h>

#include <calendar/calendartypes.h>

using namespace Qt::StringLiterals;

namespace
{
// The content types of calendars, with the word each one adds to a calendar's line.
struct Kind
{
    QString mimeType;
    QString word;
};

const QList<Kind> &calendarKinds()
{
    static const QList<Kind> kinds{
        {QString(Calendar::EventMimeType), u"events"_s},
        {QString(Calendar::TodoMimeType), u"todos"_s},
        {QString(Calendar::JournalMimeType), u"journals"_s},
    };
    return kinds;
}

const QStringList &calendarMimeTypes()
{
    static const QStringList types = [] {
        QStringList list;
        for (const Kind &kind : calendarKinds()) {
            list.append(kind.mimeType);
        }
        return list;
    }();
    return types;
}
} // namespace

ListCalendarsToolJob::ListCalendarsToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

ListCalendarsToolJob::~ListCalendarsToolJob() = default;

void ListCalendarsToolJob::doStart()
{
    auto *job = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive, this);
    job->fetchScope().setContentMimeTypes(calendarMimeTypes());
    connect(job, &Desktop::Job::result, this, &ListCalendarsToolJob::slotFetchFinished);
    setRunningJob(job);
}

void ListCalendarsToolJob::slotFetchFinished(Desktop::Job *job)
{
    if (!checkJobResult(job, tr("Calendar fetch failed: %1"))) {
        return;
    }
    const Corvel::Collection::List collections = static_cast<Corvel::CollectionFetchJob *>(job)->collections();
    QStringList lines;
    // The store's order. The fetch also returns the folders above the calendars, and a search
    // collection only shows items stored elsewhere: neither is listed.
    for (const Corvel::Collection &collection : collections) {
        if (collection.isVirtual()) {
            continue;
        }
        // In the collection's own order of content types; other types (mail) add nothing.
        QStringList words;
        const QStringList types = collection.contentMimeTypes();
        for (const QString &type : types) {
            for (const Kind &kind : calendarKinds()) {
                if (type == kind.mimeType) {
                    words.append(kind.word);
                }
            }
        }
        if (words.isEmpty()) {
            continue;
        }
        QString line =
            u"%1 (id: %2) [%3]"_s.arg(collection.displayName(), QString::number(collection.id()), words.join(u", "_s));
        if (!collection.rights().testFlag(Corvel::Collection::Right::CanCreateItem)) {
            line += u" [read-only]"_s;
        }
        lines.append(line);
    }
    if (lines.isEmpty()) {
        finish(tr("No calendar found"), false);
        return;
    }
    finish(lines.join(u'\n'), false);
}
