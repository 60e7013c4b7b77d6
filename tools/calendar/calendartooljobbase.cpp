#include "calendartooljobbase.h"

#include "calendarhelpers.h"

#include <corvel/corvelcalendarutils.h>
#include <corvel/corvelrecursiveitemfetchjob.h>

#include <calendar/memorycalendar.h>

#include <QTimeZone>

CalendarToolJobBase::CalendarToolJobBase(QObject *parent)
    : ToolJobBase(parent)
{ }

CalendarToolJobBase::~CalendarToolJobBase() = default;

void CalendarToolJobBase::doStart()
{
    // From the root: every calendar of every resource.
    auto *job = new Corvel::RecursiveItemFetchJob(Corvel::Collection::root(), mimeTypes(), this);
    job->fetchScope().fetchFullPayload();
    runJob(job, tr("Calendar fetch failed: %1"), [this](Corvel::RecursiveItemFetchJob *fetch) {
        auto calendar = std::make_shared<Calendar::MemoryCalendar>(QTimeZone::systemTimeZone());
        const Corvel::Item::List items = fetch->items();
        for (const Corvel::Item &item : items) {
            Calendar::Incidence incidence = Corvel::CalendarUtils::incidence(item);
            // An item whose payload does not read is left out without a word: one broken
            // item must not hide the others.
            if (incidence.isNull()) {
                continue;
            }
            CalendarHelpers::setItemIdProperty(incidence, item.id());
            calendar->addIncidence(incidence);
        }
        finish(textForCalendar(calendar), false);
    });
}
