#pragma once

#include "calendartooljobbase.h"

// Lists the to-dos of all calendars, at most 200 lines: those with a due date first, the
// earliest due first, then by priority (an undefined priority last).
class TodoListToolJob : public CalendarToolJobBase
{
    Q_OBJECT
public:
    explicit TodoListToolJob(QObject *parent = nullptr);
    ~TodoListToolJob() override;

    // Only the to-dos due until today plus this many days (overdue ones included); 0 for all.
    void setDueWithinDays(int days) { mDueWithinDays = days; }
    void setIncludeCompleted(bool include) { mIncludeCompleted = include; }

protected:
    QStringList mimeTypes() const override;
    QString textForCalendar(std::shared_ptr<Calendar::MemoryCalendar> calendar) override;

private:
    int mDueWithinDays = 0;
    bool mIncludeCompleted = false;
};
