/*
 * Changes one stored incidence in three steps: fetch the item, apply the changes in memory, write
 * the item back. applyChanges() first checks that the fields fit the incidence type, then lets a
 * helper for events or to-dos work out the dates, and sets the texts last. Errors travel up as
 * translated texts, an empty one meaning success, and after an error nothing is written. The date
 * helpers check everything before their first setter, because a new date has to agree with those
 * that are kept.
 */
#include "updateincidencetooljob.h"

#include <corvel/corvelcalendarutils.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelitemmodifyjob.h>

#include <calendar/event.h>
#include <calendar/journal.h>
#include <calendar/todo.h>

#include <QCoreApplication>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace
{
// The length given to an all-day event that becomes a timed one when the call names no end.
constexpr int DefaultDurationSeconds = 3600;

// The length from `from` to `to` on the wall clock of the server's zone. Moving a meeting
// keeps its hours on the clock, also across a change of daylight-saving time: a meeting over
// the night the clocks go back, moved to another night, does not grow by the hour it gained.
qint64 wallClockSeconds(const QDateTime &from, const QDateTime &to)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime a = from.toTimeZone(zone);
    const QDateTime b = to.toTimeZone(zone);
    // Labelling both clock readings as UTC, which has no clock changes, makes secsTo() count hours
    // on the clock. From 22:00 to 06:00 over the night the clocks go back, 9 hours pass, but this
    // gives 28800 seconds, which is 8.
    return QDateTime(a.date(), a.time(), QTimeZone::utc()).secsTo(QDateTime(b.date(), b.time(), QTimeZone::utc()));
}

// The counterpart of wallClockSeconds(): adds on a clock labelled UTC and then reads the result as
// local time. A start at 22:00 plus 28800 seconds ends at 06:00, however many hours the night
// really has.
QDateTime addWallClockSeconds(const QDateTime &start, qint64 seconds)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime local = start.toTimeZone(zone);
    const QDateTime wall = QDateTime(local.date(), local.time(), QTimeZone::utc()).addSecs(seconds);
    return QDateTime(wall.date(), wall.time(), zone);
}

// Works out start, end and kind (all-day or timed) first and sets them only when they fit, so the
// event is unchanged when an error text is returned.
QString applyEventDates(Calendar::Event &event, const IncidenceChanges &changes)
{
    // The branch without a start below reads changes.end unchecked and relies on this return.
    if (!changes.start && !changes.end) {
        return {};
    }
    const bool wasAllDay = event.allDay();
    bool allDay = wasAllDay;
    QDateTime newStart;
    if (changes.start) {
        // The start decides the kind. If an end is given as well it must be of the same kind,
        // which execute() has checked.
        allDay = changes.start->isDate;
        newStart = changes.start->dateTime;
    } else {
        // With only an end given, the stored start stays, and so does its kind.
        if (changes.end->isDate != wasAllDay) {
            return wasAllDay ? QCoreApplication::translate("UpdateIncidenceToolJob",
                                                           "Argument end must be a date for an all-day event")
                             : QCoreApplication::translate("UpdateIncidenceToolJob",
                                                           "Argument end must be a date-time for a timed event");
        }
        newStart = event.dtStart();
    }

    // Stays empty if the event has no end, none is given and the kind is unchanged; then no end is
    // set below.
    std::optional<QDateTime> newEnd;
    if (changes.end) {
        newEnd = changes.end->dateTime;
    } else if (allDay != wasAllDay) {
        // From timed to all-day or back the old length means nothing: one day, or one hour.
        newEnd = allDay ? newStart : newStart.addSecs(DefaultDurationSeconds);
    } else if (event.hasEndDate()) {
        const QDateTime oldStart = event.dtStart();
        const QDateTime oldEnd = event.dtEnd();
        if (allDay) {
            // Counts days, not seconds, as a day with a clock change is not 24 hours long. An old
            // start on the 14th and end on the 16th give 2 days, so a new start on the 20th ends
            // on the 22nd.
            const qint64 days = oldStart.date().daysTo(oldEnd.date());
            newEnd = newStart.date().addDays(days).startOfDay(QTimeZone::systemTimeZone());
        } else {
            newEnd = addWallClockSeconds(newStart, wallClockSeconds(oldStart, oldEnd));
        }
    }
    // An equal end is allowed: a timed event turned into an all-day one gets its start as its end
    // above.
    if (newEnd && *newEnd < newStart) {
        return QCoreApplication::translate("UpdateIncidenceToolJob", "Argument end must not be before start");
    }
    event.setDtStart(newStart);
    if (newEnd) {
        event.setDtEnd(*newEnd);
    }
    // Last: this turns the values into dates (the end into the exclusive day after the last
    // one) or back into times.
    event.setAllDay(allDay);
    return {};
}

