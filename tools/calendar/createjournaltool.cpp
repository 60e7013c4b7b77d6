/*
 * Describes the journal tool to clients and turns a call into a Calendar::Journal. execute() reads
 * the arguments one by one and returns at the first that can't be used, so a
 * CreateIncidenceToolJob exists only once all of them have passed. The job then works on its own
 * from the incidence and the collection id it was given.
 */
#include "createjournaltool.h"

#include "calendararguments.h"
#include "createincidencetooljob.h"

#include <calendar/journal.h>
#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <toolarguments.h>

#include <QTimeZone>

using namespace Qt::StringLiterals;

McpProtocolTool CreateJournalTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"summary"_s, schemaProperty(u"string"_s, u"Title of the journal entry"_s));
    properties.insert(u"date"_s,
                      schemaProperty(u"string"_s,
                                     u"Date of the entry, as ISO 8601 date (2026-10-14) or local "
                                     "date-time (2026-10-14T14:00). Default: today"_s));
    properties.insert(u"description"_s, schemaProperty(u"string"_s, u"Text of the journal entry"_s));
    properties.insert(u"calendar_id"_s,
                      schemaProperty(u"integer"_s,
                                     u"Identifier of the calendar (see calendar_list). If omitted, the "
                                     "first writable calendar is used"_s));
    McpProtocolTool tool = createTool(u"calendar_create_journal"_s, tr("Create Journal Entry"),
                                      u"Create a new journal entry in an Corvel calendar"_s,
                                      McpProtocolToolKind::Additive, properties, {u"summary"_s});
    addToolCategory(tool, ToolCategory::Calendar);
    return tool;
}

void CreateJournalTool::execute(McpProtocolServerToolCall *call)
{
    const McpProtocolServerToolCall::Arguments arguments = call->arguments();
    const std::optional<QString> summary = ToolArguments::readNonEmptyString(call, u"summary"_s);
    if (!summary) {
        return;
    }
    // Without a date argument the entry starts at the first moment of today in the system time
    // zone, and the true flag makes it an all-day entry.
    CalendarHelpers::ParsedDateTime date{QDate::currentDate().startOfDay(QTimeZone::systemTimeZone()), true};
    if (McpProtocolServerToolArguments::isProvided(arguments.value(u"date"_s))) {
        const std::optional<CalendarHelpers::ParsedDateTime> given =
            CalendarArguments::readDateOrDateTime(call, u"date"_s);
        // A date that was given but can't be read ends the call; falling back to today would file
        // the entry under the wrong day.
        if (!given) {
            return;
        }
        date = *given;
    }
    Calendar::Journal journal;
    journal.setSummary(*summary);
    journal.setDtStart(date.dateTime);
    // "2026-10-14" gives an all-day entry, "2026-10-14T14:00" one with a time.
    journal.setAllDay(date.isDate);
    const QString description = ToolArguments::trimmedString(arguments.value(u"description"_s));
    // A description that is missing or only blanks is left unset.
    if (!description.isEmpty()) {
        journal.setDescription(description);
    }
    const std::optional<qint64> calendarId = CalendarArguments::readCalendarId(call);
    if (!calendarId) {
        return;
    }

    auto *job = ToolJobBase::create<CreateIncidenceToolJob>(call);
    job->setIncidence(journal);
    job->setCollectionId(*calendarId);
    job->start();
}
