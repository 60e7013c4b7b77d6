#pragma once

#include "calendartooljobbase.h"

#include <QDateTime>

// The busy periods of [periodStart, periodEnd) (overlapping and touching occurrences merged,
// each with the summaries behind it) and the free gaps between them.
class FreeBusyToolJob : public CalendarToolJobBase
{
    Q_OBJECT
public:
    explicit FreeBusyToolJob(QObject *parent = nullptr);
    ~FreeBusyToolJob() override;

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