// The dates come first because only they can fail. On an error the to-do is returned untouched,
// priority and completion included.
QString applyTodoChanges(Calendar::Todo &todo, const IncidenceChanges &changes)
{
    if (changes.start || changes.due) {
        // These are the dates the to-do will have afterwards, given or kept. An invalid date-time
        // stands for no date.
        const QDateTime newStart = changes.start ? changes.start->dateTime : todo.dtStart();
        const QDateTime newDue = changes.due ? changes.due->dateTime : todo.dtDue();
        const bool removesDue = changes.due && !changes.due->dateTime.isValid();
        bool allDay = todo.allDay();
        // A given due date sets the kind, then a given start, else the stored kind stays. A due
        // that only removes the date has no kind of its own, so it is passed over.
        if (changes.due && !removesDue) {
            allDay = changes.due->isDate;
        } else if (changes.start) {
            allDay = changes.start->isDate;
        }
        // A kept date of the other kind would mix days and times in one to-do.
        const bool mixesWithKeptStart = !changes.start && todo.hasStartDate() && newStart.isValid();
        // Example: an all-day to-do keeps its due date and gets the start 2026-10-12T09:00. The
        // kind would change from all-day to timed while the due date is still a day, so the change
        // is refused.
        const bool mixesWithKeptDue = !changes.due && todo.hasDueDate() && newDue.isValid();
        if ((mixesWithKeptStart || mixesWithKeptDue) && todo.allDay() != allDay) {
            return QCoreApplication::translate(
                "UpdateIncidenceToolJob", "Start and due dates of a to-do must both be dates or both be date-times");
        }
        // With just one of the two dates there is nothing to compare, and a due equal to the start
        // is accepted.
        if (newStart.isValid() && newDue.isValid() && newDue < newStart) {
            return QCoreApplication::translate("UpdateIncidenceToolJob", "Due date must not be before start");
        }
        if (changes.start) {
            todo.setDtStart(changes.start->dateTime);
        }
        if (changes.due) {
            todo.setDtDue(changes.due->dateTime);
        }
        todo.setAllDay(allDay);
    }
    if (changes.priority) {
        todo.setPriority(*changes.priority);
    }
    if (changes.completed) {
        todo.setCompleted(*changes.completed);
    }
    return {};
}
} // namespace

UpdateIncidenceToolJob::UpdateIncidenceToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

UpdateIncidenceToolJob::~UpdateIncidenceToolJob() = default;

// mItemId begins at -1, so a job that was never given an id is refused as well.
bool UpdateIncidenceToolJob::canStart()
{
    return ToolJobBase::canStart() && mItemId > 0 && !mChanges.isEmpty();
}

QString UpdateIncidenceToolJob::invalidArgumentsText() const
{
    return mItemId > 0 ? tr("No field to update") : tr("Incidence id must be a positive integer");
}

