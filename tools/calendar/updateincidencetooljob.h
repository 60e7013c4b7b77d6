#pragma once

#include "calendarhelpers.h"

#include <tooljobbase.h>

#include <optional>

// What calendar_update_incidence asks to change; an absent member stays as it is.
struct IncidenceChanges
{
    std::optional<QString> summary; // trimmed, never empty
    std::optional<QString> description; // empty: clear it
    std::optional<QString> location; // empty: clear it
    std::optional<CalendarHelpers::ParsedDateTime> start;
    std::optional<CalendarHelpers::ParsedDateTime> end;
    std::optional<CalendarHelpers::ParsedDateTime> due; // an invalid date-time removes the due date
    std::optional<int> priority; // 0 to 9, 0 undefined
    std::optional<bool> completed;

    bool isEmpty() const
    {
        return !summary && !description && !location && !start && !end && !due && !priority && !completed;
    }
};

// Fetches the incidence item, applies the changes where they fit its kind and dates, and
// writes it back; everything else the item holds (alarms, attendees, recurrence, overrides,
// properties of other programs) stays as it was. A copy that someone else changed meanwhile
// is not overwritten: the store refuses it.
class UpdateIncidenceToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit UpdateIncidenceToolJob(QObject *parent = nullptr);
    ~UpdateIncidenceToolJob() override;

    void setItemId(qint64 id) { mItemId = id; }
    void setChanges(const IncidenceChanges &changes) { mChanges = changes; }

    // Applies the changes to the incidence; the text of the first change that does not fit
    // (the incidence is then left half-changed and must not be written), or an empty text.
    static QString applyChanges(Calendar::Incidence &incidence, const IncidenceChanges &changes);

protected:
    bool canStart() override;
    void doStart() override;
    QString invalidArgumentsText() const override;

private:
    qint64 mItemId = -1;
    IncidenceChanges mChanges;
};
