#include "listcalendarstooljob.h"

#include "collectionlisting.h"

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

QStringList calendarMimeTypes()
{
    QStringList list;
    for (const Kind &kind : calendarKinds()) {
        list.append(kind.mimeType);
    }
    return list;
}

// " [events, todos]" in the collection's own order of content types; a collection without
// a calendar type (the folders above the calendars, mail) is not listed.
std::optional<QString> describeCalendar(const Corvel::Collection &collection)
{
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
        return std::nullopt;
    }
    return u" [%1]"_s.arg(words.join(u", "_s));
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
    runJob(job, tr("Calendar fetch failed: %1"), [this](Corvel::CollectionFetchJob *fetch) {
        finishWithLines(CollectionListing::lines(fetch->collections(), describeCalendar), tr("No calendar found"));
    });
}
