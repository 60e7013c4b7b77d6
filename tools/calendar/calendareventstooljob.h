#pragma once

#include "calendartooljobbase.h"

#include <QDateTime>

// Lists the occurrences of all events in [periodStart, periodEnd), at most 200 lines.
class CalendarEventsToolJob : public CalendarToolJobBase
{
    Q_OBJECT
public:
    explicit CalendarEventsToolJob(QObject *parent = nullptr);
    ~CalendarEventsToolJob() override;

    void setPeriodStart(const QDateTime &start) { mPeriodStart = start; }
    void setPeriodEnd(const QDateTime &end) { mPeriodEnd = end; }

protected:
    bool canStart() override;
    QStringList mimeTypes() const override;
    QString textForCalendar(std::shared_ptr<Calendar::MemoryCalendar> calendar) override;

private:
    QDateTime mPeriodStart;
    QDateTime mPeriodEnd; // exclusive
};