// Static and free of any store access: it works on the incidence passed in and leaves fetching and
// writing to doStart().
QString UpdateIncidenceToolJob::applyChanges(Calendar::Incidence &incidence, const IncidenceChanges &changes)
{
    const bool todoFields = changes.due || changes.priority || changes.completed;
    const Calendar::IncidenceType type = incidence.type();
    QString error;
    // A start suits all three types, so it is not tested here. An end on a to-do or journal entry
    // gets the first text, a priority on an event the second; an event with just an end passes
    // both tests.
    if (changes.end || (todoFields && type == Calendar::IncidenceType::Event)) {
        if (type != Calendar::IncidenceType::Event) {
            return tr("Argument end is only valid for events");
        }
        if (todoFields) {
            return tr("Arguments due, priority and completed are only valid for to-dos");
        }
    } else if (todoFields && type != Calendar::IncidenceType::Todo) {
        return tr("Arguments due, priority and completed are only valid for to-dos");
    }

    switch (type) {
    case Calendar::IncidenceType::Event: {
        // The helper needs the typed class, so it works on an Event built from the incidence,
        // which is then assigned back for the caller to see the changes.
        Calendar::Event event(incidence);
        error = applyEventDates(event, changes);
        incidence = event;
        break;
    }
    case Calendar::IncidenceType::Todo: {
        Calendar::Todo todo(incidence);
        error = applyTodoChanges(todo, changes);
        incidence = todo;
        break;
    }
    case Calendar::IncidenceType::Journal:
        if (changes.start) {
            incidence.setDtStart(changes.start->dateTime);
            incidence.setAllDay(changes.start->isDate);
        }
        break;
    }
    // Checked before the texts are set, as these cannot fail and have no part in a refused change.
    if (!error.isEmpty()) {
        return error;
    }
    if (changes.summary) {
        incidence.setSummary(*changes.summary);
    }
    if (changes.description) {
        incidence.setDescription(*changes.description);
    }
    if (changes.location) {
        incidence.setLocation(*changes.location);
    }
    return {};
}

void UpdateIncidenceToolJob::doStart()
{
    auto *job = new Corvel::ItemFetchJob(Corvel::Item(mItemId), this);
    // The payload is written back as a whole below, so it has to be read in full.
    job->fetchScope().fetchFullPayload();
    runJob(job, tr("Incidence fetch failed: %1"), [this](Corvel::ItemFetchJob *fetch) {
        const Corvel::Item::List items = fetch->items();
        // A fetch can succeed and still return no item, which is reported apart from a failed
        // fetch.
        if (items.isEmpty()) {
            finish(tr("Incidence %1 not found").arg(mItemId), true);
            return;
        }
        Corvel::Item item = items.first();
        Calendar::Incidence incidence = Corvel::CalendarUtils::incidence(item);
        if (incidence.isNull()) {
            finish(tr("Item %1 is not an event, a to-do or a journal entry").arg(mItemId), true);
            return;
        }
        const QString error = applyChanges(incidence, mChanges);
        if (!error.isEmpty()) {
            finish(error, true);
            return;
        }
        // Stamped only once the changes have been accepted, and before the incidence goes into the
        // item, so that the new stamp is written too.
        CalendarHelpers::stampModified(incidence, QDateTime::currentDateTimeUtc());
        // The item keeps the revision it was read at: if someone changed it since, the
        // store refuses to overwrite the newer copy.
        item.setPayload(incidence);
        auto *modify = new Corvel::ItemModifyJob(item, this);
        // The incidence is local to the fetch handler, so the handler of the modify job takes its
        // own copies of summary and type. The summary is the one after the change.
        runJob(modify, tr("Incidence modification failed: %1"),
               [this, summary = incidence.summary(), type = incidence.type()](Corvel::ItemModifyJob *) {
                   const QString id = QString::number(mItemId);
                   QString text;
                   switch (type) {
                   case Calendar::IncidenceType::Event:
                       text = tr("Event \"%1\" updated (item id: %2)");
                       break;
                   case Calendar::IncidenceType::Todo:
                       text = tr("To-do \"%1\" updated (item id: %2)");
                       break;
                   case Calendar::IncidenceType::Journal:
                       text = tr("Journal entry \"%1\" updated (item id: %2)");
                       break;
                   default:
                       text = tr("\"%1\" updated (item id: %2)");
                       break;
                   }
                   // Both values go into one arg() call. With two chained calls, a summary such as
                   // "Save %2" would have the id put into it.
                   finish(text.arg(summary, id), false);
               });
    });
}
